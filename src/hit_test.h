#pragma once

namespace mcpi {

// Whether the point (r1 / 32767, r2 / 32767) lies strictly inside the unit
// circle. Since both coordinates are quotients of whole samples,
// x * x + y * y < 1 in doubles decides exactly as this integer comparison
// does: only (0, 32767) and (32767, 0) lie on the arc, and every other pair
// is at least 1 / 32767^2 from it, far more than any rounding error. The sum
// is at most 2 * 32767^2 < 2^31.
constexpr bool is_hit(int r1, int r2) { return r1 * r1 + r2 * r2 < 32767 * 32767; }

}  // namespace mcpi
