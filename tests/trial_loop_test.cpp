#include "trial_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "kernel.h"
#include "random.h"
#include "support.h"
#include "trial_count.h"

namespace {

std::int32_t plain_hits(std::uint64_t seed, std::int32_t trials) {
  mcpi::Stream stream;
  mcpi::srand(stream, seed);
  return mcpi::run_trials_plain(stream, trials);
}

// The hits among the first `trials` trials of the stream of `seed`, from the
// portable kernel's draws alone: the oracle of the kernels and of every path
// of the loop, sharing none of the stream's code.
std::int32_t portable_hits(std::uint64_t seed, std::size_t trials) {
  const auto draws = mcpi::testing::portable_draws(seed, 2 * trials);
  std::int32_t hits = 0;
  for (std::size_t i = 0; i < draws.size(); i += 2) {
    hits += mcpi::is_hit(draws[i], draws[i + 1]) ? 1 : 0;
  }
  return hits;
}

TEST(TrialLoop, PlainLoopTestsSuccessiveRandPairs) {
  constexpr std::int32_t kTrials = 10000;
  mcpi::Stream stream;
  mcpi::srand(stream, 7);
  std::int32_t expected = 0;
  for (std::int32_t i = 0; i < kTrials; ++i) {
    const int x = mcpi::rand(stream);
    const int y = mcpi::rand(stream);
    const double dx = x / 32767.0;
    const double dy = y / 32767.0;
    expected += dx * dx + dy * dy < 1 ? 1 : 0;
  }
  EXPECT_EQ(plain_hits(7, kTrials), expected);
  EXPECT_EQ(portable_hits(7, kTrials), expected);
  // Roughly pi / 4 of the trials are hits.
  EXPECT_NEAR(expected, kTrials * 0.7854, 200);
}

// Every path of the trial loop gives the same hits for the same seed, in one
// kernel call or in several, the last of them short.
TEST(TrialLoop, DispatchedLoopCountsAsThePlainLoop) {
  constexpr auto kTwoCallsAndSome =
      static_cast<std::int32_t>(4 * (2 * mcpi::kBlocksPerKernelCall + 5));
  for (const std::uint64_t seed : {0ULL, 1ULL, 1766361600ULL}) {
    for (const std::int32_t trials : {0, 4, 1000, 1003, 65536, kTwoCallsAndSome}) {
      const std::int32_t expected = portable_hits(seed, static_cast<std::size_t>(trials));
      EXPECT_EQ(plain_hits(seed, trials), expected) << "seed " << seed << ", " << trials;
      mcpi::Stream stream;
      mcpi::srand(stream, seed);
      EXPECT_EQ(mcpi::run_trials(stream, trials), expected) << "seed " << seed << ", " << trials;
    }
  }
}

// The draws before the trials: every offset within the first two blocks
// (0 to 16), the last blocks of rand()'s batch of 256 draws, its end and
// every offset in the block past it, so that a rule of alignment that is
// right only at some offsets within a block shows.
std::vector<std::size_t> offsets() {
  std::vector<std::size_t> all;
  for (std::size_t before = 0; before <= 16; ++before) {
    all.push_back(before);
  }
  for (std::size_t before = 248; before <= 264; ++before) {
    all.push_back(before);
  }
  return all;
}

// Trial counts of every remainder by 4 (the trials of a block), whole blocks
// and parts of them.
const std::vector<std::int32_t> kTrialCounts = {0, 1, 2, 3, 4, 5, 6, 7, 64, 130, 401, 1003};

// Whichever path runs, the stream goes on after the trials' draws, whether
// they start on a block boundary or inside a block.
TEST(TrialLoop, DispatchedLoopLeavesTheStreamAfterItsDraws) {
  for (const std::size_t draws_before : offsets()) {
    mcpi::Stream stream;
    mcpi::srand(stream, 99);
    for (std::size_t i = 0; i < draws_before; ++i) {
      mcpi::rand(stream);
    }
    const std::int32_t hits = mcpi::run_trials(stream, 400);
    const int next = mcpi::rand(stream);

    mcpi::srand(stream, 99);
    for (std::size_t i = 0; i < draws_before; ++i) {
      mcpi::rand(stream);
    }
    EXPECT_EQ(mcpi::run_trials_plain(stream, 400), hits) << draws_before << " draws before";
    EXPECT_EQ(mcpi::rand(stream), next) << draws_before << " draws before";
  }
}

// A negative count stops the program before it draws, with a line naming
// the function and the count.
TEST(TrialLoopDeathTest, NegativeCountsStopTheProgram) {
#if GTEST_HAS_DEATH_TEST
  mcpi::Stream stream;
  EXPECT_DEATH(mcpi::run_trials(stream, -4), "run_trials: -4 trials");
  EXPECT_DEATH(mcpi::run_trials_plain(stream, -1), "run_trials_plain: -1 trials");
#else
  GTEST_SKIP() << "no death tests on this platform";
#endif
}

using KernelTrials = mcpi::testing::KernelTest;

// On each kernel of the build (a stream that uses it for its draws and its
// trials), amid rand() calls, at every offset of offsets() and for every
// count of kTrialCounts, the trials take the stream's next draws, and rand()
// goes on after them: all against the portable kernel's draws, not the
// stream under test.
TEST_P(KernelTrials, TrialLoopAmidRandCallsTakesTheStreamsDraws) {
  constexpr std::uint64_t kSeed = 1766361600;
  const auto expected = mcpi::testing::portable_draws(kSeed, 3000);
  for (const std::size_t before : offsets()) {
    for (const std::int32_t trials : kTrialCounts) {
      mcpi::Stream stream;
      stream.blocks.kernel = &GetParam();
      mcpi::srand(stream, kSeed);
      for (std::size_t i = 0; i < before; ++i) {
        mcpi::rand(stream);
      }
      const std::int32_t hits = mcpi::run_trials(stream, trials);
      std::vector<std::uint16_t> after(300);
      for (auto& d : after) {
        d = static_cast<std::uint16_t>(mcpi::rand(stream));
      }
      ASSERT_EQ(stream.blocks.kernel, &GetParam()) << "the stream changed its kernel";

      const auto trial_draws = expected.begin() + static_cast<std::ptrdiff_t>(before);
      std::int32_t expected_hits = 0;
      const auto trial_draw_count = 2 * static_cast<std::ptrdiff_t>(trials);
      for (std::ptrdiff_t i = 0; i < trial_draw_count; i += 2) {
        expected_hits += mcpi::is_hit(trial_draws[i], trial_draws[i + 1]) ? 1 : 0;
      }
      EXPECT_EQ(hits, expected_hits) << before << " draws, then " << trials << " trials";
      EXPECT_TRUE(std::equal(after.begin(), after.end(), trial_draws + trial_draw_count))
          << before << " draws, then " << trials << " trials";
    }
  }
}

// One block more than the int32_t count holds stops the program where the
// kernel would be called, before it works: without the check the call would
// run for seconds and return a count that wrapped. The counter stays put.
TEST(TrialLoopDeathTest, MoreBlocksThanTheCountHoldsStopTheProgram) {
  EXPECT_EQ(mcpi::kernel::kMaxTrialBlocks, 536870911U);  // (2^31 - 1) / 4
#if GTEST_HAS_DEATH_TEST
  mcpi::kernel::BlockCounter at{mcpi::keys_for_seed(1)};
  EXPECT_DEATH(mcpi::kernel::trial_blocks(at, mcpi::kernel::kMaxTrialBlocks + 1),
               "trial_blocks: 536870912 blocks");
  EXPECT_EQ(at.next, 0U);
#else
  GTEST_SKIP() << "no death tests on this platform";
#endif
}

// Any start block (the counter crosses 2^32 and wraps at 2^64) and count
// (whole groups of lanes and every size of rest) give the hits of the plain
// loop on the same draws.
TEST_P(KernelTrials, CountAsThePlainLoopOnTheSameDraws) {
  constexpr std::size_t kMostBlocks = 95;  // two whole groups of 32 and every rest
  for (const std::uint64_t seed : {0ULL, 1ULL, 1766361600ULL}) {
    const auto keys = mcpi::keys_for_seed(seed);
    for (const std::uint64_t first :
         {0ULL, 3ULL, 5ULL, 0xFFFFFFFCULL, (1ULL << 32) - 37, (1ULL << 63) - 45, (1ULL << 63) - 1,
          ~0ULL - 20, ~0ULL - 49}) {
      std::vector<std::uint16_t> draws(8 * kMostBlocks);
      mcpi::kernel::draws_portable(keys, first, kMostBlocks, draws.data());
      std::int32_t expected = 0;  // the hits of the first `blocks` blocks
      for (std::size_t blocks = 0; blocks <= kMostBlocks; ++blocks) {
        EXPECT_EQ(GetParam().trials(keys, first, blocks), expected)
            << "seed " << seed << ", block " << first << ", " << blocks << " blocks";
        for (std::size_t i = 8 * blocks; i < 8 * blocks + 8 && blocks < kMostBlocks; i += 2) {
          expected += mcpi::is_hit(draws[i], draws[i + 1]) ? 1 : 0;
        }
      }
    }
  }
  // A longer stretch from the start of the stream.
  EXPECT_EQ(GetParam().trials(mcpi::keys_for_seed(1766361600), 0, 100000),
            portable_hits(1766361600, 400000));
}

// A kernel and the portable one may differ only on the arc pairs (0, 32767)
// and (32767, 0), where an off-by-one compare would count a hit; a run meets
// one in about one second in six, too rarely for the tests above. These
// seconds were found by a search of the runs of the seconds from 1797811200:
// 1797811204 has (32767, 0) at trials 29779478 and 46958412, 1797811234 has
// (0, 32767) at trial 26183648. Their hit counts are the portable kernel's,
// which its own instance of this test recomputes.
TEST_P(KernelTrials, WholeRunsWithAnArcPairCountAsThePortableKernel) {
  constexpr auto kBlocks = static_cast<std::size_t>(mcpi::kTrialCount / 4);
  struct Run {
    std::uint64_t seed;
    std::int32_t hits;
  };
  for (const Run run : {Run{1797811204, 78552134}, Run{1797811234, 78529807}}) {
    EXPECT_EQ(GetParam().trials(mcpi::keys_for_seed(run.seed), 0, kBlocks), run.hits)
        << "seed " << run.seed;
  }
}

// The strict hit test, apart from the arc seeds below: round keys that make
// one chosen block hold the two arc pairs, (0, 32767) and (32767, 0), which
// are misses, beside (32767, 32767), a miss, and (32766, 0), a hit, with the
// top bits of some draws set, which the kernel clears. The block is put at
// every place within a group of 32 blocks, and a little beyond, so that
// each lane and each part of a register meets it.
TEST_P(KernelTrials, ArcPairsAnywhereInAGroupAreMisses) {
  constexpr std::array<std::uint16_t, 8> kChosen = {0x0000, 0x7FFF, 0xFFFF, 0x8000,
                                                    0x7FFF, 0xFFFF, 0x7FFE, 0x8000};
  constexpr std::size_t kBlocks = 64;
  for (std::size_t block = 0; block < 40; ++block) {
    const auto keys = mcpi::testing::keys_giving(1797811204, block, kChosen);
    std::vector<std::uint16_t> draws(8 * kBlocks);
    mcpi::kernel::draws_portable(keys, 0, kBlocks, draws.data());
    for (std::size_t i = 0; i < 8; ++i) {
      ASSERT_EQ(draws[8 * block + i], kChosen[i] & 0x7FFFU) << "block " << block << ", draw " << i;
    }
    std::int32_t expected = 0;
    for (std::size_t i = 0; i < draws.size(); i += 2) {
      expected += mcpi::testing::is_hit_in_doubles(draws[i], draws[i + 1]) ? 1 : 0;
    }
    EXPECT_EQ(GetParam().trials(keys, block, 1), 1) << "the chosen block at " << block;
    EXPECT_EQ(GetParam().trials(keys, 0, kBlocks), expected) << "the chosen block at " << block;
  }
}

INSTANTIATE_TEST_SUITE_P(Built, KernelTrials, testing::ValuesIn(mcpi::kernel::built()),
                         mcpi::testing::kernel_name);

// The arc seeds above hold what they claim: their runs contain the arc pairs.
TEST(TrialLoop, ArcSeedsMeetTheArc) {
  struct Arc {
    std::uint64_t seed;
    std::size_t trial;
    std::uint16_t x;
    std::uint16_t y;
  };
  for (const Arc arc : {Arc{1797811204, 29779478, 32767, 0}, Arc{1797811204, 46958412, 32767, 0},
                        Arc{1797811234, 26183648, 0, 32767}}) {
    std::vector<std::uint16_t> draws(8);
    mcpi::kernel::draws_portable(mcpi::keys_for_seed(arc.seed), arc.trial / 4, 1, draws.data());
    EXPECT_EQ(draws[2 * (arc.trial % 4)], arc.x) << "seed " << arc.seed;
    EXPECT_EQ(draws[2 * (arc.trial % 4) + 1], arc.y) << "seed " << arc.seed;
  }
}

}  // namespace
