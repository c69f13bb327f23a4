#pragma once

#include <cstdint>

#include "hit_test.h"

namespace mcpi {

// The trial loop: runs the given number of trials on the seeded random
// source, two draws each (first x, then y), and returns the number of hits.
// Where the stream stands on a block boundary it hands whole blocks to the
// fastest kernel (kernel.h), which tests four trials a block at once;
// otherwise it runs run_trials_plain. Both give the same count.
//
// A count below zero is a caller's fault: both functions then stop the
// program (a line on stderr naming the function and the count, then abort)
// before they draw.
std::int32_t run_trials(std::int32_t trials);

// The trial loop in its plain form, on rand(): the definition that the
// kernels are held to.
std::int32_t run_trials_plain(std::int32_t trials);

}  // namespace mcpi
