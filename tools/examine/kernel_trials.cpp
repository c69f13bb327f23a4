// kernel-trials: calls one kernel's trials once, over the first BLOCKS
// counter blocks of a fixed key, between two empty marker functions, and
// prints the hits. tools/measure/kernel-counts runs it under a tracer and
// counts the instructions executed between the markers; the difference
// between two block counts leaves out what one call costs whatever its
// length.
//
//   kernel-trials KERNEL BLOCKS
//   kernel-trials --list        the kernels of this build, one a line
//   kernel-trials --list-here   those of them that this CPU runs
//   kernel-trials --help
//
// KERNEL is a name that --list prints; the kernel is called whether or not
// this CPU runs it, so that an emulator can stand in for the CPU.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "kernel.h"
#include "random.h"

// The tracer finds these two by name. Each stores to a volatile, which keeps
// its call in place, and a different value, which keeps identical-code
// folding from making the two one function.
namespace {
volatile int marker_seen = 0;
}  // namespace
extern "C" [[gnu::noinline]] void kernel_trials_begin() { marker_seen = 1; }
extern "C" [[gnu::noinline]] void kernel_trials_end() { marker_seen = 2; }

namespace {

constexpr std::uint64_t kSeed = 1766361600;

constexpr const char* kHelp =
    "usage: kernel-trials KERNEL BLOCKS\n"
    "       kernel-trials --list | --list-here\n"
    "Calls the trials of KERNEL once, over the first BLOCKS counter blocks of a\n"
    "fixed key, between the functions kernel_trials_begin and kernel_trials_end,\n"
    "and prints the hits; the kernel runs whether or not this CPU has what it\n"
    "needs, so that an emulator can stand in for the CPU. --list prints the\n"
    "kernels of this build, one a line; --list-here those that this CPU (or\n"
    "the emulator's) runs.\n"
    "\n"
    "Exit status: 0 when the hits were written, 1 when the write failed,\n"
    "2 for a mistake in the arguments.\n";

int usage(const char* what) {
  std::fprintf(stderr, "kernel-trials: %s; see kernel-trials --help\n", what);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
    return std::fputs(kHelp, stdout) != EOF && std::fflush(stdout) == 0 ? 0 : 1;
  }
  if (argc == 2 &&
      (std::string_view(argv[1]) == "--list" || std::string_view(argv[1]) == "--list-here")) {
    const bool here = std::string_view(argv[1]) == "--list-here";
    for (const mcpi::kernel::Kernel& k : mcpi::kernel::built()) {
      if (here && !mcpi::kernel::runs_here(k)) {
        continue;
      }
      if (std::printf("%.*s\n", static_cast<int>(k.name.size()), k.name.data()) < 0) {
        return 1;
      }
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  if (argc != 3) {
    return usage("two arguments expected");
  }
  const std::string_view name = argv[1];
  const std::string_view count = argv[2];
  std::size_t blocks = 0;
  const auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), blocks);
  if (count.empty() || error != std::errc() || end != count.data() + count.size() ||
      blocks > mcpi::kernel::kMaxTrialBlocks) {
    return usage("BLOCKS is a whole number of blocks whose hits fit in int32_t");
  }
  const mcpi::kernel::Kernel* kernel = nullptr;
  for (const mcpi::kernel::Kernel& k : mcpi::kernel::built()) {
    if (name == k.name) {
      kernel = &k;
    }
  }
  if (kernel == nullptr) {
    return usage("no such kernel in this build");
  }
  const auto keys = mcpi::keys_for_seed(kSeed);
  kernel_trials_begin();
  const std::int32_t hits = kernel->trials(keys, 0, blocks);
  kernel_trials_end();
  return std::printf("%ld\n", static_cast<long>(hits)) > 0 && std::fflush(stdout) == 0 ? 0 : 1;
}
