// Each kernel's runs_here() against witnesses that share none of its code:
// a child process that executes the kernel's instructions, which a CPU
// without them refuses (SIGILL; on Windows an illegal-instruction
// exception), and natively the features Linux lists in /proc/cpuinfo. A
// wrong CPU check would otherwise only skip its kernel's tests, or crash
// the program on CPUs that lack what it says they have.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "kernel.h"

#if !defined(_WIN32)
#include <sys/resource.h>
#include <sys/wait.h>
#endif

namespace {

namespace kernel = mcpi::kernel;

// One instruction of each extension a kernel needs, written out so that the
// assembler takes it whatever the compiler targets.
#if defined(__x86_64__) || defined(_M_X64)
void execute_avx() { __asm__ volatile("vpxor %%xmm0, %%xmm0, %%xmm0" ::: "xmm0"); }
void execute_aes_ni() { __asm__ volatile("aesenc %%xmm0, %%xmm0" ::: "xmm0"); }
void execute_vaes() {
  __asm__ volatile(
      "aesenc %%xmm0, %%xmm0\n\t"
      "vaesenc %%ymm0, %%ymm0, %%ymm0\n\t"  // VAES
      "vpaddd %%ymm0, %%ymm0, %%ymm0\n\t"   // AVX2
      "vzeroupper" ::
          : "xmm0");
}
// Natively on a CPU without AVX-512 (Zen 3) this one faults with SIGILL,
// which AgreesWithTheInstructionsRunning sees as runs_here() says.
void execute_vaes512() {
  __asm__ volatile(
      "vaesenc %%zmm0, %%zmm0, %%zmm0\n\t"   // VAES on ZMM: AVX-512F
      "vpmaddwd %%zmm0, %%zmm0, %%zmm0\n\t"  // AVX-512BW
      "kmovw %%k1, %%eax\n\t"                // the opmask registers
      "vzeroupper" ::
          : "xmm0", "eax");
}
#elif defined(__arm__)
void execute_neon() { __asm__ volatile(".fpu neon\n\tvorr q0, q0, q0" ::: "d0", "d1"); }
#elif defined(__aarch64__)
void execute_armv8_aes() {
  __asm__ volatile(".arch_extension crypto\n\taese v0.16b, v0.16b" ::: "v0");
}
#endif

// What witnesses that a CPU runs a kernel: the instructions a child process
// executes (none for a kernel that every CPU of the architecture runs), and
// the features Linux names for them in /proc/cpuinfo.
struct Witness {
  std::string_view kernel;
  void (*execute)();
  std::vector<std::string> cpuinfo_features;
};

const std::vector<Witness> kWitnesses = {
    {"portable", nullptr, {}},
#if defined(__x86_64__) || defined(_M_X64)
    {"bitsliced", nullptr, {}},  // SSE2, in every x86-64 CPU
    {"bitsliced-avx", execute_avx, {"avx"}},
    {"aes-ni", execute_aes_ni, {"aes"}},
    {"vaes", execute_vaes, {"aes", "avx2", "vaes"}},
    {"vaes512", execute_vaes512, {"avx512f", "avx512bw", "vaes"}},
#elif defined(__arm__) && !defined(__ARM_NEON)
    {"bitsliced-neon", execute_neon, {"neon"}},
#elif defined(__aarch64__)
    {"bitsliced", nullptr, {}},  // NEON, in every AArch64 CPU
    {"armv8-aes", execute_armv8_aes, {"aes"}},
#else
    {"bitsliced", nullptr, {}},
#endif
};

const Witness* witness_of(std::string_view name) {
  for (const Witness& w : kWitnesses) {
    if (w.kernel == name) {
      return &w;
    }
  }
  return nullptr;
}

#if GTEST_HAS_DEATH_TEST
// The child's whole life: its instructions, then a clean exit. It dumps no
// core when it dies (nor does qemu-user for it).
[[noreturn]] void execute_and_exit(void (*execute)()) {
#if !defined(_WIN32)
  const rlimit no_core = {0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
#endif
  execute();
  std::_Exit(0);
}

bool exited_cleanly(int status) {
#if defined(_WIN32)
  return status == 0;
#else
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
#endif
}

bool died_of_an_illegal_instruction(int status) {
#if defined(_WIN32)
  constexpr unsigned kStatusIllegalInstruction = 0xC000001D;  // the process's exit code
  return static_cast<unsigned>(status) == kStatusIllegalInstruction;
#else
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGILL;
#endif
}
#endif

// Every kernel has a witness: a new one needs its own here.
TEST(KernelCpuCheck, EveryKernelHasAWitness) {
  for (const kernel::Kernel& k : kernel::built()) {
    EXPECT_NE(witness_of(k.name), nullptr) << k.name;
  }
}

// Where the CPU runs the instructions, runs_here() says yes; where it
// refuses them, no (under qemu-user: -cpu qemu64 has neither AES-NI nor AVX,
// and -cpu cortex-a15,neon=off no NEON).
TEST(KernelCpuCheckDeathTest, AgreesWithTheInstructionsRunning) {
  for (const kernel::Kernel& k : kernel::built()) {
    const Witness* w = witness_of(k.name);
    if (w == nullptr) {
      continue;
    }
    const bool runs = kernel::runs_here(k);
    if (w->execute == nullptr) {
      EXPECT_TRUE(runs) << k.name << " runs on every CPU of this architecture";
      continue;
    }
#if GTEST_HAS_DEATH_TEST
    const auto as_runs_here_says = [runs](int status) {
      return runs ? exited_cleanly(status) : died_of_an_illegal_instruction(status);
    };
    EXPECT_EXIT(execute_and_exit(w->execute), as_runs_here_says, "")
        << k.name << ": runs_here() says " << (runs ? "yes" : "no");
#else
    GTEST_SKIP() << "no child processes for death tests on this platform";
#endif
  }
}

#if defined(__linux__)
// The features of the first "flags" (x86) or "Features" (ARM) line of
// /proc/cpuinfo: empty where it has no such line, as for another
// architecture's CPU.
std::set<std::string> cpuinfo_features() {
#if defined(__x86_64__)
  const std::string label = "flags";
#else
  const std::string label = "Features";
#endif
  std::ifstream in("/proc/cpuinfo");
  for (std::string line; std::getline(in, line);) {
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos || line.rfind(label, 0) != 0 ||
        line.find_first_not_of(" \t", label.size()) != colon) {
      continue;
    }
    std::istringstream words(line.substr(colon + 1));
    std::set<std::string> features;
    for (std::string word; words >> word;) {
      features.insert(word);
    }
    return features;
  }
  return {};
}

// Whether this process is qemu-user running the test: there /proc/cpuinfo
// is the host's, and /proc/self/status (which qemu leaves alone) names it.
bool under_qemu_user() {
  std::ifstream in("/proc/self/status");
  std::string line;
  std::getline(in, line);
  return line.rfind("Name:", 0) == 0 && line.find("qemu-") != std::string::npos;
}
#endif

// Natively, runs_here() says yes exactly where Linux lists every feature the
// kernel's instructions need.
TEST(KernelCpuCheck, AgreesWithTheFeaturesLinuxLists) {
#if defined(__linux__)
  if (under_qemu_user()) {
    GTEST_SKIP() << "under qemu-user /proc/cpuinfo describes the host's CPU";
  }
  const std::set<std::string> listed = cpuinfo_features();
  if (listed.empty()) {
    GTEST_SKIP() << "/proc/cpuinfo lists no features of this architecture's CPUs";
  }
  for (const kernel::Kernel& k : kernel::built()) {
    const Witness* w = witness_of(k.name);
    if (w == nullptr) {
      continue;
    }
    bool all_listed = true;
    for (const std::string& feature : w->cpuinfo_features) {
      all_listed = all_listed && listed.contains(feature);
    }
    EXPECT_EQ(kernel::runs_here(k), all_listed)
        << k.name << ": /proc/cpuinfo lists " << (all_listed ? "all" : "not all")
        << " of the features it needs";
  }
#else
  GTEST_SKIP() << "no /proc/cpuinfo";
#endif
}

}  // namespace
