// which-kernel: prints the name of the kernel that the program takes on this
// CPU, so that scripts can check the choice on each CPU (or emulated CPU
// model) they run it on; with --list, every kernel of the build as its entry
// describes it, so that the tools take the kernels' labels from the build.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "cpu_features.h"
#include "kernel.h"

namespace {

constexpr int kUsageStatus = 2;

constexpr const char* kHelp =
    "usage: which-kernel [--list]\n"
    "Prints the name of the kernel that monte-carlo-pi takes on this CPU (under\n"
    "an emulator, on the emulated one), such as vaes, aes-ni or bitsliced.\n"
    "\n"
    "  --list     print every kernel of this build instead, one line for each,\n"
    "             slowest first, in five fields separated by tabs:\n"
    "               NAME RUNS NEEDS INSTRUCTIONS LABEL\n"
    "             NAME as without --list; RUNS is yes where this CPU (and its\n"
    "             OS) runs the kernel, else no; NEEDS the CPU features it needs\n"
    "             by their names in src/cpu_features.h, joined by commas, or -\n"
    "             where it needs none; INSTRUCTIONS and LABEL the words the docs\n"
    "             and tables use, such as \"AVX-512 VAES\" and \"512-bit VAES\n"
    "             kernel\". New fields, if any, come after LABEL.\n"
    "  -h, --help show this help\n"
    "\n"
    "Exit status: 0 when the lines were written, 1 when the write failed,\n"
    "2 for an argument it does not take.\n";

// Writes `text` and flushes it; says why and gives 1 when that fails. The
// errno is read at once, before any other call can change it.
int write_out(const std::string& text) {
  errno = 0;
  if (std::fputs(text.c_str(), stdout) == EOF || std::fflush(stdout) != 0) {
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

// The line of one kernel in --list's format. Built by appending alone: GCC
// 12 warns wrongly (-Wrestrict) of a literal added to a temporary string.
std::string list_line(const mcpi::kernel::Kernel& k) {
  std::string needs;
  for (const mcpi::cpu::FeatureName& f : mcpi::cpu::kFeatureNames) {
    if (k.needs.*f.flag) {
      if (!needs.empty()) {
        needs += ',';
      }
      needs += f.name;
    }
  }
  std::string line(k.name);
  line += mcpi::kernel::runs_here(k) ? "\tyes\t" : "\tno\t";
  line += needs.empty() ? "-" : needs;
  line += '\t';
  line += k.instructions;
  line += '\t';
  line += k.label;
  line += '\n';
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2) {
    std::fprintf(stderr, "which-kernel: one argument at most, not %d; see which-kernel --help\n",
                 argc - 1);
    return kUsageStatus;
  }
  if (argc == 2) {
    const std::string_view arg = argv[1];
    if (arg == "--help" || arg == "-h") {
      return write_out(kHelp);
    }
    if (arg == "--list") {
      std::string lines;
      for (const mcpi::kernel::Kernel& k : mcpi::kernel::built()) {
        lines += list_line(k);
      }
      return write_out(lines);
    }
    std::fprintf(stderr, "which-kernel: unknown argument '%s'; see which-kernel --help\n", argv[1]);
    return kUsageStatus;
  }
  return write_out(std::string(mcpi::kernel::fastest().name) + "\n");
}
