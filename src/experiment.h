// The experiment as the web page shows it: the first points of a run, and the
// hit counts of the run's prefixes, from which the page draws how the error of
// the estimate shrinks as the trials add up. Both come from the program's own
// stream and trial loop: the points are the stream's first draws, two for
// each point (x, then y), as the trial loop takes them, and the prefix counts
// are those of successive run_trials calls on one stream, whose sum is the
// run's count.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "random.h"
#include "trial_count.h"

namespace mcpi::experiment {

namespace detail {

// The prefixes end after 4 * b trials for b = 1, 2, 3, 4, 6, 8, 12, 16, ...
// blocks (every power of two and each 3 * 2^k halfway between two of them,
// nearly evenly spaced on a log scale) and after the whole run. Each is a
// whole number of blocks, so that every run_trials call starts on a block
// boundary and runs on the kernel.
constexpr std::int64_t next_blocks(std::int64_t blocks) {
  const bool power_of_two = (blocks & (blocks - 1)) == 0;
  return blocks == 1 ? 2 : power_of_two ? blocks + blocks / 2 : blocks + blocks / 3;
}

constexpr std::size_t count_prefixes() {
  std::size_t count = 1;  // the whole run
  for (std::int64_t blocks = 1; 4 * blocks < kTrialCount; blocks = next_blocks(blocks)) {
    ++count;
  }
  return count;
}

}  // namespace detail

inline constexpr std::size_t kPrefixCount = detail::count_prefixes();

// The trial counts at which the prefixes end, rising to kTrialCount.
inline constexpr std::array<std::int32_t, kPrefixCount> kPrefixEnds = [] {
  std::array<std::int32_t, kPrefixCount> ends{};
  std::size_t i = 0;
  for (std::int64_t blocks = 1; 4 * blocks < kTrialCount; blocks = detail::next_blocks(blocks)) {
    ends[i++] = static_cast<std::int32_t>(4 * blocks);
  }
  ends[i] = kTrialCount;
  return ends;
}();

// A run read prefix by prefix, so that a caller can show each count as it
// comes; it holds its own stream.
struct PrefixRun {
  Stream stream;
  std::size_t next = 0;     // the index in kPrefixEnds of the next prefix
  std::int32_t trials = 0;  // the trials counted so far
  std::int32_t hits = 0;    // and their hits
};

// A run on the stream of `seed`, before its first trial.
PrefixRun start(std::uint64_t seed);

// Runs the trials up to the next prefix end and counts their hits; once the
// whole run is counted, it returns false and does nothing.
bool advance(PrefixRun& run);

// The hit counts of every prefix of the run of `seed`, in the order of
// kPrefixEnds; the last is the run's own count.
std::array<std::int32_t, kPrefixCount> prefix_hits(std::uint64_t seed);

// The first draws.size() draws of the stream of `seed`: point k of the run is
// (draws[2k], draws[2k + 1]) / 32767.
void first_draws(std::uint64_t seed, std::span<std::uint16_t> draws);

}  // namespace mcpi::experiment
