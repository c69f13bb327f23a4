// Statistical evidence that the draws are uniform and independent, and that
// the streams of neighbouring seconds are unrelated. Every seed is fixed, and
// every bound lies 4.5 standard deviations or more from the expected value:
// a sound generator fails each check for only about one seed in 150,000.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "random.h"
#include "support.h"
#include "trial_count.h"
#include "trial_loop.h"

namespace {

using mcpi::testing::draws_of;

constexpr double kSigmas = 4.5;
constexpr std::uint64_t kSeed = 1797811200;  // a calendar second

// Chi-square of observed counts against a uniform expectation, as a number of
// standard deviations from its mean (the normal approximation, fine for the
// thousands of degrees of freedom used here). Too good a fit fails as well.
double chi_square_sigmas(const std::vector<std::int64_t>& counts) {
  std::int64_t total = 0;
  for (const auto c : counts) {
    total += c;
  }
  const double expected = static_cast<double>(total) / static_cast<double>(counts.size());
  double chi2 = 0;
  for (const auto c : counts) {
    const double d = static_cast<double>(c) - expected;
    chi2 += d * d / expected;
  }
  const auto df = static_cast<double>(counts.size() - 1);
  return (chi2 - df) / std::sqrt(2 * df);
}

// The exact share p of hits over the 32768 x 32768 lattice of sample pairs.
double lattice_hit_share() {
  std::int64_t hits = 0;
  for (std::int64_t r1 = 0; r1 <= 32767; ++r1) {
    // Hits in this column: r2 from 0 to the largest r2 with r1^2 + r2^2 < 32767^2.
    const std::int64_t room = 32767LL * 32767 - r1 * r1 - 1;
    if (room < 0) {
      continue;  // r1 = 32767: the column touches the arc only at y = 0
    }
    auto r2 = static_cast<std::int64_t>(std::sqrt(static_cast<double>(room)));
    while (r2 * r2 > room) {
      --r2;
    }
    while ((r2 + 1) * (r2 + 1) <= room) {
      ++r2;
    }
    hits += r2 + 1;
  }
  return static_cast<double>(hits) / (32768.0 * 32768.0);
}

TEST(Randomness, SingleDrawsAreUniformOverEveryValue) {
  for (const std::uint64_t seed : {kSeed, std::uint64_t{0}}) {
    const auto draws = draws_of(seed, std::size_t{32768} * 100);
    std::vector<std::int64_t> counts(32768);
    for (const auto d : draws) {
      ++counts[d];
    }
    EXPECT_LT(std::abs(chi_square_sigmas(counts)), kSigmas) << "seed " << seed;
  }
}

TEST(Randomness, TrialPointsAreUniformOverTheSquare) {
  // 64 x 64 cells, with about 1,000 points in each.
  constexpr std::size_t kTrials = std::size_t{4096} * 1000;
  const auto draws = draws_of(kSeed, 2 * kTrials);
  std::vector<std::int64_t> counts(std::size_t{64} * 64);
  for (std::size_t i = 0; i < draws.size(); i += 2) {
    ++counts[(draws[i] >> 9U) * 64U + (draws[i + 1] >> 9U)];
  }
  EXPECT_LT(std::abs(chi_square_sigmas(counts)), kSigmas);
}

TEST(Randomness, HitCountsOfConsecutiveSecondsFollowTheBinomialLaw) {
  const double p = lattice_hit_share();
  const double n = mcpi::kTrialCount;
  const double mean = n * p;
  const double sd = std::sqrt(n * p * (1 - p));  // about 4105.6

  constexpr int kSeconds = 32;
  double sum = 0;
  double sum_of_squared_z = 0;
  for (int s = 0; s < kSeconds; ++s) {
    mcpi::Stream stream;
    mcpi::srand(stream, kSeed + static_cast<std::uint64_t>(s));
    const double hits = mcpi::run_trials(stream, mcpi::kTrialCount);
    sum += hits;
    sum_of_squared_z += (hits - mean) * (hits - mean) / (sd * sd);
  }
  // The mean of the runs agrees with N * p ...
  EXPECT_NEAR(sum / kSeconds, mean, kSigmas * sd / std::sqrt(kSeconds));
  // ... and they scatter no more than Binomial(N, p) does: the sum of squared
  // z-scores is chi-square with 32 degrees of freedom (mean 32, sd 8).
  EXPECT_LT(sum_of_squared_z, kSeconds + kSigmas * std::sqrt(2.0 * kSeconds));
}

// Streams of neighbouring seconds, also where the seed crosses a 32-bit or
// 63-bit boundary.
class NeighbouringSeeds : public testing::TestWithParam<std::uint64_t> {
 protected:
  static constexpr std::size_t kDraws = 1 << 20;
  std::vector<std::uint16_t> a_ = draws_of(GetParam(), kDraws);
  std::vector<std::uint16_t> b_ = draws_of(GetParam() + 1, kDraws);
};

TEST_P(NeighbouringSeeds, AgreeAtTheSameIndexAsOftenAsChance) {
  std::int64_t same = 0;
  for (std::size_t i = 0; i < kDraws; ++i) {
    same += a_[i] == b_[i] ? 1 : 0;
  }
  const double expected = kDraws / 32768.0;  // 32
  const double sd = std::sqrt(expected * (1 - 1 / 32768.0));
  EXPECT_NEAR(static_cast<double>(same), expected, kSigmas * sd);
}

TEST_P(NeighbouringSeeds, ShareNoWindowAtAnyShift) {
  // Every run of four draws (60 bits) of one stream is looked up among all
  // the runs of four draws of the other: a shared window at any shift up to
  // a million draws shows as a match; by chance there is one in about a
  // million such tests.
  const auto windows = [](const std::vector<std::uint16_t>& draws) {
    std::vector<std::uint64_t> keys;
    keys.reserve(draws.size());
    std::uint64_t key = 0;
    for (std::size_t i = 0; i < draws.size(); ++i) {
      key = ((key << 15U) | draws[i]) & ((1ULL << 60U) - 1);
      if (i >= 3) {
        keys.push_back(key);
      }
    }
    return keys;
  };
  auto a_windows = windows(a_);
  std::sort(a_windows.begin(), a_windows.end());
  std::int64_t shared = 0;
  for (const auto key : windows(b_)) {
    shared += std::binary_search(a_windows.begin(), a_windows.end(), key) ? 1 : 0;
  }
  EXPECT_EQ(shared, 0);
}

TEST_P(NeighbouringSeeds, AreNoPermutationsOfEachOther) {
  // A permutation has the same count of every value. Independent streams agree
  // on a value's count only as often as two independent Poisson counts do.
  std::vector<std::int64_t> count_a(32768);
  std::vector<std::int64_t> count_b(32768);
  for (std::size_t i = 0; i < kDraws; ++i) {
    ++count_a[a_[i]];
    ++count_b[b_[i]];
  }
  std::int64_t equal = 0;
  for (std::size_t v = 0; v < 32768; ++v) {
    equal += count_a[v] == count_b[v] ? 1 : 0;
  }
  const double lambda = kDraws / 32768.0;
  double p_equal = 0;
  for (int k = 0; k < 200; ++k) {
    const double pmf = std::exp(k * std::log(lambda) - lambda - std::lgamma(k + 1.0));
    p_equal += pmf * pmf;
  }
  const double expected = 32768 * p_equal;  // about 1,630
  EXPECT_NEAR(static_cast<double>(equal), expected,
              kSigmas * std::sqrt(32768 * p_equal * (1 - p_equal)));
}

INSTANTIATE_TEST_SUITE_P(Seeds, NeighbouringSeeds,
                         testing::Values(std::uint64_t{0}, kSeed, std::uint64_t{0xFFFFFFFF},
                                         std::uint64_t{0x7FFFFFFFFFFFFFFF}));

}  // namespace
