#include "experiment.h"

#include "trial_loop.h"

namespace mcpi::experiment {

PrefixRun start(std::uint64_t seed) {
  PrefixRun run;
  mcpi::srand(run.stream, seed);
  return run;
}

bool advance(PrefixRun& run) {
  if (run.next == kPrefixCount) {
    return false;
  }
  const std::int32_t end = kPrefixEnds[run.next];
  run.hits += mcpi::run_trials(run.stream, end - run.trials);
  run.trials = end;
  ++run.next;
  return true;
}

std::array<std::int32_t, kPrefixCount> prefix_hits(std::uint64_t seed) {
  std::array<std::int32_t, kPrefixCount> hits{};
  PrefixRun run = start(seed);
  for (std::int32_t& count : hits) {
    advance(run);
    count = run.hits;
  }
  return hits;
}

void first_draws(std::uint64_t seed, std::span<std::uint16_t> draws) {
  Stream stream;
  mcpi::srand(stream, seed);
  mcpi::rand_fill(stream, draws);
}

}  // namespace mcpi::experiment
