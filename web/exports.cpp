// What the page's worker calls in the program's module besides main: the
// run's first points and the hit counts of its prefixes (src/experiment.h),
// the number of points of the grid that are hits, and the name of the kernel
// this build takes. The second comes as a double,
// the calendar second the page read; it becomes a time_t as time() gives it
// to main (web/clock.js), so that both seed alike: where time_t has 32 bits
// the conversion wraps, as the clock does, and seed_of_second reads it back
// as unsigned.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <span>
#include <string_view>

#include "experiment.h"
#include "hit_test.h"
#include "kernel.h"
#include "random.h"

namespace {

constexpr std::size_t kMostDraws = 2 * 10000;
std::array<std::uint16_t, kMostDraws> first_draws{};
mcpi::experiment::PrefixRun prefix_run{};

std::uint64_t seed_of(double second) {
  return mcpi::seed_of_second(static_cast<std::time_t>(static_cast<std::int64_t>(second)));
}

}  // namespace

extern "C" {

// The first `count` draws of the run (at most kMostDraws), two a point.
EMSCRIPTEN_KEEPALIVE const std::uint16_t* mcpi_first_draws(double second, std::size_t count) {
  const std::size_t n = count < kMostDraws ? count : kMostDraws;
  mcpi::experiment::first_draws(seed_of(second), std::span(first_draws).first(n));
  return first_draws.data();
}

EMSCRIPTEN_KEEPALIVE std::size_t mcpi_prefix_count() { return mcpi::experiment::kPrefixCount; }

EMSCRIPTEN_KEEPALIVE const std::int32_t* mcpi_prefix_ends() {
  return mcpi::experiment::kPrefixEnds.data();
}

// Starts the run's prefixes; each mcpi_next_prefix then counts one more and
// returns the hits so far, or -1 once the whole run is counted.
EMSCRIPTEN_KEEPALIVE void mcpi_start_prefixes(double second) {
  prefix_run = mcpi::experiment::start(seed_of(second));
}

EMSCRIPTEN_KEEPALIVE std::int32_t mcpi_next_prefix() {
  return mcpi::experiment::advance(prefix_run) ? prefix_run.hits : -1;
}

// How many of the 32768 x 32768 points (r1, r2) / 32767 that a trial can
// draw are hits, by the trial loop's own test: its share is the mean of a
// run's share of hits, around which many runs scatter. A double, as the
// count is above 2^31. For each r1 the hits are r2 = 0 to one below the
// first miss, which only moves down as r1 grows.
EMSCRIPTEN_KEEPALIVE double mcpi_grid_hits() {
  double hits = 0;
  int first_miss = mcpi::kRandMax + 1;
  for (int r1 = 0; r1 <= mcpi::kRandMax; ++r1) {
    while (first_miss > 0 && !mcpi::is_hit(r1, first_miss - 1)) {
      --first_miss;
    }
    hits += first_miss;
  }
  return hits;
}

// The name, ended by a zero byte, which a string_view need not have.
EMSCRIPTEN_KEEPALIVE const char* mcpi_kernel_name() {
  static std::array<char, 32> name{};
  const std::string_view fastest = mcpi::kernel::fastest().name;
  fastest.copy(name.data(), std::min(fastest.size(), name.size() - 1));
  return name.data();
}
}
