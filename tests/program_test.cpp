// The built program end to end: its report, exit status and seeding.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "build_paths.h"
#include "process.h"
#include "report.h"
#include "support.h"

namespace {

using mcpi::testing::kProgramPath;
using mcpi::testing::lines_of;
using mcpi::testing::ProcessResult;
using mcpi::testing::run_process;

// Text as the program writes it to a file: on Windows the C runtime's text
// mode turns each line feed into CR LF.
std::string as_written(const std::string& text) {
#if defined(_WIN32)
  std::string written;
  for (const char c : text) {
    written += c == '\n' ? "\r\n" : std::string(1, c);
  }
  return written;
#else
  return text;
#endif
}

// Waits for the calendar clock to enter a new second, so that what starts
// next has a whole second before the clock moves on.
void wait_for_next_second() {
  const std::time_t now = std::time(nullptr);
  while (std::time(nullptr) == now) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

TEST(Program, WritesTheEightLineReportAndExitsWithZero) {
  const ProcessResult run = run_process(kProgramPath, {});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.err, "");
  ASSERT_FALSE(run.out.empty());
  ASSERT_EQ(run.out.back(), '\n');
  const auto lines = lines_of(run.out);
  ASSERT_EQ(lines.size(), 8U) << run.out;
  EXPECT_EQ(lines[0], "Uruchamiam obliczenia...");
  EXPECT_EQ(lines[1], "Liczba prob: 100000000");
  EXPECT_EQ(lines[2], "Obliczenia zakonczone.");

  // The result lines are those of the reported hit count, which lies within
  // 8 standard deviations of its mean.
  const auto reported = mcpi::testing::reported_hits(lines[3]);
  ASSERT_TRUE(reported.has_value()) << lines[3];
  const int h = *reported;
  EXPECT_NEAR(h, 78538065, 8 * 4106);
  std::ostringstream results;
  mcpi::write_result_report(results, h);
  EXPECT_EQ(
      run.out,
      as_written("Uruchamiam obliczenia...\nLiczba prob: 100000000\nObliczenia zakonczone.\n" +
                 results.str()));
}

// Runs started together at the beginning of a second all read the clock in
// that second, unless they start very slowly (under an emulator, say): then
// a difference may come from the clock, and the runs are tried again. A
// difference that comes from the arguments shows in every attempt.
TEST(Program, RunsInTheSameSecondAreIdenticalWhateverTheArguments) {
  const std::vector<std::vector<std::string>> args = {{}, {}, {"--help"}, {"-v", "extra", ""}};
  for (int attempt = 1;; ++attempt) {
    wait_for_next_second();
    const std::time_t started = std::time(nullptr);
    const auto runs = mcpi::testing::run_processes_together(kProgramPath, args);
    const bool within_one_second = std::time(nullptr) == started;
    ASSERT_EQ(runs.size(), args.size());
    bool identical = true;
    for (const ProcessResult& run : runs) {
      EXPECT_EQ(run.exit_status, 0);
      identical = identical && run.out == runs[0].out;
    }
    if (identical || within_one_second || attempt == 3) {
      for (std::size_t i = 1; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i].out, runs[0].out) << "run " << i << ", attempt " << attempt;
      }
      EXPECT_EQ(lines_of(runs[0].out).size(), 8U) << runs[0].out;
      return;
    }
  }
}

TEST(Program, RunsInDifferentSecondsDrawDifferentSamples) {
  // Three runs in three seconds; two hit counts of different seeds coincide
  // by chance about once in 14,000 pairs, all three far more rarely.
  std::vector<std::string> hit_lines;
  for (int i = 0; i < 3; ++i) {
    wait_for_next_second();
    const ProcessResult run = run_process(kProgramPath, {});
    ASSERT_EQ(run.exit_status, 0);
    hit_lines.push_back(lines_of(run.out).at(3));
  }
  EXPECT_FALSE(hit_lines[0] == hit_lines[1] && hit_lines[1] == hit_lines[2]) << hit_lines[0];
}

// One line that gives the system's reason: on POSIX systems the harness's
// unwritable destination is /dev/full, whose writes fail with ENOSPC.
TEST(Program, ReportThatCannotBeWrittenFailsWithTheReason) {
  if (const std::string why = mcpi::testing::why_no_unwritable_output(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  const ProcessResult run = run_process(kProgramPath, {}, mcpi::testing::Output::kUnwritable);
  EXPECT_EQ(run.exit_status, 1);
  const auto err_lines = lines_of(run.err);
  ASSERT_EQ(err_lines.size(), 1U) << run.err;
  const std::string prefix = "monte-carlo-pi: nie udalo sie zapisac raportu: ";
  ASSERT_EQ(err_lines[0].rfind(prefix, 0), 0U) << run.err;
  const std::string reason = err_lines[0].substr(prefix.size());
#if defined(_WIN32)
  EXPECT_NE(reason, "") << run.err;
#else
  EXPECT_EQ(reason, std::strerror(ENOSPC)) << run.err;
#endif
}

}  // namespace
