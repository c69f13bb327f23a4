// The choice among the kernels of the build: which kernels each
// architecture builds, in what order, and which of them each CPU gets.
#include "kernel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cpu_features.h"

namespace {

namespace kernel = mcpi::kernel;
using mcpi::cpu::Features;

// What this build targets, as the tables below tell builds apart.
enum class Target { x86_64, arm, arm_neon, aarch64, wasm_simd128, other, plain_cxx };

#if !defined(__GNUC__) && !defined(__clang__)
constexpr Target kTarget = Target::plain_cxx;  // no vector types: the portable kernel alone
#elif defined(__x86_64__) || defined(_M_X64)
constexpr Target kTarget = Target::x86_64;
#elif defined(__aarch64__)
constexpr Target kTarget = Target::aarch64;
#elif defined(__arm__) && defined(__ARM_NEON)
constexpr Target kTarget = Target::arm_neon;  // a 32-bit ARM build for NEON CPUs alone
#elif defined(__arm__)
constexpr Target kTarget = Target::arm;  // Debian's armhf: NEON asked at run time
#elif defined(__wasm_simd128__)
constexpr Target kTarget = Target::wasm_simd128;
#else
constexpr Target kTarget = Target::other;
#endif

#if defined(MCPI_NO_AES_INSTRUCTIONS)
constexpr bool kAesInstructions = false;
#else
constexpr bool kAesInstructions = true;
#endif

std::vector<std::string> names_of_built() {
  std::vector<std::string> names;
  for (const kernel::Kernel& k : kernel::built()) {
    names.emplace_back(k.name);
  }
  return names;
}

// built() slowest first: the rule takes the last one a CPU runs, so a kernel
// out of its place is taken over a faster one or never taken. The bitsliced
// kernel ranks above the portable one only where it works in vectors.
struct BuiltCase {
  Target target;
  std::vector<std::string> kernels;
  std::vector<std::string> without_aes_instructions;  // MCPI_AES_INSTRUCTIONS=OFF
};

TEST(KernelChoice, EachArchitectureBuildsItsKernelsSlowestFirst) {
  const std::vector<BuiltCase> cases = {
      {Target::x86_64,
       {"portable", "bitsliced", "bitsliced-avx", "aes-ni", "vaes"},
       {"portable", "bitsliced", "bitsliced-avx"}},
      {Target::aarch64, {"portable", "bitsliced", "armv8-aes"}, {"portable", "bitsliced"}},
      {Target::arm, {"portable", "bitsliced-neon"}, {"portable", "bitsliced-neon"}},
      {Target::arm_neon, {"portable", "bitsliced"}, {"portable", "bitsliced"}},
      {Target::wasm_simd128, {"portable", "bitsliced"}, {"portable", "bitsliced"}},
      {Target::other, {"bitsliced", "portable"}, {"bitsliced", "portable"}},  // s390x
      {Target::plain_cxx, {"portable"}, {"portable"}},
  };
  for (const BuiltCase& c : cases) {
    if (c.target == kTarget) {
      std::vector<std::string> expected = kAesInstructions ? c.kernels : c.without_aes_instructions;
      // Those that CMake found this compiler cannot build are left out.
#if defined(MCPI_NO_BITSLICED)
      std::erase_if(expected,
                    [](const std::string& name) { return name.starts_with("bitsliced"); });
#endif
#if defined(MCPI_NO_AES_NI)
      std::erase_if(expected,
                    [](const std::string& name) { return name == "aes-ni" || name == "vaes"; });
#endif
      EXPECT_EQ(names_of_built(), expected);
      return;
    }
  }
  FAIL() << "no list of kernels for this build's target";
}

// The kernel each CPU gets, from its features alone. The x86-64 rows are the
// CPU models that tools/check-same-report runs under qemu, and this one's.
struct CpuCase {
  const char* cpu;
  Target target;
  Features features;
  const char* kernel;
  const char* without_aes_instructions;  // MCPI_AES_INSTRUCTIONS=OFF
};

const std::vector<CpuCase> kCpus = {
    {"qemu64: SSE2, no AES-NI, no AVX", Target::x86_64, {}, "bitsliced", "bitsliced"},
    {"Sandy Bridge without AES-NI (the Core i3 of its years)",
     Target::x86_64,
     {.avx = true},
     "bitsliced-avx",
     "bitsliced-avx"},
    {"Westmere: AES-NI, no AVX", Target::x86_64, {.aes_ni = true}, "aes-ni", "bitsliced"},
    {"Haswell: AES-NI and AVX2, no VAES",
     Target::x86_64,
     {.aes_ni = true, .avx = true, .avx2 = true},
     "aes-ni",
     "bitsliced-avx"},
    {"Zen 3: AES-NI, AVX2 and VAES",
     Target::x86_64,
     {.aes_ni = true, .avx = true, .avx2 = true, .vaes = true},
     "vaes",
     "bitsliced-avx"},
    // VAES without the AVX2 of the kernel's hit test, as a hypervisor may mask it.
    {"Zen 3 with AVX2 masked",
     Target::x86_64,
     {.aes_ni = true, .avx = true, .vaes = true},
     "aes-ni",
     "bitsliced-avx"},
    {"ARMv7 with NEON (Cortex-A15)",
     Target::arm,
     {.neon = true},
     "bitsliced-neon",
     "bitsliced-neon"},
    {"ARMv7 without NEON", Target::arm, {}, "portable", "portable"},
    {"ARMv7 with NEON, for a build that targets it",
     Target::arm_neon,
     {.neon = true},
     "bitsliced",
     "bitsliced"},
    {"AArch64 with the Cryptography Extension (Cortex-A53)",
     Target::aarch64,
     {.neon = true, .armv8_aes = true},
     "armv8-aes",
     "bitsliced"},
    {"AArch64 without it (the Cortex-A72 of a Raspberry Pi 4)",
     Target::aarch64,
     {.neon = true},
     "bitsliced",
     "bitsliced"},
    {"WebAssembly with SIMD128", Target::wasm_simd128, {}, "bitsliced", "bitsliced"},
    {"s390x, where the bitsliced kernel loses to tables",
     Target::other,
     {},
     "portable",
     "portable"},
    {"any CPU, for a compiler without vector types", Target::plain_cxx, {}, "portable", "portable"},
};

TEST(KernelChoice, EachCpuGetsTheFastestKernelItRuns) {
#if defined(MCPI_NO_BITSLICED) || defined(MCPI_NO_AES_NI)
  GTEST_SKIP() << "this compiler leaves kernels out, and the table names those of a full build";
#endif
  bool any = false;
  for (const CpuCase& c : kCpus) {
    if (c.target != kTarget) {
      continue;  // the kernels of other architectures are not in this build
    }
    any = true;
    EXPECT_EQ(kernel::choose(c.features, kernel::built()).name,
              kAesInstructions ? c.kernel : c.without_aes_instructions)
        << c.cpu;
  }
  EXPECT_TRUE(any) << "no CPU of this build's target in the table";
}

// The program's choice is the rule's on what this CPU reports, and stays.
TEST(KernelChoice, FastestIsTheRuleOnThisCpu) {
  const kernel::Kernel& chosen = kernel::fastest();
  EXPECT_EQ(&chosen, &kernel::choose(mcpi::cpu::detect(), kernel::built()))
      << "took " << chosen.name;
  EXPECT_EQ(&kernel::fastest(), &chosen) << "the choice changed between calls";
}

}  // namespace
