// which-kernel: prints the name of the kernel that the program takes on this
// CPU, so that scripts can check the choice on each CPU (or emulated CPU
// model) they run it on.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "kernel.h"

namespace {

constexpr int kUsageStatus = 2;

constexpr const char* kHelp =
    "usage: which-kernel\n"
    "Prints the name of the kernel that monte-carlo-pi takes on this CPU (under\n"
    "an emulator, on the emulated one), such as vaes, aes-ni or bitsliced.\n"
    "\n"
    "  -h, --help show this help\n"
    "\n"
    "Exit status: 0 when the name was written, 1 when the write failed,\n"
    "2 for an argument, as it takes none.\n";

// Writes `text` and flushes it; says why and gives 1 when that fails. The
// errno is read at once, before any other call can change it.
int write_out(const char* text) {
  errno = 0;
  if (std::fputs(text, stdout) == EOF || std::fflush(stdout) != 0) {
    const int error = errno;
    if (error != 0) {
      std::fprintf(stderr, "which-kernel: cannot write: %s\n", std::strerror(error));
    } else {
      std::fputs("which-kernel: cannot write\n", stderr);
    }
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    const std::string_view arg = argv[1];
    if (arg == "--help" || arg == "-h") {
      return write_out(kHelp);
    }
    std::fprintf(stderr, "which-kernel: unknown argument '%s'; see which-kernel --help\n", argv[1]);
    return kUsageStatus;
  }
  return write_out((std::string(mcpi::kernel::fastest().name) + "\n").c_str());
}
