#pragma once

#include <cstddef>
#include <cstdint>

#include "hit_test.h"
#include "random.h"

namespace mcpi {

// The trial loop: runs the given number of trials on the stream, two draws
// each (first x, then y), and returns the number of hits. Where the stream
// stands on a block boundary it hands whole blocks to the stream's kernel
// (the fastest one, unless a test sets another; kernel.h), which tests the
// four trials of each block at once, at most kBlocksPerKernelCall blocks in
// each call; otherwise it runs run_trials_plain.
// Both give the same count and leave the stream after the trials' draws.
//
// A count below zero is a caller's fault: both functions then stop the
// program (a line on stderr naming the function and the count, then abort)
// before they draw.
std::int32_t run_trials(Stream& stream, std::int32_t trials);

// The blocks of one kernel call of run_trials. A JIT such as V8's compiles
// WebAssembly first in a quick, slow form and swaps in optimised code only
// at the next call, so a run must not be one long call; natively the 382
// calls of a run cost nothing measurable.
inline constexpr std::size_t kBlocksPerKernelCall = 65536;

// The trial loop in its plain form, on rand(): the definition that the
// kernels are held to.
std::int32_t run_trials_plain(Stream& stream, std::int32_t trials);

}  // namespace mcpi
