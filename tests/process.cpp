#include "process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>

extern char** environ;  // NOLINT(readability-redundant-declaration): POSIX leaves it undeclared

namespace mcpi::testing {
namespace {

std::string temp_path() {
  std::string path = ::testing::TempDir() + "mcpi-XXXXXX";
  const int fd = mkstemp(path.data());
  if (fd < 0) {
    throw std::runtime_error("mkstemp failed");
  }
  close(fd);
  return path;
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Starts path with args and the file actions set up by `redirect`; returns
// its exit status, or -1 when it did not exit normally.
int spawn_and_wait(const std::string& path, const std::vector<std::string>& args,
                   const std::function<void(posix_spawn_file_actions_t*)>& redirect,
                   const std::function<void()>& while_running = {}) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  redirect(&actions);

  std::vector<std::string> argv_strings = {path};
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  argv.reserve(argv_strings.size() + 1);
  for (std::string& a : argv_strings) {
    argv.push_back(a.data());
  }
  argv.push_back(nullptr);

  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    throw std::runtime_error("cannot start " + path);
  }
  if (while_running) {
    while_running();
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

ProcessResult run_process(const std::string& path, const std::vector<std::string>& args,
                          const std::string& stdout_path) {
  const std::string out_path = stdout_path.empty() ? temp_path() : stdout_path;
  const std::string err_path = temp_path();
  ProcessResult result;
  result.exit_status = spawn_and_wait(path, args, [&](posix_spawn_file_actions_t* actions) {
    posix_spawn_file_actions_addopen(actions, STDOUT_FILENO, out_path.c_str(), O_WRONLY | O_TRUNC,
                                     0);
    posix_spawn_file_actions_addopen(actions, STDERR_FILENO, err_path.c_str(), O_WRONLY | O_TRUNC,
                                     0);
  });
  if (stdout_path.empty()) {
    result.out = slurp(out_path);
    std::remove(out_path.c_str());
  }
  result.err = slurp(err_path);
  std::remove(err_path.c_str());
  return result;
}

int run_process_streaming(const std::string& path, const std::vector<std::string>& args,
                          const std::function<void(const char*, std::size_t)>& on_output) {
  std::array<int, 2> pipe_fds{};
  if (pipe(pipe_fds.data()) != 0) {
    throw std::runtime_error("pipe failed");
  }
  const int read_end = pipe_fds[0];
  const int write_end = pipe_fds[1];
  const int status = spawn_and_wait(
      path, args,
      [&](posix_spawn_file_actions_t* actions) {
        posix_spawn_file_actions_adddup2(actions, write_end, STDOUT_FILENO);
        posix_spawn_file_actions_addclose(actions, read_end);
        posix_spawn_file_actions_addclose(actions, write_end);
      },
      [&] {
        close(write_end);
        std::array<char, 1 << 16> buffer{};
        for (ssize_t n = 0; (n = read(read_end, buffer.data(), buffer.size())) > 0;) {
          on_output(buffer.data(), static_cast<std::size_t>(n));
        }
        close(read_end);
      });
  return status;
}

}  // namespace mcpi::testing
