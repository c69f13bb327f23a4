#include "trial_loop.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "random.h"

namespace {

std::int32_t portable_hits(std::uint64_t seed, std::int32_t trials) {
  mcpi::srand(seed);
  return mcpi::run_trials_portable(trials);
}

TEST(TrialLoop, PortableLoopTestsSuccessiveRandPairs) {
  constexpr std::int32_t kTrials = 10000;
  mcpi::srand(7);
  std::int32_t expected = 0;
  for (std::int32_t i = 0; i < kTrials; ++i) {
    const int x = mcpi::rand();
    const int y = mcpi::rand();
    const double dx = x / 32767.0;
    const double dy = y / 32767.0;
    expected += dx * dx + dy * dy < 1 ? 1 : 0;
  }
  EXPECT_EQ(portable_hits(7, kTrials), expected);
  // Roughly pi / 4 of the trials are hits.
  EXPECT_NEAR(expected, kTrials * 0.7854, 200);
}

// Every path of the trial loop gives the same hits for the same seed.
TEST(TrialLoop, DispatchedLoopCountsAsThePortableLoop) {
  for (const std::uint64_t seed : {0ULL, 1ULL, 1766361600ULL}) {
    for (const std::int32_t trials : {0, 4, 1000, 1003, 65536}) {
      const std::int32_t expected = portable_hits(seed, trials);
      mcpi::srand(seed);
      EXPECT_EQ(mcpi::run_trials(trials), expected) << "seed " << seed << ", " << trials;
    }
  }
}

// Whichever path runs, the stream goes on after the trials' draws, whether
// they start on a block boundary or inside a block.
TEST(TrialLoop, DispatchedLoopLeavesTheStreamAfterItsDraws) {
  for (const int draws_before : {0, 1, 8}) {
    mcpi::srand(99);
    for (int i = 0; i < draws_before; ++i) {
      mcpi::rand();
    }
    const std::int32_t hits = mcpi::run_trials(400);
    const int next = mcpi::rand();

    mcpi::srand(99);
    for (int i = 0; i < draws_before; ++i) {
      mcpi::rand();
    }
    EXPECT_EQ(mcpi::run_trials_portable(400), hits) << draws_before << " draws before";
    EXPECT_EQ(mcpi::rand(), next) << draws_before << " draws before";
  }
}

#if defined(MCPI_HAVE_AES_NI)
TEST(TrialLoop, AesNiLoopCountsAsThePortableLoop) {
  if (!mcpi::aes128::has_aes_ni()) {
    GTEST_SKIP() << "this CPU has no AES-NI";
  }
  for (const std::uint64_t seed : {0ULL, 1ULL, 1766361600ULL}) {
    // Whole groups of eight blocks and a rest of five.
    for (const std::size_t blocks : {std::size_t{8}, std::size_t{253}, std::size_t{100000}}) {
      const std::int32_t expected = portable_hits(seed, static_cast<std::int32_t>(4 * blocks));
      mcpi::srand(seed);
      const auto range = mcpi::detail::take_blocks(blocks);
      ASSERT_TRUE(range.has_value());
      EXPECT_EQ(mcpi::run_trials_aes_ni(*range->keys, range->first, blocks), expected)
          << "seed " << seed << ", " << blocks << " blocks";
    }
  }
}
#endif

}  // namespace
