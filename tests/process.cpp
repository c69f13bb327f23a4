#include "process.h"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "build_paths.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

extern char** environ;  // NOLINT(readability-redundant-declaration): POSIX leaves it undeclared
#endif

namespace mcpi::testing {
namespace {

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

#if defined(_WIN32)

// A handle that the child inherits; closed when this goes out of scope.
struct Handle {
  HANDLE h = INVALID_HANDLE_VALUE;
  Handle() = default;
  explicit Handle(HANDLE handle) : h(handle) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  Handle(Handle&& other) noexcept : h(other.h) { other.h = INVALID_HANDLE_VALUE; }
  Handle& operator=(Handle&& other) noexcept {
    std::swap(h, other.h);
    return *this;
  }
  ~Handle() {
    if (h != INVALID_HANDLE_VALUE && h != nullptr) {
      CloseHandle(h);
    }
  }
};

std::string temp_path() {
  std::array<char, MAX_PATH + 1> dir{};
  std::array<char, MAX_PATH + 1> path{};
  if (GetTempPathA(static_cast<DWORD>(dir.size()), dir.data()) == 0 ||
      GetTempFileNameA(dir.data(), "mcp", 0, path.data()) == 0) {
    throw std::runtime_error("no temporary file");
  }
  return path.data();
}

Handle open_inheritable(const std::string& path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  const HANDLE h = CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                               disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    throw std::runtime_error("cannot open " + path);
  }
  return Handle(h);
}

// Appends one argument, quoted so that the C runtime's command-line parser
// reads it back as it was: backslashes are literal except before a quote.
void append_quoted(std::string& line, const std::string& arg) {
  if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) {
    line += arg;
    return;
  }
  line += '"';
  std::size_t backslashes = 0;
  for (const char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    line.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    line += c;
  }
  line.append(2 * backslashes, '\\');
  line += '"';
}

struct Child {
  HANDLE process = nullptr;
  std::string out_path;
  std::string err_path;
};

// Starts path with args and the given standard output and error; the handles
// are the child's once it has started.
HANDLE start(const std::string& path, const std::vector<std::string>& args, Handle out,
             Handle err) {
  std::string line;
  append_quoted(line, path);
  for (const std::string& a : args) {
    line += ' ';
    append_quoted(line, a);
  }
  const Handle in = open_inheritable("NUL", GENERIC_READ, OPEN_EXISTING);
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in.h;
  startup.hStdOutput = out.h;
  startup.hStdError = err.h;
  PROCESS_INFORMATION info{};
  if (CreateProcessA(path.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                     &startup, &info) == 0) {
    throw std::runtime_error("cannot start " + path);
  }
  CloseHandle(info.hThread);
  return info.hProcess;
}

int wait_for(HANDLE process) {
  WaitForSingleObject(process, INFINITE);
  DWORD code = 0;
  const BOOL got = GetExitCodeProcess(process, &code);
  CloseHandle(process);
  return got != 0 ? static_cast<int>(code) : -1;
}

Child start_child(const std::string& path, const std::vector<std::string>& args, Output output) {
  Child child{nullptr, temp_path(), temp_path()};
  Handle out;  // kClosed: no handle at all
  if (output == Output::kCaptured) {
    out = open_inheritable(child.out_path, GENERIC_WRITE, CREATE_ALWAYS);
  } else if (output == Output::kUnwritable) {
    // A file opened for reading only takes no write: WriteFile fails.
    out = open_inheritable(child.out_path, GENERIC_READ, OPEN_EXISTING);
  }
  child.process = start(path, args, std::move(out),
                        open_inheritable(child.err_path, GENERIC_WRITE, CREATE_ALWAYS));
  return child;
}

int run_streaming(const std::string& path, const std::vector<std::string>& args,
                  const std::function<bool(const char*, std::size_t)>& on_output) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  if (CreatePipe(&read_end, &write_end, &inherit, 1 << 16) == 0) {
    throw std::runtime_error("no pipe");
  }
  const std::string err_path = temp_path();
  HANDLE process = nullptr;
  {
    // Closed before the wait, or a child that still writes would never end.
    const Handle reader(read_end);
    SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
    process = start(path, args, Handle(write_end),
                    open_inheritable(err_path, GENERIC_WRITE, CREATE_ALWAYS));
    std::array<char, 1 << 16> buffer{};
    DWORD n = 0;
    while (ReadFile(read_end, buffer.data(), static_cast<DWORD>(buffer.size()), &n, nullptr) != 0 &&
           n > 0 && on_output(buffer.data(), n)) {
    }
  }
  const int status = wait_for(process);
  std::remove(err_path.c_str());
  return status;
}

#else

constexpr const char* kFullDevice = "/dev/full";

std::string temp_path() {
  std::string path = ::testing::TempDir() + "mcpi-XXXXXX";
  const int fd = mkstemp(path.data());
  if (fd < 0) {
    throw std::runtime_error("mkstemp failed");
  }
  close(fd);
  return path;
}

struct Child {
  pid_t process = 0;
  std::string out_path;
  std::string err_path;
};

// Starts path (through the launcher, where the build has one) with args and
// the file actions set up by `redirect`.
pid_t start(const std::string& path, const std::vector<std::string>& args,
            const std::function<void(posix_spawn_file_actions_t*)>& redirect) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  redirect(&actions);

  std::vector<std::string> argv_strings = kLauncher;
  argv_strings.push_back(path);
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  argv.reserve(argv_strings.size() + 1);
  for (std::string& a : argv_strings) {
    argv.push_back(a.data());
  }
  argv.push_back(nullptr);

  // An ignored SIGPIPE would be inherited: how the child ends at a closed
  // pipe would then depend on how this process was started.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t default_signals;
  sigemptyset(&default_signals);
  sigaddset(&default_signals, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &default_signals);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    throw std::runtime_error("cannot start " + argv_strings[0]);
  }
  return pid;
}

int wait_for(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

Child start_child(const std::string& path, const std::vector<std::string>& args, Output output) {
  if (output == Output::kUnwritable) {
    if (const std::string why = why_no_unwritable_output(); !why.empty()) {
      throw std::runtime_error(why);
    }
  }
  Child child{0, temp_path(), temp_path()};
  child.process = start(path, args, [&](posix_spawn_file_actions_t* actions) {
    posix_spawn_file_actions_addopen(actions, STDERR_FILENO, child.err_path.c_str(),
                                     O_WRONLY | O_TRUNC, 0);
    // Standard output comes last, so that no open above takes the closed
    // descriptor.
    switch (output) {
      case Output::kCaptured:
        posix_spawn_file_actions_addopen(actions, STDOUT_FILENO, child.out_path.c_str(),
                                         O_WRONLY | O_TRUNC, 0);
        break;
      case Output::kUnwritable:
        // /dev/full takes no write: each fails with ENOSPC, as on a full disk.
        posix_spawn_file_actions_addopen(actions, STDOUT_FILENO, kFullDevice, O_WRONLY, 0);
        break;
      case Output::kClosed:
        posix_spawn_file_actions_addclose(actions, STDOUT_FILENO);
        break;
    }
  });
  return child;
}

int run_streaming(const std::string& path, const std::vector<std::string>& args,
                  const std::function<bool(const char*, std::size_t)>& on_output) {
  std::array<int, 2> pipe_fds{};
  if (pipe(pipe_fds.data()) != 0) {
    throw std::runtime_error("pipe failed");
  }
  const int read_end = pipe_fds[0];
  const int write_end = pipe_fds[1];
  const pid_t pid = start(path, args, [&](posix_spawn_file_actions_t* actions) {
    posix_spawn_file_actions_adddup2(actions, write_end, STDOUT_FILENO);
    posix_spawn_file_actions_addclose(actions, read_end);
    posix_spawn_file_actions_addclose(actions, write_end);
  });
  close(write_end);
  std::array<char, 1 << 16> buffer{};
  for (ssize_t n = 0; (n = read(read_end, buffer.data(), buffer.size())) > 0;) {
    if (!on_output(buffer.data(), static_cast<std::size_t>(n))) {
      break;
    }
  }
  close(read_end);  // before the wait, or a child that still writes would never end
  return wait_for(pid);
}

#endif

ProcessResult finish(const Child& child) {
  ProcessResult result;
  result.exit_status = wait_for(child.process);
  result.out = slurp(child.out_path);
  result.err = slurp(child.err_path);
  std::remove(child.out_path.c_str());
  std::remove(child.err_path.c_str());
  return result;
}

}  // namespace

std::string why_no_unwritable_output() {
#if defined(_WIN32)
  return "";
#else
  if (access(kFullDevice, W_OK) != 0) {
    return std::string("no writable ") + kFullDevice + " on this system (" + std::strerror(errno) +
           "): nothing here fails every write as a full disk does";
  }
  return "";
#endif
}

ProcessResult run_process(const std::string& path, const std::vector<std::string>& args,
                          Output output) {
  return finish(start_child(path, args, output));
}

std::vector<ProcessResult> run_processes_together(
    const std::string& path, const std::vector<std::vector<std::string>>& arg_lists) {
  std::vector<Child> children;
  children.reserve(arg_lists.size());
  for (const auto& args : arg_lists) {
    children.push_back(start_child(path, args, Output::kCaptured));
  }
  std::vector<ProcessResult> results;
  results.reserve(children.size());
  for (const Child& child : children) {
    results.push_back(finish(child));
  }
  return results;
}

int run_process_streaming(const std::string& path, const std::vector<std::string>& args,
                          const std::function<bool(const char*, std::size_t)>& on_output) {
  return run_streaming(path, args, on_output);
}

}  // namespace mcpi::testing
