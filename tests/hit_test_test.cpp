#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "hit_test.h"

namespace {

// The hit test as the experiment defines it: coordinates as double quotients.
bool is_hit_in_doubles(int r1, int r2) {
  const double x = r1 / 32767.0;
  const double y = r2 / 32767.0;
  return x * x + y * y < 1;
}

TEST(HitTest, DecidesTheListedSamplePairs) {
  struct Pair {
    int r1;
    int r2;
    bool hit;
  };
  const std::array<Pair, 8> pairs = {{
      {0, 0, true},
      {0, 32767, false},
      {32767, 0, false},
      {32767, 32767, false},
      {23169, 23169, true},
      {23170, 23170, false},
      {0, 32766, true},
      {32766, 0, true},
  }};
  for (const Pair& p : pairs) {
    EXPECT_EQ(mcpi::is_hit(p.r1, p.r2), p.hit) << "(" << p.r1 << ", " << p.r2 << ")";
    EXPECT_EQ(is_hit_in_doubles(p.r1, p.r2), p.hit) << "(" << p.r1 << ", " << p.r2 << ")";
  }
}

// The integer comparison stands in for the double-precision test in the trial
// loop; over all 32768 x 32768 sample pairs they must never disagree.
TEST(HitTest, IntegerComparisonEqualsDoubleTestOnEveryPair) {
  std::int64_t disagreements = 0;
  std::int64_t hits = 0;
  for (int r1 = 0; r1 <= 32767; ++r1) {
    for (int r2 = 0; r2 <= 32767; ++r2) {
      const bool hit = mcpi::is_hit(r1, r2);
      disagreements += hit != is_hit_in_doubles(r1, r2) ? 1 : 0;
      hits += hit ? 1 : 0;
    }
  }
  EXPECT_EQ(disagreements, 0);
  // About pi / 4 of the lattice are hits: this guards against a test that
  // never ran.
  EXPECT_NEAR(static_cast<double>(hits) / (32768.0 * 32768.0), 0.7853806, 1e-6);
}

}  // namespace
