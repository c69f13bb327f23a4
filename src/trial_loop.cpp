#include "trial_loop.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include "kernel.h"
#include "random.h"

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

std::int32_t run_trials_plain(std::int32_t trials) {
  check_trial_count(__func__, trials);
  std::int32_t hits = 0;
  for (std::int32_t trial = 0; trial < trials; ++trial) {
    const int r1 = rand();
    const int r2 = rand();
    if (is_hit(r1, r2)) {
      ++hits;
    }
  }
  return hits;
}

std::int32_t run_trials(std::int32_t trials) {
  check_trial_count(__func__, trials);
  constexpr std::int32_t kTrialsPerBlock = 4;
  if (trials % kTrialsPerBlock == 0) {
    const auto blocks = static_cast<std::size_t>(trials / kTrialsPerBlock);
    if (const auto range = detail::take_blocks(blocks)) {
      const kernel::Kernel& fastest = kernel::fastest();
      std::int32_t hits = 0;
      for (std::size_t done = 0; done < blocks; done += kBlocksPerKernelCall) {
        const std::size_t count = std::min(kBlocksPerKernelCall, blocks - done);
        hits += fastest.trials(*range->keys, range->first + done, count);
      }
      return hits;
    }
  }
  return run_trials_plain(trials);
}

}  // namespace mcpi
