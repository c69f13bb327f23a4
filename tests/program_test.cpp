// The built program end to end: its report, exit status and seeding.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "process.h"
#include "report.h"
#include "support.h"

namespace {

using mcpi::testing::ProcessResult;
using mcpi::testing::run_process;

const std::string kProgram = MCPI_PROGRAM_PATH;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

// Runs the program with each argument list in turn, all within one second of
// the calendar clock, so that all of them are seeded alike.
std::vector<ProcessResult> run_within_one_second(
    const std::vector<std::vector<std::string>>& args) {
  for (int attempt = 0; attempt < 10; ++attempt) {
    const std::time_t start = std::time(nullptr);
    std::vector<ProcessResult> results;
    results.reserve(args.size());
    for (const auto& a : args) {
      results.push_back(run_process(kProgram, a));
    }
    if (std::time(nullptr) == start) {
      return results;
    }
  }
  ADD_FAILURE() << "no attempt of the runs fitted into one second";
  return {};
}

TEST(Program, WritesTheEightLineReportAndExitsWithZero) {
  const ProcessResult run = run_process(kProgram, {});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.err, "");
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
  std::ostringstream expected;
  mcpi::write_result_report(expected, h);
  EXPECT_EQ(run.out.substr(run.out.find("Liczba trafien")), expected.str());
}

TEST(Program, RunsInTheSameSecondAreIdenticalWhateverTheArguments) {
  const auto runs = run_within_one_second({{}, {}, {"--help"}, {"-v", "extra", ""}});
  ASSERT_EQ(runs.size(), 4U);
  for (const ProcessResult& run : runs) {
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.out, runs[0].out);
  }
}

TEST(Program, RunsInDifferentSecondsDrawDifferentSamples) {
  // Three runs in three seconds; two hit counts of different seeds coincide
  // by chance about once in 14,000 pairs, all three far more rarely.
  std::vector<std::string> hit_lines;
  for (int i = 0; i < 3; ++i) {
    const ProcessResult run = run_process(kProgram, {});
    const std::time_t seeded_by = std::time(nullptr);  // the run's second or a later one
    ASSERT_EQ(run.exit_status, 0);
    hit_lines.push_back(lines_of(run.out).at(3));
    while (std::time(nullptr) <= seeded_by) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  EXPECT_FALSE(hit_lines[0] == hit_lines[1] && hit_lines[1] == hit_lines[2]) << hit_lines[0];
}

TEST(Program, ReportThatCannotBeWrittenFailsWithAMessage) {
  const ProcessResult run = run_process(kProgram, {}, "/dev/full");
  EXPECT_EQ(run.exit_status, 1);
  const auto err_lines = lines_of(run.err);
  ASSERT_EQ(err_lines.size(), 1U) << run.err;
  EXPECT_NE(err_lines[0].find("raport"), std::string::npos) << run.err;
}

}  // namespace
