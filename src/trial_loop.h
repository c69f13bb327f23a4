#pragma once

#include <cstddef>
#include <cstdint>

#include "aes128.h"

namespace mcpi {

// Whether the point (r1 / 32767, r2 / 32767) lies strictly inside the unit
// circle. With both coordinates quotients of whole samples, x * x + y * y < 1
// in doubles decides exactly as this integer comparison: only (0, 32767) and
// (32767, 0) lie on the arc, and every other pair is at least 1 / 32767^2 from
// it, far beyond rounding. The sum is at most 2 * 32767^2 < 2^31.
constexpr bool is_hit(int r1, int r2) { return r1 * r1 + r2 * r2 < 32767 * 32767; }

// Runs the given number of trials on the seeded random source, two draws
// each (first x, then y), and returns the number of hits. Picks the fastest
// of the implementations below; all give the same count.
std::int32_t run_trials(std::int32_t trials);

// The trial loop in its plain form, on rand().
std::int32_t run_trials_portable(std::int32_t trials);

#if defined(MCPI_HAVE_AES_NI)
// The trial loop on the AES-NI instructions, for the trials of the counter
// blocks first .. first + blocks - 1 (four trials a block) under these keys.
std::int32_t run_trials_aes_ni(const aes128::RoundKeys& keys, std::uint64_t first,
                               std::size_t blocks);
#endif

}  // namespace mcpi
