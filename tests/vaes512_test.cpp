// The 512-bit VAES kernel against the portable one and the known answers,
// on every length of tail and at the counters where its lanes and masks
// could go wrong: natively where the CPU has AVX-512 VAES (skipped
// elsewhere), and everywhere the same source built on SIMDe with a VAES
// shim of AES-NI (tests/vaes512_on_simde.h), which runs its logic (lanes,
// counters, masks, tails) but not its AVX-512 machine code.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "cpu_features.h"
#include "kernel.h"
#include "known_answers.h"
#include "random.h"
#include "support.h"
#include "trial_loop.h"

#if defined(MCPI_VAES512_ON_SIMDE_BUILT)
namespace mcpi::kernel::on_simde {
DrawsFunction draws_vaes512;
TrialsFunction trials_vaes512;
}  // namespace mcpi::kernel::on_simde
#endif

namespace {

namespace kernel = mcpi::kernel;

struct Build {
  const char* name;
  kernel::DrawsFunction* draws;
  kernel::TrialsFunction* trials;
  // Empty where it runs here, else the line that says why not.
  std::string (*why_not_here)();
};

void PrintTo(const Build& build, std::ostream* out) { *out << build.name; }

std::vector<Build> builds() {
  std::vector<Build> all;
  // The kernel's own entry, where the build holds it.
  for (const kernel::Kernel& k : kernel::built()) {
    if (k.name == "vaes512") {
      all.push_back({"native", k.draws, k.trials, [] {
                       for (const kernel::Kernel& entry : kernel::built()) {
                         if (entry.name == "vaes512" && kernel::runs_here(entry)) {
                           return std::string();
                         }
                       }
                       return std::string("skipped: no AVX-512 VAES");
                     }});
    }
  }
#if defined(MCPI_VAES512_ON_SIMDE_BUILT)
  all.push_back({"on_simde", kernel::on_simde::draws_vaes512, kernel::on_simde::trials_vaes512, [] {
                   return mcpi::cpu::detect().aes_ni
                              ? std::string()
                              : std::string("skipped: no AES-NI for the VAES shim");
                 }});
#endif
  return all;
}

class Vaes512 : public ::testing::TestWithParam<Build> {
 protected:
  void SetUp() override {
    const std::string why = GetParam().why_not_here();
    if (!why.empty()) {
      GTEST_SKIP() << why;
    }
  }
};

constexpr std::uint64_t kSeed = 1766361600;
constexpr std::size_t kGroup = 32;  // the kernel's blocks a group: 8 registers of 4

// Starts on a group's boundary and off it, where the counter crosses 2^32
// and 2^63, and where it wraps at 2^64 within the call; the last two end
// exactly on the wrap and start on its last block.
const std::vector<std::uint64_t> kStarts = {
    0, 1, 3, 5, 0xFFFFFFF0ULL, (1ULL << 63) - 45, ~0ULL - 49, ~0ULL - 31, ~0ULL};

// The hits of the draws of `blocks` blocks.
std::int32_t hits_of(const std::vector<std::uint16_t>& draws, std::size_t blocks) {
  std::int32_t hits = 0;
  for (std::size_t i = 0; i < 8 * blocks; i += 2) {
    hits += mcpi::is_hit(draws[i], draws[i + 1]) ? 1 : 0;
  }
  return hits;
}

TEST_P(Vaes512, DrawsMatchTheKnownAnswers) {
  for (const auto& run : mcpi::testing::kKnownRuns) {
    std::vector<std::uint16_t> draws(8 * run.ciphertexts.size());
    GetParam().draws(mcpi::keys_for_seed(run.seed), run.first, run.ciphertexts.size(),
                     draws.data());
    for (std::size_t b = 0; b < run.ciphertexts.size(); ++b) {
      const auto expected = mcpi::testing::draws_of_ciphertext(run.ciphertexts[b]);
      EXPECT_TRUE(std::equal(expected.begin(), expected.end(),
                             draws.begin() + static_cast<std::ptrdiff_t>(8 * b)))
          << "seed " << run.seed << ", block " << run.first + b;
    }
  }
}

// Every count from none to three groups and some, so every tail of every
// lane, with nothing written past the last block.
TEST_P(Vaes512, EveryTailGivesThePortableDraws) {
  constexpr std::size_t kMost = 3 * kGroup + 4;
  const auto keys = mcpi::keys_for_seed(kSeed);
  for (const std::uint64_t first : kStarts) {
    std::vector<std::uint16_t> expected(8 * kMost);
    kernel::draws_portable(keys, first, kMost, expected.data());
    for (std::size_t count = 0; count <= kMost; ++count) {
      std::vector<std::uint16_t> actual(8 * count + 16, 0xFFFF);
      GetParam().draws(keys, first, count, actual.data());
      EXPECT_TRUE(std::equal(actual.begin(),
                             actual.begin() + static_cast<std::ptrdiff_t>(8 * count),
                             expected.begin()))
          << "block " << first << ", count " << count;
      EXPECT_TRUE(
          std::all_of(actual.end() - 16, actual.end(), [](std::uint16_t d) { return d == 0xFFFF; }))
          << "wrote past the end: block " << first << ", count " << count;
    }
  }
}

TEST_P(Vaes512, EveryTailCountsThePortableHits) {
  constexpr std::size_t kMost = 3 * kGroup + 4;
  for (const std::uint64_t seed : {std::uint64_t{0}, kSeed}) {
    const auto keys = mcpi::keys_for_seed(seed);
    for (const std::uint64_t first : kStarts) {
      std::vector<std::uint16_t> draws(8 * kMost);
      kernel::draws_portable(keys, first, kMost, draws.data());
      for (std::size_t blocks = 0; blocks <= kMost; ++blocks) {
        EXPECT_EQ(GetParam().trials(keys, first, blocks), hits_of(draws, blocks))
            << "seed " << seed << ", block " << first << ", " << blocks << " blocks";
      }
    }
  }
}

// A tail of one block, alone and after whole groups, in lane 0 of register 0
// where a single-register 512-bit AES tail is most exposed, at the last
// counter before the wrap and at the first.
TEST_P(Vaes512, ATailOfOneBlock) {
  const auto keys = mcpi::keys_for_seed(kSeed);
  for (const std::uint64_t first : {0ULL, ~0ULL, ~0ULL - kGroup + 1}) {
    for (const std::size_t count : {std::size_t{1}, kGroup + 1, 2 * kGroup + 1}) {
      std::vector<std::uint16_t> expected(8 * count);
      kernel::draws_portable(keys, first, count, expected.data());
      std::vector<std::uint16_t> actual(8 * count + 8, 0xFFFF);
      GetParam().draws(keys, first, count, actual.data());
      EXPECT_TRUE(std::equal(expected.begin(), expected.end(), actual.begin()))
          << "block " << first << ", count " << count;
      EXPECT_EQ(actual[8 * count], 0xFFFF) << "block " << first << ", count " << count;
      EXPECT_EQ(GetParam().trials(keys, first, count), hits_of(expected, count))
          << "block " << first << ", count " << count;
    }
  }
}

// The calls of the trial loop: whole calls of kBlocksPerKernelCall blocks,
// and one block more or less, from the boundaries of its calls and from the
// stream's blocks just before one.
TEST_P(Vaes512, TrialLoopCallsCountThePortableHits) {
  constexpr std::size_t kCall = mcpi::kBlocksPerKernelCall;
  const auto keys = mcpi::keys_for_seed(kSeed);
  for (const std::uint64_t first :
       {std::uint64_t{0}, std::uint64_t{kCall}, std::uint64_t{kCall - 7}, std::uint64_t{3 * kCall},
        ~std::uint64_t{kCall - 1}}) {
    for (const std::size_t blocks : {kCall - 1, kCall, kCall + 1}) {
      EXPECT_EQ(GetParam().trials(keys, first, blocks),
                kernel::trials_portable(keys, first, blocks))
          << "block " << first << ", " << blocks << " blocks";
    }
  }
}

// The arc pairs (32767, 0) and (0, 32767), where an off-by-one compare would
// count a hit: the seconds and trials that TrialLoop.ArcSeedsMeetTheArc
// proves hold them, in calls from a few blocks before.
TEST_P(Vaes512, ArcPairsAreNoHits) {
  struct Arc {
    std::uint64_t seed;
    std::uint64_t trial;
  };
  for (const Arc arc :
       {Arc{1797811204, 29779478}, Arc{1797811204, 46958412}, Arc{1797811234, 26183648}}) {
    const auto keys = mcpi::keys_for_seed(arc.seed);
    const std::uint64_t first = arc.trial / 4 - 5;
    for (const std::size_t blocks : {std::size_t{6}, std::size_t{40}}) {
      EXPECT_EQ(GetParam().trials(keys, first, blocks),
                kernel::trials_portable(keys, first, blocks))
          << "seed " << arc.seed << ", " << blocks << " blocks";
    }
  }
}

// The arc pairs put into one block by the choice of round keys
// (keys_giving), at every place within a group and a little beyond: a
// witness of the strict compare apart from the arc seeds above.
TEST_P(Vaes512, ChosenArcPairsAreNoHits) {
  constexpr std::array<std::uint16_t, 8> kChosen = {0x8000, 0xFFFF, 0x7FFF, 0x0000,
                                                    0xFFFF, 0x7FFF, 0x0000, 0x7FFE};
  for (std::uint64_t block = 0; block < 40; ++block) {
    const auto keys = mcpi::testing::keys_giving(kSeed, block, kChosen);
    EXPECT_EQ(GetParam().trials(keys, block, 1), 1) << "the chosen block at " << block;
    EXPECT_EQ(GetParam().trials(keys, 0, 64), kernel::trials_portable(keys, 0, 64))
        << "the chosen block at " << block;
  }
}

std::string build_name(const ::testing::TestParamInfo<Build>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Builds, Vaes512, ::testing::ValuesIn(builds()), build_name);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Vaes512);

}  // namespace
