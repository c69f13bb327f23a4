// A process that does only the AES work of a run: it encrypts the run's
// 25,000,000 counter blocks under the key of the current second with the
// fastest bare loop that this CPU runs, folds them into one number and
// prints it. It is the floor of the program's whole-process time, for
// tools/measure/whole-process-times.
#include <cstdint>
#include <cstdio>
#include <ctime>

#include "bare_aes.h"
#include "random.h"
#include "trial_count.h"

int main() {
  const mcpi::bench::BareBlocks* fastest = nullptr;
  for (const mcpi::bench::BareBlocks& bare : mcpi::bench::bare_blocks()) {
    if (bare.runs_here()) {
      fastest = &bare;
    }
  }
  if (fastest == nullptr) {
    std::fputs("bare-blocks: no bare AES loop of this build runs on this CPU\n", stderr);
    return 1;
  }
  const auto keys = mcpi::keys_for_seed(static_cast<std::uint64_t>(std::time(nullptr)));
  const std::uint64_t fold = fastest->run(keys, mcpi::kTrialCount / 4);
  std::printf("%s %016llx\n", fastest->name, static_cast<unsigned long long>(fold));
  return 0;
}
