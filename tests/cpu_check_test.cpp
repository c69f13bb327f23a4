// Each kernel's runs_here() against witnesses that share none of its code:
// a child process that executes the kernel's instructions, which a CPU
// without them refuses (SIGILL; on Windows an illegal-instruction
// exception); natively the features Linux lists in /proc/cpuinfo; on ARM
// the hardware capabilities Linux gives the process (getauxval), under
// qemu-user too; and under qemu-user the CPU model it emulates (QEMU_CPU,
// which the presets of the CPU-model runs set), so that each probe is seen
// to fault on a model without its extension and to run on one with it. A
// wrong CPU check would otherwise only skip its kernel's tests, or crash
// the program on CPUs that lack what it says they have.
//
// qemu 7.2 gives every AArch64 model the Cryptography Extension and cannot
// take it away, so there the fault side of the AES probe is not seen: the
// check is that runs_here() agrees with the capabilities.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cpu_features.h"
#include "cpu_models.h"
#include "kernel.h"
#include "support.h"  // PrintTo of Features

#if !defined(_WIN32)
#include <sys/resource.h>
#include <sys/wait.h>
#endif
#if defined(__linux__) && (defined(__arm__) || defined(__aarch64__))
#include <asm/hwcap.h>  // the kernel's names of the bits, not ours
#include <sys/auxv.h>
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
      "vextracti128 $1, %%ymm0, %%xmm0\n\t"  // AVX2, as the kernel's sum ends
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
// executes (none for a kernel that every CPU of the architecture runs), the
// features those instructions need as the manuals name them (Intel SDM vol.
// 2, each instruction's "CPUID Feature Flag"; Arm ARM), and the names Linux
// gives those features in /proc/cpuinfo. The instructions are one of each
// extension that the kernel's target lets the compiler use. No CPU model of
// qemu has AVX-512, so every model run sees the 512-bit VAES kernel's fault.
struct Witness {
  std::string_view kernel;
  void (*execute)();
  mcpi::cpu::Features needs;
  std::vector<std::string> cpuinfo_features;
};

const std::vector<Witness> kWitnesses = {
    {"portable", nullptr, {}, {}},
#if defined(__x86_64__) || defined(_M_X64)
    {"bitsliced", nullptr, {}, {}},  // SSE2, in every x86-64 CPU
    {"bitsliced-avx", execute_avx, {.avx = true}, {"avx"}},
    {"aes-ni", execute_aes_ni, {.aes_ni = true}, {"aes"}},
    // VEX encodings: AVX too.
    {"vaes",
     execute_vaes,
     {.aes_ni = true, .avx = true, .avx2 = true, .vaes = true},
     {"aes", "avx", "avx2", "vaes"}},
    {"vaes512",
     execute_vaes512,
     {.avx = true, .avx2 = true, .vaes = true, .avx512f = true, .avx512bw = true},
     {"avx", "avx2", "avx512f", "avx512bw", "vaes"}},
#elif defined(__arm__) && !defined(__ARM_NEON)
    {"bitsliced-neon", execute_neon, {.neon = true}, {"neon"}},
#elif defined(__aarch64__)
    {"bitsliced", nullptr, {}, {"asimd"}},  // NEON, in every AArch64 CPU
    {"armv8-aes", execute_armv8_aes, {.neon = true, .armv8_aes = true}, {"asimd", "aes"}},
#else
    {"bitsliced", nullptr, {}, {}},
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

// Every kernel has a witness (a new one needs its own here), and its entry
// needs exactly what its witness's instructions need: an entry that forgets
// a need would let a CPU without it take the kernel and fault.
TEST(KernelCpuCheck, EveryKernelNeedsWhatItsWitnessInstructionsNeed) {
  for (const kernel::Kernel& k : kernel::built()) {
    const Witness* w = witness_of(k.name);
    if (w == nullptr) {
      ADD_FAILURE() << k.name << " has no witness";
      continue;
    }
    EXPECT_EQ(k.needs, w->needs) << k.name;
  }
}

// Where the CPU runs the instructions, runs_here() says yes; where it
// refuses them, no (under qemu-user, on the CPU models of
// cmake/platforms.txt that lack them).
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
bool lists_all(const std::set<std::string>& listed, const std::vector<std::string>& features) {
  for (const std::string& feature : features) {
    if (!listed.contains(feature)) {
      return false;
    }
  }
  return true;
}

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
    const bool all_listed = lists_all(listed, w->cpuinfo_features);
    EXPECT_EQ(kernel::runs_here(k), all_listed)
        << k.name << ": /proc/cpuinfo lists " << (all_listed ? "all" : "not all")
        << " of the features it needs";
  }
#else
  GTEST_SKIP() << "no /proc/cpuinfo";
#endif
}

#if defined(__linux__) && GTEST_HAS_DEATH_TEST
// The features of a CPU model as QEMU_CPU names it (a model's name and the
// changes made to it), as its row in cmake/platforms.txt gives them
// (cpu_models.h, which CMake writes from that table); nothing where the
// table has no such model for this architecture.
std::optional<std::set<std::string>> features_of_model(const std::string& model) {
  for (const mcpi::testing::CpuModelRow& row : mcpi::testing::kCpuModelRows) {
    if (row.model == model) {
      std::istringstream words{std::string(row.features)};
      std::set<std::string> features;
      for (std::string word; words >> word;) {
        features.insert(word);
      }
      return features;
    }
  }
  return std::nullopt;
}
#endif

// Under qemu-user with QEMU_CPU set, as the CPU-model runs do: each kernel's
// instructions fault exactly where the model lacks a feature they need, and
// runs_here() says so. Each probe is seen to fault on some model of the
// runs and to run on another, as cmake/platforms.txt gives their features.
// On a model without one extension, which keeps every other bit of its
// register, a probe that reads a wrong bit says yes and its instructions
// fault.
TEST(KernelCpuCheckDeathTest, FaultsAndRunsAsTheCpuModelHasIt) {
#if defined(__linux__) && GTEST_HAS_DEATH_TEST
  const char* model = std::getenv("QEMU_CPU");
  if (!under_qemu_user() || model == nullptr || *model == '\0') {
    GTEST_SKIP() << "not under qemu-user with QEMU_CPU, which the CPU-model runs set";
  }
  const auto features = features_of_model(model);
  ASSERT_TRUE(features.has_value()) << "no CPU model '" << model << "' in cmake/platforms.txt";
  for (const kernel::Kernel& k : kernel::built()) {
    const Witness* w = witness_of(k.name);
    if (w == nullptr) {
      continue;
    }
    const bool has = lists_all(*features, w->cpuinfo_features);
    EXPECT_EQ(kernel::runs_here(k), has) << k.name << " on " << model;
    if (w->execute == nullptr) {
      continue;
    }
    const auto as_the_model_has_it = [has](int status) {
      return has ? exited_cleanly(status) : died_of_an_illegal_instruction(status);
    };
    EXPECT_EXIT(execute_and_exit(w->execute), as_the_model_has_it, "")
        << k.name << " on " << model << ": its instructions should " << (has ? "run" : "fault");
  }
#else
  GTEST_SKIP() << "no qemu-user here";
#endif
}

#if defined(__linux__) && (defined(__arm__) || defined(__aarch64__))
// The features the witnesses name that the capabilities hold, by the
// kernel's bits.
std::set<std::string> hardware_capabilities() {
  const unsigned long hwcap = getauxval(AT_HWCAP);
  std::set<std::string> features;
#if defined(__aarch64__)
  if ((hwcap & HWCAP_ASIMD) != 0) {
    features.insert("asimd");
  }
  if ((hwcap & HWCAP_AES) != 0) {
    features.insert("aes");
  }
#else
  if ((hwcap & HWCAP_NEON) != 0) {
    features.insert("neon");
  }
#endif
  return features;
}

// Natively and under qemu-user alike (which gives the process the
// capabilities of the model it emulates), runs_here() says yes exactly where
// the capabilities hold every feature the kernel needs.
TEST(KernelCpuCheck, AgreesWithTheCapabilitiesLinuxGives) {
  const std::set<std::string> given = hardware_capabilities();
  for (const kernel::Kernel& k : kernel::built()) {
    const Witness* w = witness_of(k.name);
    if (w == nullptr) {
      continue;
    }
    const bool all_given = lists_all(given, w->cpuinfo_features);
    EXPECT_EQ(kernel::runs_here(k), all_given)
        << k.name << ": AT_HWCAP has " << (all_given ? "all" : "not all") << " of what it needs";
  }
}
#endif

}  // namespace
