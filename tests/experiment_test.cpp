#include "experiment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "hit_test.h"
#include "known_answers.h"
#include "support.h"
#include "trial_count.h"

namespace {

using mcpi::experiment::kPrefixEnds;

// Each prefix is a whole number of blocks, so that each call of the trial
// loop runs on the kernel rather than on rand() pair by pair; the ends rise
// to the whole run with no step larger than a doubling, and every power of
// two of blocks is among them.
TEST(Experiment, PrefixesAreWholeBlocksRisingToTheWholeRun) {
  EXPECT_EQ(kPrefixEnds.front(), 4);
  EXPECT_EQ(kPrefixEnds.back(), mcpi::kTrialCount);
  for (std::size_t i = 0; i < kPrefixEnds.size(); ++i) {
    EXPECT_EQ(kPrefixEnds[i] % 4, 0) << "prefix " << i;
    if (i > 0) {
      EXPECT_GT(kPrefixEnds[i], kPrefixEnds[i - 1]) << "prefix " << i;
      EXPECT_LE(kPrefixEnds[i], 2 * kPrefixEnds[i - 1]) << "prefix " << i;
    }
  }
  for (std::int64_t trials = 4; trials < mcpi::kTrialCount; trials *= 2) {
    EXPECT_NE(std::find(kPrefixEnds.begin(), kPrefixEnds.end(), trials), kPrefixEnds.end())
        << trials << " trials";
  }
}

// The counts of the first prefixes, checked against the hits of the stream's
// points counted one by one from the portable kernel's draws; the seeds
// include one after 2038 and the largest. Each run holds its own stream, so
// the draws of another seed between its steps change nothing.
TEST(Experiment, PrefixCountsAreTheHitsOfTheFirstPoints) {
  constexpr std::int32_t kCheckedTrials = 1 << 20;
  for (const std::uint64_t seed : {0ULL, 2208988800ULL, ~0ULL}) {
    const std::vector<std::uint16_t> draws =
        mcpi::testing::portable_draws(seed, 2 * std::size_t{kCheckedTrials});
    mcpi::experiment::PrefixRun run = mcpi::experiment::start(seed);
    std::int32_t trial = 0;
    std::int32_t hits = 0;
    while (run.next < kPrefixEnds.size() && kPrefixEnds[run.next] <= kCheckedTrials) {
      ASSERT_TRUE(mcpi::experiment::advance(run));
      std::vector<std::uint16_t> elsewhere(3);
      mcpi::experiment::first_draws(seed + 1, elsewhere);
      for (; trial < run.trials; ++trial) {
        const std::size_t i = 2 * static_cast<std::size_t>(trial);
        hits += mcpi::is_hit(draws[i], draws[i + 1]) ? 1 : 0;
      }
      EXPECT_EQ(run.trials, kPrefixEnds[run.next - 1]) << "seed " << seed;
      EXPECT_EQ(run.hits, hits) << "seed " << seed << ", " << run.trials << " trials";
    }
    EXPECT_EQ(trial, kCheckedTrials) << "seed " << seed;
  }
}

// The whole run's count is the program's count for that second: the run of
// 1797811204 meets the arc pair (32767, 0) at trials 29779478 and 46958412,
// inside two prefixes, and its count is the one the portable kernel gives
// (trial_loop_test.cpp).
TEST(Experiment, LastPrefixIsTheWholeRun) {
  const auto hits = mcpi::experiment::prefix_hits(1797811204);
  EXPECT_EQ(hits.back(), 78552134);
  for (std::size_t i = 1; i < hits.size(); ++i) {
    const std::int32_t added = hits[i] - hits[i - 1];
    EXPECT_TRUE(added >= 0 && added <= kPrefixEnds[i] - kPrefixEnds[i - 1]) << "prefix " << i;
  }
  mcpi::experiment::PrefixRun done{{}, kPrefixEnds.size(), mcpi::kTrialCount, hits.back()};
  EXPECT_FALSE(mcpi::experiment::advance(done));
  EXPECT_EQ(done.hits, hits.back());
}

// The first points are the stream's first draws, as draw-stream writes them:
// the first block of 1797811200 is checked against OpenSSL's
// (known_answers.h), then all the draws against the portable kernel's, for
// counts that end inside a block and inside rand()'s read-ahead too.
TEST(Experiment, FirstDrawsAreTheStreamsFirst) {
  const mcpi::testing::KnownBlock& known = mcpi::testing::kKnownBlocks[0];
  ASSERT_EQ(known.block, 0U);
  std::vector<std::uint16_t> first_block(8);
  mcpi::experiment::first_draws(known.seed, first_block);
  for (std::size_t i = 0; i < 8; ++i) {
    const auto byte = [&](std::size_t k) {
      return static_cast<unsigned>(
          std::stoul(std::string(known.ciphertext.substr(2 * k, 2)), nullptr, 16));
    };
    EXPECT_EQ(first_block[i], (byte(2 * i) | byte(2 * i + 1) << 8U) & 0x7FFFU) << "draw " << i;
  }
  for (const std::uint64_t seed : {1797811200ULL, 2208988800ULL}) {
    for (const std::size_t count : {std::size_t{20000}, std::size_t{20001}, std::size_t{300}}) {
      std::vector<std::uint16_t> draws(count);
      mcpi::experiment::first_draws(seed, draws);
      EXPECT_EQ(draws, mcpi::testing::portable_draws(seed, count))
          << "seed " << seed << ", " << count;
    }
  }
}

}  // namespace
