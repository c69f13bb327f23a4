// The which-kernel tool: the name it prints is the kernel the program takes,
// and a failed write or a stray argument is said, not swallowed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "build_paths.h"
#include "kernel.h"
#include "process.h"
#include "support.h"

namespace {

using mcpi::testing::lines_of;
using mcpi::testing::Output;
using mcpi::testing::run_process;

const std::string& kTool = mcpi::testing::kWhichKernelPath;
const std::string kUsageLine = "usage: which-kernel";

// The scripts that check each CPU's kernel compare this line with the one
// they expect, so it must be the dispatcher's own choice on the same CPU.
TEST(WhichKernel, PrintsTheKernelTheProgramTakesHere) {
  const auto run = run_process(kTool, {});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(lines_of(run.out), std::vector<std::string>{std::string(mcpi::kernel::fastest().name)});
}

TEST(WhichKernel, HelpGoesToStandardOutputAndAnArgumentIsRefused) {
  for (const char* help : {"--help", "-h"}) {
    const auto run = run_process(kTool, {help});
    EXPECT_EQ(run.exit_status, 0) << help;
    EXPECT_EQ(run.err, "") << help;
    const auto lines = lines_of(run.out);
    ASSERT_GT(lines.size(), 2U) << help << ": " << run.out;
    EXPECT_EQ(lines[0], kUsageLine);
  }
  for (const char* arg : {"--all", "x", ""}) {
    const auto run = run_process(kTool, {arg});
    EXPECT_EQ(run.exit_status, 2) << "'" << arg << "'";
    EXPECT_EQ(run.out, "") << "'" << arg << "'";
    EXPECT_EQ(lines_of(run.err),
              (std::vector<std::string>{"which-kernel: unknown argument '" + std::string(arg) +
                                        "'; see which-kernel --help"}));
  }
}

// A full disk, or no standard output at all: one line with the system's
// reason and status 1, for the name and the help alike.
TEST(WhichKernel, FailedWriteSaysWhyAndExitsWithStatusOne) {
  mcpi::testing::expect_failed_writes_say_why(kTool,
                                              "which-kernel: cannot write: ", {{}, {"--help"}});
}

}  // namespace
