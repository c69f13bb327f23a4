// The draw-stream tool: its draws are the program's own, in both formats.
#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "process.h"
#include "random.h"
#include "support.h"
#include "trial_loop.h"

namespace {

using mcpi::testing::draws_of;
using mcpi::testing::run_process;

const std::string kTool = MCPI_DRAW_STREAM_PATH;
const std::string kProgram = MCPI_PROGRAM_PATH;
constexpr std::uint64_t kSeed = 1797811200;

TEST(DrawStream, WritesTheDrawsAsLittleEndian16BitIntegers) {
  const auto run = run_process(kTool, {std::to_string(kSeed), "1001"});
  EXPECT_EQ(run.exit_status, 0);
  ASSERT_EQ(run.out.size(), 2002U);
  std::vector<std::uint16_t> draws;
  for (std::size_t i = 0; i < run.out.size(); i += 2) {
    draws.push_back(static_cast<std::uint16_t>(static_cast<unsigned char>(run.out[i]) |
                                               static_cast<unsigned char>(run.out[i + 1]) << 8U));
  }
  EXPECT_EQ(draws, draws_of(kSeed, 1001));
}

TEST(DrawStream, PackedFormatHolds15BitsADrawMostSignificantFirst) {
  const auto run = run_process(kTool, {"--packed", std::to_string(kSeed), "1001"});
  EXPECT_EQ(run.exit_status, 0);
  ASSERT_EQ(run.out.size(), (1001U * 15 + 7) / 8);
  std::vector<std::uint16_t> draws;
  std::uint32_t bits = 0;
  unsigned held = 0;
  for (const char c : run.out) {
    bits = (bits << 8U) | static_cast<unsigned char>(c);
    held += 8;
    if (held >= 15) {
      held -= 15;
      draws.push_back(static_cast<std::uint16_t>((bits >> held) & 0x7FFFU));
    }
  }
  EXPECT_EQ(bits & ((1U << held) - 1U), 0U) << "padding bits must be zero";
  EXPECT_EQ(draws, draws_of(kSeed, 1001));
}

TEST(DrawStream, BadArgumentsGiveUsageAndStatusTwo) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"5"},
      {"--packed", "5"},
      {"5", "10", "extra"},
      {"five", "10"},
      {"5", "-1"},
      {"5", "10x"},
      {"", "10"},
      {"18446744073709551616", "10"},  // 2^64 does not fit the seed
      {"--raw", "5", "10"},
  };
  for (const auto& args : cases) {
    const auto run = run_process(kTool, args);
    std::string shown;
    for (const auto& a : args) {
      shown += " '" + a + "'";
    }
    EXPECT_EQ(run.exit_status, 2) << shown;
    EXPECT_EQ(run.err.rfind("usage: draw-stream", 0), 0U) << shown << ": " << run.err;
    EXPECT_EQ(run.out, "") << shown;
  }
}

// The hit count of the tool's first 200,000,000 draws for a second is the one
// the program reports when it runs in that second.
TEST(DrawStream, DrawsOfASecondGiveTheProgramsHitCount) {
  for (int attempt = 0; attempt < 10; ++attempt) {
    const std::time_t before = std::time(nullptr);
    const auto program = run_process(kProgram, {});
    if (std::time(nullptr) != before) {
      continue;  // the run straddled two seconds; its seed is unknown
    }
    ASSERT_EQ(program.exit_status, 0);
    const std::size_t line_start = program.out.find("Liczba trafien: ");
    ASSERT_NE(line_start, std::string::npos) << program.out;
    const auto reported = mcpi::testing::reported_hits(
        program.out.substr(line_start, program.out.find('\n', line_start) - line_start));
    ASSERT_TRUE(reported.has_value()) << program.out;

    std::int64_t hits = 0;
    std::int64_t draws = 0;
    std::string carry;  // a trial's bytes split across chunks
    const int status = mcpi::testing::run_process_streaming(
        kTool, {std::to_string(before), "200000000"}, [&](const char* data, std::size_t size) {
          carry.append(data, size);
          std::size_t i = 0;
          for (; i + 4 <= carry.size(); i += 4) {
            const auto byte = [&](std::size_t k) {
              return static_cast<int>(static_cast<unsigned char>(carry[i + k]));
            };
            hits += mcpi::is_hit(byte(0) | byte(1) << 8, byte(2) | byte(3) << 8) ? 1 : 0;
          }
          draws += static_cast<std::int64_t>(i / 2);
          carry.erase(0, i);
        });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(draws, 200000000);
    EXPECT_EQ(hits, *reported) << "second " << before;
    return;
  }
  FAIL() << "no run of the program fitted into one second";
}

}  // namespace
