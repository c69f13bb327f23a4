// The draw-stream tool: its draws are the program's own, in both formats.
#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "build_paths.h"
#include "known_answers.h"
#include "process.h"
#include "random.h"
#include "support.h"
#include "trial_loop.h"

namespace {

using mcpi::testing::draws_of;
using mcpi::testing::run_process;

const std::string& kTool = mcpi::testing::kDrawStreamPath;
const std::string& kProgram = mcpi::testing::kProgramPath;
constexpr std::uint64_t kSeed = 1797811200;

std::vector<std::uint16_t> little_endian_draws(const std::string& bytes) {
  std::vector<std::uint16_t> draws;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    draws.push_back(static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[i]) |
                                               static_cast<unsigned char>(bytes[i + 1]) << 8U));
  }
  return draws;
}

// Byte for byte: a stream written in text mode (as Windows would, unless told
// otherwise) gains a byte for each 0x0A, about eight in this output.
TEST(DrawStream, WritesTheDrawsAsLittleEndian16BitIntegers) {
  const auto run = run_process(kTool, {std::to_string(kSeed), "1001"});
  EXPECT_EQ(run.exit_status, 0);
  ASSERT_EQ(run.out.size(), 2002U);
  EXPECT_EQ(little_endian_draws(run.out), draws_of(kSeed, 1001));
}

TEST(DrawStream, WritesTheKnownAnswers) {
  for (const auto& known : mcpi::testing::kKnownBlocks) {
    if (known.block > 0x10001) {
      continue;  // beyond the reach of a test that draws from the start
    }
    const auto run =
        run_process(kTool, {std::to_string(known.seed), std::to_string(8 * (known.block + 1))});
    EXPECT_EQ(run.exit_status, 0);
    ASSERT_EQ(run.out.size(), 16 * (known.block + 1));
    const auto last = little_endian_draws(run.out.substr(run.out.size() - 16));
    const auto expected = mcpi::testing::draws_of_ciphertext(known.ciphertext);
    EXPECT_TRUE(std::equal(last.begin(), last.end(), expected.begin()))
        << "seed " << known.seed << ", block " << known.block;
  }
}

// Many buffers' worth of draws to a destination that takes no write: the
// tool stops at the first failed write and says so by its exit status.
TEST(DrawStream, FailedWriteExitsWithStatusOne) {
  for (const char* format : {"", "--packed"}) {
    std::vector<std::string> args = {std::to_string(kSeed), "1000000"};
    if (*format != 0) {
      args.insert(args.begin(), format);
    }
    const auto run = run_process(kTool, args, mcpi::testing::Output::kUnwritable);
    EXPECT_EQ(run.exit_status, 1) << format;
  }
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
// the program reports when it runs in that second. The program reads the
// clock right after it starts, in the second it started in or (when that
// second ends just then) the next; so those two are tried.
TEST(DrawStream, DrawsOfASecondGiveTheProgramsHitCount) {
  const auto hits_of_second = [](std::time_t second) {
    std::int64_t hits = 0;
    std::int64_t draws = 0;
    std::string carry;  // a trial's bytes split across chunks
    const int status = mcpi::testing::run_process_streaming(
        kTool, {std::to_string(second), "200000000"}, [&](const char* data, std::size_t size) {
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
    return hits;
  };

  const std::time_t started = std::time(nullptr);
  const auto program = run_process(kProgram, {});
  ASSERT_EQ(program.exit_status, 0);
  const std::size_t line_start = program.out.find("Liczba trafien: ");
  ASSERT_NE(line_start, std::string::npos) << program.out;
  const auto reported = mcpi::testing::reported_hits(
      program.out.substr(line_start, program.out.find_first_of("\r\n", line_start) - line_start));
  ASSERT_TRUE(reported.has_value()) << program.out;

  const std::int64_t first = hits_of_second(started);
  if (first != *reported) {
    EXPECT_EQ(hits_of_second(started + 1), *reported)
        << "neither second " << started << " (" << first << " hits) nor the next";
  }
}

}  // namespace
