// Runs a program of the build as a child process, for end-to-end tests, on
// POSIX systems and on Windows.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace mcpi::testing {

struct ProcessResult {
  int exit_status = -1;  // -1 when the child did not exit normally
  std::string out;
  std::string err;
};

// Where a child's standard output goes.
enum class Output {
  kCaptured,    // a temporary file, read back into ProcessResult::out
  kUnwritable,  // a destination on which every write fails (out stays empty)
  kClosed,      // none at all, as after `>&-` in a POSIX shell (out stays empty)
};

// Why this system has no unwritable destination for Output::kUnwritable, or
// an empty string where it has one. On POSIX systems it is /dev/full, which
// Linux has and macOS and the BSDs do not; tests that need it skip there.
std::string why_no_unwritable_output();

// Runs path with args, with no standard input and with standard error
// captured.
ProcessResult run_process(const std::string& path, const std::vector<std::string>& args,
                          Output output = Output::kCaptured);

// Starts path once for each argument list, all of them before waiting for
// any, and returns their results in the same order.
std::vector<ProcessResult> run_processes_together(
    const std::string& path, const std::vector<std::vector<std::string>>& arg_lists);

// Runs path with args and hands its standard output to on_output in chunks as
// it arrives, for outputs too large to keep, until the child ends or on_output
// returns false: then the reading end of the pipe is closed, so the child's
// next write fails. Returns the exit status as above; on POSIX systems the
// child gets the default action of SIGPIPE whatever this process has.
int run_process_streaming(const std::string& path, const std::vector<std::string>& args,
                          const std::function<bool(const char*, std::size_t)>& on_output);

}  // namespace mcpi::testing
