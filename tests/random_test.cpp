#include "random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <vector>

#include "aes128.h"
#include "kernel.h"
#include "known_answers.h"
#include "support.h"

namespace {

using mcpi::aes128::Block;
using mcpi::testing::draws_of;

std::vector<std::uint16_t> first_draws(std::uint64_t seed, std::size_t count) {
  mcpi::Stream stream;
  mcpi::srand(stream, seed);
  std::vector<std::uint16_t> draws(count);
  for (auto& d : draws) {
    d = static_cast<std::uint16_t>(mcpi::rand(stream));
  }
  return draws;
}

TEST(Aes128, MatchesThePublishedTestVectors) {
  struct Vector {
    Block key;
    Block plaintext;
    Block ciphertext;
  };
  const std::array<Vector, 3> vectors = {{
      {{0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e,
        0x0f},
       {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee,
        0xff},
       {0x69, 0xc4, 0xe0, 0xd8, 0x6a, 0x7b, 0x04, 0x30, 0xd8, 0xcd, 0xb7, 0x80, 0x70, 0xb4, 0xc5,
        0x5a}},
      {{0x2b, 0x7e, 0x15, 0x16, 0x28, 0xae, 0xd2, 0xa6, 0xab, 0xf7, 0x15, 0x88, 0x09, 0xcf, 0x4f,
        0x3c},
       {0x32, 0x43, 0xf6, 0xa8, 0x88, 0x5a, 0x30, 0x8d, 0x31, 0x31, 0x98, 0xa2, 0xe0, 0x37, 0x07,
        0x34},
       {0x39, 0x25, 0x84, 0x1d, 0x02, 0xdc, 0x09, 0xfb, 0xdc, 0x11, 0x85, 0x97, 0x19, 0x6a, 0x0b,
        0x32}},
      {{},
       {},
       {0x66, 0xe9, 0x4b, 0xd4, 0xef, 0x8a, 0x2c, 0x3b, 0x88, 0x4c, 0xfa, 0x59, 0xca, 0x34, 0x2b,
        0x2e}},
  }};
  for (const Vector& v : vectors) {
    EXPECT_EQ(mcpi::aes128::encrypt(mcpi::aes128::expand_key(v.key), v.plaintext), v.ciphertext);
  }
}

// The S-box against its definition, computed the slow way: the inverse by
// search, then the affine map, bit by bit.
TEST(Aes128, SboxIsTheFieldInverseUnderTheAffineMap) {
  const auto multiply = [](unsigned a, unsigned b) {
    unsigned product = 0;
    for (; b != 0; b >>= 1U, a = (a << 1U) ^ ((a & 0x80U) != 0 ? 0x11BU : 0U)) {
      product ^= (b & 1U) != 0 ? a : 0U;
    }
    return product;
  };
  for (unsigned x = 0; x < 256; ++x) {
    unsigned inverse = 0;
    for (unsigned y = 1; y < 256 && x != 0; ++y) {
      inverse = multiply(x, y) == 1 ? y : inverse;
    }
    unsigned expected = 0;
    for (unsigned bit = 0; bit < 8; ++bit) {
      const unsigned b =
          ((inverse >> bit) ^ (inverse >> ((bit + 4) % 8)) ^ (inverse >> ((bit + 5) % 8)) ^
           (inverse >> ((bit + 6) % 8)) ^ (inverse >> ((bit + 7) % 8)) ^ (0x63U >> bit)) &
          1U;
      expected |= b << bit;
    }
    EXPECT_EQ(mcpi::aes128::detail::kSbox[x], expected) << "x = " << x;
  }
}

using Kernel = mcpi::testing::KernelTest;

TEST_P(Kernel, DrawsMatchTheKnownAnswers) {
  for (const auto& known : mcpi::testing::kKnownBlocks) {
    std::array<std::uint16_t, 8> draws{};
    GetParam().draws(mcpi::keys_for_seed(known.seed), known.block, 1, draws.data());
    EXPECT_EQ(draws, mcpi::testing::draws_of_ciphertext(known.ciphertext))
        << "seed " << known.seed << ", block " << known.block;
  }
  // One call over a whole run, and one from its second block, so that each
  // lane of each register and group meets known blocks at even and at odd
  // counters.
  for (const auto& run : mcpi::testing::kKnownRuns) {
    const auto keys = mcpi::keys_for_seed(run.seed);
    for (const std::size_t skip : {0U, 1U}) {
      const std::size_t count = run.ciphertexts.size() - skip;
      std::vector<std::uint16_t> draws(8 * count);
      GetParam().draws(keys, run.first + skip, count, draws.data());
      for (std::size_t b = 0; b < count; ++b) {
        const auto expected = mcpi::testing::draws_of_ciphertext(run.ciphertexts[skip + b]);
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), draws.data() + 8 * b))
            << "seed " << run.seed << ", block " << run.first + skip + b << ", " << b
            << " of a call from " << run.first + skip;
      }
    }
  }
}

// For any key, start block and count, every kernel gives the portable
// kernel's draws. The start blocks are aligned to a group of lanes or not;
// the counter crosses 2^32 and 2^63 and wraps at 2^64, and with them the
// bounds of runs of 256 blocks, whose first rounds the bitsliced kernel
// shares. The counts go up to three groups of the widest kernel (32 blocks),
// so they take in two whole groups and a remainder of every size.
TEST_P(Kernel, DrawsAreThePortableDraws) {
  constexpr std::size_t kMostBlocks = 95;
  for (const std::uint64_t seed : {0ULL, 1ULL, 1766361600ULL, ~0ULL}) {
    const auto keys = mcpi::keys_for_seed(seed);
    for (const std::uint64_t first : {0ULL, 5ULL, 0xFFFFFFFCULL, (1ULL << 32) - 37,
                                      (1ULL << 63) - 45, (1ULL << 63) - 1, ~0ULL - 3, ~0ULL - 49}) {
      // A call's draws are the first draws of a longer call from the same
      // block.
      std::vector<std::uint16_t> expected(8 * kMostBlocks);
      mcpi::kernel::draws_portable(keys, first, kMostBlocks, expected.data());
      for (std::size_t count = 0; count <= kMostBlocks; ++count) {
        std::vector<std::uint16_t> actual(8 * count + 8, 0xFFFF);
        GetParam().draws(keys, first, count, actual.data());
        EXPECT_TRUE(std::equal(actual.begin(), actual.end() - 8, expected.begin()))
            << "seed " << seed << ", block " << first << ", count " << count;
        EXPECT_EQ(actual[8 * count], 0xFFFF) << "wrote past the end, count " << count;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Built, Kernel, testing::ValuesIn(mcpi::kernel::built()),
                         mcpi::testing::kernel_name);

TEST(Random, StreamIsTheCounterModeEncryptionUnderTheSeed) {
  for (const auto& known : mcpi::testing::kKnownBlocks) {
    if (known.block > 0x10001) {
      continue;  // beyond the reach of a test that draws from the start
    }
    const auto draws = draws_of(known.seed, static_cast<std::size_t>(8 * (known.block + 1)));
    EXPECT_TRUE(std::equal(draws.end() - 8, draws.end(),
                           mcpi::testing::draws_of_ciphertext(known.ciphertext).begin()))
        << "seed " << known.seed << ", block " << known.block;
  }
  // Seed 0 is the all-zero key, and block 0 the all-zero block, whose
  // encryption is 66e94bd4 ef8a2c3b 884cfa59 ca342b2e.
  const std::vector<std::uint16_t> expected = {0x6966, 0x544b, 0x0aef, 0x3b2c,
                                               0x4c88, 0x59fa, 0x34ca, 0x2e2b};
  EXPECT_EQ(first_draws(0, 8), expected);
}

TEST(Random, DrawsStayInRangeAndReachBothEnds) {
  mcpi::Stream stream;
  mcpi::srand(stream, 1766361600);
  int lowest = mcpi::kRandMax;
  int highest = 0;
  for (int i = 0; i < 2'000'000; ++i) {
    const int draw = mcpi::rand(stream);
    ASSERT_LE(draw, mcpi::kRandMax);
    lowest = std::min(lowest, draw);
    highest = std::max(highest, draw);
  }
  EXPECT_EQ(lowest, 0);
  EXPECT_EQ(highest, 32767);
}

TEST(Random, SameSeedSameDrawsOtherSeedOtherDraws) {
  const auto a = first_draws(1766361600, 1000);
  EXPECT_EQ(first_draws(1766361600, 1000), a);
  for (const std::uint64_t other : {1766361601ULL, 1766361599ULL, 1766361600ULL ^ (1ULL << 63)}) {
    const auto b = first_draws(other, 1000);
    std::size_t same = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
      same += a[i] == b[i] ? 1U : 0U;
    }
    EXPECT_LE(same, 3U) << "seed " << other;  // 1000 / 32768 expected by chance
  }
}

// The clock's seconds as the program takes them, through time_t, on either
// side of 2^31 (2038-01-19 03:14:08 UTC) and at 2^32: each is its own seed.
// A 32-bit time_t wraps or clamps those past 2^31; the build takes a 64-bit
// one wherever the C library has it. Where it has none, a wrapping clock
// read as unsigned still reaches 2^32 - 1 (2106-02-07 06:28:15 UTC).
TEST(Random, SecondsPast2038SeedByTheirOwnValue) {
#if !defined(MCPI_TIME_T_HAS_32_BITS_ONLY)
  EXPECT_GE(sizeof(std::time_t), 8U)
      << "the C library has a 64-bit time_t, which the build skipped";
#endif
  using namespace std::chrono;
  struct Case {
    sys_seconds second;
    std::uint64_t seed;
  };
  const std::array<Case, 4> cases = {{
      {sys_days{year{2038} / January / 19} + hours{3} + minutes{14} + seconds{7}, 2147483647},
      {sys_days{year{2038} / January / 19} + hours{3} + minutes{14} + seconds{8}, 2147483648},
      {sys_days{year{2039} / January / 1}, 2177452800},
      {sys_days{year{2106} / February / 7} + hours{6} + minutes{28} + seconds{16}, 4294967296},
  }};
  for (const Case& c : cases) {
    if (sizeof(std::time_t) < 8 && c.seed > 0xFFFFFFFFU) {
      continue;  // beyond what 32 bits hold
    }
    EXPECT_EQ(mcpi::seed_of_second(system_clock::to_time_t(c.second)), c.seed)
        << "time_t of " << sizeof(std::time_t) * 8 << " bits";
  }
}

// rand() encrypts the stream ahead in batches; across them it still gives
// the stream's draws in order.
TEST(Random, RandGivesTheStreamAcrossItsRefills) {
  for (const std::uint64_t seed : {0ULL, 1766361600ULL}) {
    EXPECT_EQ(first_draws(seed, 600), mcpi::testing::portable_draws(seed, 600)) << "seed " << seed;
  }
}

// A fill after any number of rand() calls, inside rand()'s batch of 256
// draws, at its end or past it, gives the stream's next draws and leaves
// rand() right after them.
TEST(Random, FillAmidRandCallsGivesTheStreamsDraws) {
  constexpr std::uint64_t kSeed = 5;
  const auto expected = mcpi::testing::portable_draws(kSeed, 1000);
  for (const std::size_t before : {0U, 1U, 8U, 255U, 256U, 257U}) {
    for (const std::size_t size : {1U, 7U, 8U, 9U, 255U, 256U, 300U}) {
      mcpi::Stream stream;
      mcpi::srand(stream, kSeed);
      std::vector<std::uint16_t> actual(before);
      for (auto& d : actual) {
        d = static_cast<std::uint16_t>(mcpi::rand(stream));
      }
      std::vector<std::uint16_t> part(size);
      mcpi::rand_fill(stream, part);
      actual.insert(actual.end(), part.begin(), part.end());
      for (int i = 0; i < 300; ++i) {
        actual.push_back(static_cast<std::uint16_t>(mcpi::rand(stream)));
      }
      EXPECT_TRUE(std::equal(actual.begin(), actual.end(), expected.begin()))
          << before << " draws, then a fill of " << size;
    }
  }
}

TEST(Random, FillGivesTheDrawsOfSuccessiveRandCalls) {
  const auto expected = first_draws(42, 4000);
  // Fills of odd sizes start and end inside blocks.
  mcpi::Stream stream;
  mcpi::srand(stream, 42);
  std::vector<std::uint16_t> actual;
  std::size_t size = 1;
  while (actual.size() < expected.size()) {
    const std::size_t n = std::min(size, expected.size() - actual.size());
    std::vector<std::uint16_t> part(n);
    if (n % 2 == 0) {
      mcpi::rand_fill(stream, part);
    } else {
      part[0] = static_cast<std::uint16_t>(mcpi::rand(stream));
      mcpi::rand_fill(stream, std::span(part).subspan(1));
    }
    actual.insert(actual.end(), part.begin(), part.end());
    size = size * 3 + 1;
  }
  EXPECT_EQ(actual, expected);
}

}  // namespace
