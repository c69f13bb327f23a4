#pragma once

#include <cstdint>

namespace mcpi {

// Whether the point (r1 / 32767, r2 / 32767) lies strictly inside the unit
// circle. With both coordinates quotients of whole samples, x * x + y * y < 1
// in doubles decides exactly as this integer comparison: only (0, 32767) and
// (32767, 0) lie on the arc, and every other pair is at least 1 / 32767^2 from
// it, far beyond rounding. The sum is at most 2 * 32767^2 < 2^31.
constexpr bool is_hit(int r1, int r2) { return r1 * r1 + r2 * r2 < 32767 * 32767; }

// The trial loop: runs the given number of trials on the seeded random
// source, two draws each (first x, then y), and returns the number of hits.
// Where the stream stands on a block boundary it hands whole blocks to the
// fastest kernel (kernel.h), which tests four trials a block at once;
// otherwise it runs run_trials_plain. Both give the same count.
std::int32_t run_trials(std::int32_t trials);

// The trial loop in its plain form, on rand(): the definition that the
// kernels are held to.
std::int32_t run_trials_plain(std::int32_t trials);

}  // namespace mcpi
