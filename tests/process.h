// Runs a program of the build as a child process, for end-to-end tests.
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

// Runs path with args, no standard input, and standard output to a temporary
// file, or to stdout_path where one is given (then out stays empty).
ProcessResult run_process(const std::string& path, const std::vector<std::string>& args,
                          const std::string& stdout_path = "");

// Runs path with args and hands its standard output to on_output in chunks as
// it arrives, for outputs too large to keep; returns the exit status as above.
int run_process_streaming(const std::string& path, const std::vector<std::string>& args,
                          const std::function<void(const char*, std::size_t)>& on_output);

}  // namespace mcpi::testing
