// The choice among the kernels of the build.
#include "kernel.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

namespace kernel = mcpi::kernel;

// The program takes the fastest kernel this CPU runs, the last of built()
// that runs here; a dispatch that settles for the portable one fails here
// on every CPU with an accelerated kernel.
TEST(KernelChoice, FastestIsTheLastBuiltKernelThatRunsHere) {
  const kernel::Kernel* expected = nullptr;
  for (const kernel::Kernel& k : kernel::built()) {
    if (k.runs_here()) {
      expected = &k;
    }
  }
  ASSERT_NE(expected, nullptr) << "no kernel of the build runs here";
  const kernel::Kernel& chosen = kernel::fastest();
  EXPECT_EQ(&chosen, expected) << "took " << chosen.name << ", not " << expected->name;
  EXPECT_EQ(&kernel::fastest(), &chosen) << "the choice changed between calls";
}

// Every CPU needs a kernel it runs, and which-kernel names them: the
// portable one is in every build and runs anywhere, and no two share a name.
TEST(KernelChoice, PortableIsBuiltAndNamesAreDistinct) {
  std::set<std::string> names;
  const kernel::Kernel* portable = nullptr;
  for (const kernel::Kernel& k : kernel::built()) {
    EXPECT_TRUE(names.insert(k.name).second) << "two kernels named " << k.name;
    portable = std::string(k.name) == "portable" ? &k : portable;
  }
  ASSERT_NE(portable, nullptr);
  EXPECT_TRUE(portable->runs_here());
  EXPECT_EQ(portable->draws, &kernel::draws_portable);
  EXPECT_EQ(portable->trials, &kernel::trials_portable);
}

}  // namespace
