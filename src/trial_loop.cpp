#include "trial_loop.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include "kernel.h"

namespace mcpi {
namespace {

// A negative count would otherwise become a huge block count on the kernel
// path, and no trials at all on the plain one.
void check_trial_count(const char* function, std::int32_t trials) {
  if (trials < 0) {
    std::fprintf(stderr, "%s: %ld trials, a count below zero\n", function,
                 static_cast<long>(trials));
    std::abort();
  }
}

}  // namespace

std::int32_t run_trials_plain(Stream& stream, std::int32_t trials) {
  check_trial_count(__func__, trials);
  std::int32_t hits = 0;
  for (std::int32_t trial = 0; trial < trials; ++trial) {
    const int r1 = rand(stream);
    const int r2 = rand(stream);
    if (is_hit(r1, r2)) {
      ++hits;
    }
  }
  return hits;
}

std::int32_t run_trials(Stream& stream, std::int32_t trials) {
  check_trial_count(__func__, trials);
  constexpr std::int32_t kTrialsPerBlock = 4;
  if (trials % kTrialsPerBlock != 0 || !align_to_blocks(stream)) {
    return run_trials_plain(stream, trials);
  }
  const auto blocks = static_cast<std::size_t>(trials / kTrialsPerBlock);
  std::int32_t hits = 0;
  for (std::size_t done = 0; done < blocks; done += kBlocksPerKernelCall) {
    hits += kernel::trial_blocks(stream.blocks, std::min(kBlocksPerKernelCall, blocks - done));
  }
  return hits;
}

}  // namespace mcpi
