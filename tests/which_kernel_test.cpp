// The which-kernel tool: the name it prints is the kernel the program takes,
// and a failed write or a stray argument is said, not swallowed.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "build_paths.h"
#include "cpu_features.h"
#include "kernel.h"
#include "process.h"
#include "support.h"

namespace {

using mcpi::testing::lines_of;
using mcpi::testing::Output;
using mcpi::testing::run_process;

const std::string& kTool = mcpi::testing::kWhichKernelPath;
const std::string kUsageLine = "usage: which-kernel [--list]";

// The scripts that check each CPU's kernel compare this line with the one
// they expect, so it must be the dispatcher's own choice on the same CPU.
TEST(WhichKernel, PrintsTheKernelTheProgramTakesHere) {
  const auto run = run_process(kTool, {});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(lines_of(run.out), std::vector<std::string>{std::string(mcpi::kernel::fastest().name)});
}

// The tools read this list for the kernels' labels: one line for each kernel
// of the build, in built()'s order, in the five tab-separated fields that its
// help and docs/adding-a-kernel.md document. The needs, read back through
// the names of the features, are the entry's.
TEST(WhichKernel, ListsEveryKernelOfTheBuildAsItsEntryDescribesIt) {
  const auto run = run_process(kTool, {"--list"});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.err, "");
  const auto lines = lines_of(run.out);
  const auto built = mcpi::kernel::built();
  ASSERT_EQ(lines.size(), built.size()) << run.out;
  for (std::size_t i = 0; i < built.size(); ++i) {
    const mcpi::kernel::Kernel& k = built[i];
    std::vector<std::string> fields;
    std::istringstream line(lines[i]);
    for (std::string field; std::getline(line, field, '\t');) {
      fields.push_back(field);
    }
    ASSERT_EQ(fields.size(), 5U) << lines[i];
    EXPECT_EQ(fields[0], k.name);
    EXPECT_EQ(fields[1], mcpi::kernel::runs_here(k) ? "yes" : "no") << k.name;
    mcpi::cpu::Features needs;
    if (fields[2] != "-") {
      std::istringstream names(fields[2]);
      for (std::string name; std::getline(names, name, ',');) {
        bool known = false;
        for (const mcpi::cpu::FeatureName& f : mcpi::cpu::kFeatureNames) {
          if (f.name == name) {
            needs.*f.flag = true;
            known = true;
          }
        }
        EXPECT_TRUE(known) << k.name << ": no feature named '" << name << "'";
      }
    }
    EXPECT_EQ(needs, k.needs) << k.name << ": " << fields[2];
    EXPECT_EQ(fields[3], k.instructions);
    EXPECT_EQ(fields[4], k.label);
    EXPECT_FALSE(k.label.empty() || k.instructions.empty()) << k.name;
  }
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
  const auto two = run_process(kTool, {"--list", "x"});
  EXPECT_EQ(two.exit_status, 2);
  EXPECT_EQ(two.out, "");
  EXPECT_EQ(lines_of(two.err),
            std::vector<std::string>{
                "which-kernel: one argument at most, not 2; see which-kernel --help"});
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
// reason and status 1, for the name, the list and the help alike.
TEST(WhichKernel, FailedWriteSaysWhyAndExitsWithStatusOne) {
  mcpi::testing::expect_failed_writes_say_why(
      kTool, "which-kernel: cannot write: ", {{}, {"--list"}, {"--help"}});
}

}  // namespace
