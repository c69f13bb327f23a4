// The draw-stream tool: its draws are the program's own, in both formats.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "build_paths.h"
#include "known_answers.h"
#include "process.h"
#include "random.h"
#include "support.h"
#include "trial_loop.h"

#if !defined(_WIN32)
#include <sys/resource.h>

#include <csignal>
#endif

namespace {

using mcpi::testing::draws_of;
using mcpi::testing::lines_of;
using mcpi::testing::Output;
using mcpi::testing::run_process;

const std::string& kTool = mcpi::testing::kDrawStreamPath;
const std::string& kProgram = mcpi::testing::kProgramPath;
constexpr std::uint64_t kSeed = 1797811200;
const std::string kUsageLine = "usage: draw-stream [--packed] [--] SEED COUNT";

std::string shown(const std::vector<std::string>& args) {
  std::string text;
  for (const auto& a : args) {
    text += " '" + a + "'";
  }
  return text;
}

std::vector<std::uint16_t> little_endian_draws(const std::string& bytes) {
  std::vector<std::uint16_t> draws;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    draws.push_back(static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[i]) |
                                               static_cast<unsigned char>(bytes[i + 1]) << 8U));
  }
  return draws;
}

// The whole 15-bit draws of a packed stream, and the bits left after them.
struct Unpacked {
  std::vector<std::uint16_t> draws;
  std::uint32_t rest = 0;
};

Unpacked unpack(const std::string& bytes) {
  Unpacked unpacked;
  std::uint32_t bits = 0;
  unsigned held = 0;
  for (const char c : bytes) {
    bits = (bits << 8U) | static_cast<unsigned char>(c);
    held += 8;
    if (held >= 15) {
      held -= 15;
      unpacked.draws.push_back(static_cast<std::uint16_t>((bits >> held) & 0x7FFFU));
    }
    bits &= (1U << held) - 1U;
  }
  unpacked.rest = bits;
  return unpacked;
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

// A destination that takes no write (a full disk), or no standard output at
// all: the tool stops at the first failed write and gives the system's
// reason. A million draws fail in fwrite, ten in the final flush, ten packed
// in the padding byte's fputc or the flush; help text fails alike.
TEST(DrawStream, FailedWriteSaysWhyAndExitsWithStatusOne) {
  const std::string seed = std::to_string(kSeed);
  const std::vector<std::vector<std::string>> arg_lists = {
      {seed, "1000000"}, {"--packed", seed, "1000000"}, {seed, "10"}, {"--packed", seed, "10"},
      {seed, "inf"},     {"--packed", seed, "inf"},     {"--help"},
  };
  mcpi::testing::expect_failed_writes_say_why(kTool, "draw-stream: cannot write: ", arg_lists);
}

#if !defined(_WIN32)
// Lets the files that this process and its children write grow to `bytes`
// only, as a disk that fills up part-way, with SIGXFSZ ignored so that the
// write past the limit fails with EFBIG instead of killing the writer.
// Children inherit both; both are restored when this goes out of scope.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    if (getrlimit(RLIMIT_FSIZE, &saved_) != 0) {
      return;
    }
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    set_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    saved_handler_ = std::signal(SIGXFSZ, SIG_IGN);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  ~FileSizeLimit() {
    if (set_) {
      setrlimit(RLIMIT_FSIZE, &saved_);
      std::signal(SIGXFSZ, saved_handler_);
    }
  }
  [[nodiscard]] bool set() const { return set_; }

 private:
  rlimit saved_{};
  bool set_ = false;
  void (*saved_handler_)(int) = SIG_DFL;
};
#endif

// A disk that fills up part-way: the tool stops at the first write that
// fails, whichever it is, says why with status 1, and what it wrote is the
// stream itself up to the limit. 67721 packed draws are 126976 whole bytes
// and the padding byte; with standard output's buffer of 4 KiB, a limit of
// 60 KiB fails in fwrite, 120 KiB in the padding byte's fputc (the buffer
// full of the last batch), 124 KiB in the final flush of that byte alone.
TEST(DrawStream, DiskThatFillsUpStopsTheStreamWithStatusOne) {
#if defined(_WIN32)
  GTEST_SKIP() << "Windows has no limit on the size of a process's files";
#else
  constexpr rlim_t kKiB = 1024;
  struct Case {
    std::vector<std::string> args;
    rlim_t limit;
    int status;
    std::size_t size;
  };
  const std::vector<Case> cases = {
      {{"--packed", "1", "67721"}, 60 * kKiB, 1, 60 * kKiB},
      {{"--packed", "1", "67721"}, 120 * kKiB, 1, 120 * kKiB},
      {{"--packed", "1", "67721"}, 124 * kKiB, 1, 124 * kKiB},
      {{"--packed", "1", "67720"}, 124 * kKiB, 0, 126975},  // fits, with a byte to spare
      {{"1", "67721"}, 120 * kKiB, 1, 120 * kKiB},
  };
  for (const auto& c : cases) {
    const std::string context =
        shown(c.args) + ", limit " + std::to_string(c.limit / kKiB) + " KiB";
    mcpi::testing::ProcessResult run;
    {
      const FileSizeLimit limit(c.limit);
      ASSERT_TRUE(limit.set()) << context;
      run = run_process(kTool, c.args);
    }
    EXPECT_EQ(run.exit_status, c.status) << context;
    EXPECT_EQ(lines_of(run.err), c.status == 0
                                     ? std::vector<std::string>{}
                                     : std::vector<std::string>{"draw-stream: cannot write: " +
                                                                std::string(std::strerror(EFBIG))})
        << context;
    ASSERT_EQ(run.out.size(), c.size) << context;
    const bool packed = c.args[0] == "--packed";
    const auto draws = packed ? unpack(run.out).draws : little_endian_draws(run.out);
    EXPECT_EQ(draws, draws_of(1, draws.size())) << context;
  }
#endif
}

// COUNT inf, and the largest COUNT, write the stream until the reader goes:
// the first 16 MiB are the stream itself, and then the tool stops.
TEST(DrawStream, EndlessStreamStopsWhenTheReaderCloses) {
  constexpr std::size_t kWanted = std::size_t{16} << 20U;
  for (const char* count : {"inf", "18446744073709551615"}) {
    for (const bool packed : {false, true}) {
      std::vector<std::string> args = {std::to_string(kSeed), count};
      if (packed) {
        args.insert(args.begin(), "--packed");
      }
      std::string head;
      const int status = mcpi::testing::run_process_streaming(
          kTool, args, [&](const char* data, std::size_t size) {
            head.append(data, std::min(size, kWanted - head.size()));
            return head.size() < kWanted;
          });
      ASSERT_EQ(head.size(), kWanted) << shown(args);
      const auto draws = packed ? unpack(head).draws : little_endian_draws(head);
      EXPECT_EQ(draws, draws_of(kSeed, draws.size())) << shown(args);
#if defined(_WIN32)
      EXPECT_EQ(status, 1) << shown(args);  // its write to the closed pipe failed
#else
      EXPECT_EQ(status, -1) << shown(args);  // SIGPIPE, as for any writer to a closed pipe
#endif
    }
  }
}

TEST(DrawStream, PackedFormatHolds15BitsADrawMostSignificantFirst) {
  const auto run = run_process(kTool, {"--packed", std::to_string(kSeed), "1001"});
  EXPECT_EQ(run.exit_status, 0);
  ASSERT_EQ(run.out.size(), (1001U * 15 + 7) / 8);
  const Unpacked unpacked = unpack(run.out);
  EXPECT_EQ(unpacked.rest, 0U) << "padding bits must be zero";
  EXPECT_EQ(unpacked.draws, draws_of(kSeed, 1001));
}

// Each mistake is named, with the argument and what is wrong with it, in one
// line; nothing is written to standard output.
TEST(DrawStream, BadArgumentsAreNamedWithTheirFaultAndStatusTwo) {
  const std::string number = " is not a whole number from 0 to 18446744073709551615";
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{}, "missing SEED and COUNT"},
      {{"--packed"}, "missing SEED and COUNT"},
      {{"5"}, "missing COUNT"},
      {{"--packed", "5"}, "missing COUNT"},
      {{"5", "10", "extra"}, "extra argument 'extra'"},
      {{"five", "10"}, "SEED 'five'" + number},
      {{"-1", "10"}, "SEED '-1'" + number},
      {{"", "10"}, "SEED ''" + number},
      {{"18446744073709551616", "10"}, "SEED '18446744073709551616'" + number},  // 2^64
      {{"5", "-1"}, "COUNT '-1'" + number + ", nor inf"},
      {{"5", "10.5"}, "COUNT '10.5'" + number + ", nor inf"},
      {{"5", "10x"}, "COUNT '10x'" + number + ", nor inf"},
      {{"5", "Inf"}, "COUNT 'Inf'" + number + ", nor inf"},
      {{"5", "18446744073709551616"}, "COUNT '18446744073709551616'" + number + ", nor inf"},
      {{"--raw", "5", "10"}, "unknown option '--raw'"},
      {{"5", "10", "--bogus"}, "unknown option '--bogus'"},
      {{"-x", "5", "10"}, "unknown option '-x'"},
      // After --, what looks like an option is an operand.
      {{"--", "--packed", "10"}, "SEED '--packed'" + number},
      {{"--", "5", "-h"}, "COUNT '-h'" + number + ", nor inf"},
      {{"5", "--", "10", "--"}, "extra argument '--'"},
      {{"--"}, "missing SEED and COUNT"},
  };
  for (const auto& c : cases) {
    const auto run = run_process(kTool, c.args);
    EXPECT_EQ(run.exit_status, 2) << shown(c.args);
    EXPECT_EQ(lines_of(run.err),
              (std::vector<std::string>{"draw-stream: " + c.message + "; see draw-stream --help"}))
        << shown(c.args);
    EXPECT_EQ(run.out, "") << shown(c.args);
  }
}

// `--` ends the options wherever it stands among them, and changes nothing
// else: the stream is the one written without it.
TEST(DrawStream, DoubleDashEndsTheOptions) {
  const std::string seed = std::to_string(kSeed);
  const auto plain = run_process(kTool, {seed, "1001"});
  const auto packed = run_process(kTool, {"--packed", seed, "1001"});
  ASSERT_EQ(plain.exit_status, 0);
  ASSERT_EQ(packed.exit_status, 0);
  struct Case {
    std::vector<std::string> args;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {{"--", seed, "1001"}, plain.out},
      {{"--packed", "--", seed, "1001"}, packed.out},
      {{"--", "1", "4"}, run_process(kTool, {"1", "4"}).out},
  };
  for (const auto& c : cases) {
    const auto run = run_process(kTool, c.args);
    EXPECT_EQ(run.exit_status, 0) << shown(c.args) << ": " << run.err;
    EXPECT_EQ(run.err, "") << shown(c.args);
    EXPECT_FALSE(run.out.empty()) << shown(c.args);
    EXPECT_EQ(run.out, c.expected) << shown(c.args);
  }
}

// Help asked for is output, not an error, wherever the option stands.
TEST(DrawStream, HelpGoesToStandardOutputWithStatusZero) {
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"--help"}, {"-h"}, {"--packed", "5", "10", "-h"}, {"--help", "five"}}) {
    const auto run = run_process(kTool, args);
    EXPECT_EQ(run.exit_status, 0) << shown(args);
    EXPECT_EQ(run.err, "") << shown(args);
    const auto lines = lines_of(run.out);
    ASSERT_GT(lines.size(), 3U) << shown(args) << ": " << run.out;
    EXPECT_EQ(lines[0], kUsageLine);
    EXPECT_NE(run.out.find("or inf for no end"), std::string::npos) << run.out;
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
          return true;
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
