// process.h for WebAssembly, where a program (under Node.js or in a page)
// cannot start another. The end-to-end tests are still built, so that each
// is named in the results, and each is skipped, with the reason, before it
// starts; tools/check/check-same-report runs the WebAssembly programs
// themselves.
#include <gtest/gtest.h>

#include "process.h"

namespace mcpi::testing {
namespace {

constexpr const char* kReason =
    "a WebAssembly program cannot start another process; tools/check/check-same-report runs the "
    "WebAssembly programs under Node.js";

// Never reached while the listener below skips every test.
ProcessResult no_process() {
  ADD_FAILURE() << kReason;
  return {};
}

class SkipBeforeEachTest : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo& /*test*/) override { GTEST_SKIP() << kReason; }
};

// Every test of this binary starts a process, so the listener goes in before
// gtest_main runs them.
const bool kListening = [] {
  // NOLINTNEXTLINE(cppcoreguidelines-owning-memory): the listeners own it
  ::testing::UnitTest::GetInstance()->listeners().Append(new SkipBeforeEachTest);
  return true;
}();

}  // namespace

ProcessResult run_process(const std::string& /*path*/, const std::vector<std::string>& /*args*/,
                          Output /*output*/) {
  return no_process();
}

std::vector<ProcessResult> run_processes_together(
    const std::string& /*path*/, const std::vector<std::vector<std::string>>& arg_lists) {
  std::vector<ProcessResult> results(arg_lists.size());
  for (ProcessResult& result : results) {
    result = no_process();
  }
  return results;
}

std::string why_no_unwritable_output() { return kReason; }

int run_process_streaming(const std::string& /*path*/, const std::vector<std::string>& /*args*/,
                          const std::function<bool(const char*, std::size_t)>& /*on_output*/) {
  return no_process().exit_status;
}

}  // namespace mcpi::testing
