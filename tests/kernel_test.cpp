// The choice among the kernels of the build: which kernels each
// architecture builds, in what order, and which of them each CPU gets.
#include "kernel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cpu_features.h"
#include "support.h"  // PrintTo of Features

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
       {"portable", "bitsliced", "bitsliced-avx", "aes-ni", "vaes", "vaes512"},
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
      std::erase_if(expected, [](const std::string& name) { return name.find("aes") == 0; });
#endif
#if defined(MCPI_NO_VAES512)
      std::erase_if(expected, [](const std::string& name) { return name == "vaes512"; });
#endif
      EXPECT_EQ(names_of_built(), expected);
      return;
    }
  }
  FAIL() << "no list of kernels for this build's target";
}

// What x86-64 CPUs report in the words that x86_features reads. Zen 3 is
// this machine's CPU as it reads natively (AMD EPYC, family 25 model 1,
// under KVM); the others are its words with the bits of leaf 7 that those
// CPUs add or lack as their vendors document them (AVX-512F, DQ, IFMA, CD,
// BW, VL in EBX; VBMI, VBMI2, GFNI, VAES, VPCLMULQDQ, VNNI, BITALG,
// VPOPCNTDQ in ECX), and the XCR0 that Linux sets on them: x87, SSE, AVX,
// the opmask registers, both ZMM halves and PKRU.
using mcpi::cpu::X86Registers;
constexpr std::uint32_t kZen3Leaf1Ecx = 0xFFFA3203;
constexpr std::uint32_t kZen3Leaf7Ebx = 0x219C07AB;
constexpr std::uint32_t kZen3Leaf7Ecx = 0x0040069C;
constexpr std::uint32_t kAvx512Ebx =
    (1U << 16U) | (1U << 17U) | (1U << 21U) | (1U << 28U) | (1U << 30U) | (1U << 31U);
constexpr std::uint32_t kAvx512Ecx =
    (1U << 1U) | (1U << 6U) | (1U << 11U) | (1U << 12U) | (1U << 14U);
constexpr X86Registers kZen3 = {kZen3Leaf1Ecx, kZen3Leaf7Ebx, kZen3Leaf7Ecx, 0x207};
// Zen 4 and Zen 5, Ice Lake server and Sapphire Rapids differ in none of
// the bits that the kernels ask.
constexpr X86Registers kAvx512Vaes = {kZen3Leaf1Ecx, kZen3Leaf7Ebx | kAvx512Ebx,
                                      kZen3Leaf7Ecx | kAvx512Ecx, 0x2E7};
// Alder Lake and later client CPUs: VAES on 256-bit vectors and GFNI, no
// AVX-512.
constexpr X86Registers kAlderLake = {kZen3Leaf1Ecx, kZen3Leaf7Ebx, kZen3Leaf7Ecx | (1U << 8U),
                                     0x207};
// Sandy Bridge as qemu-x86_64 -cpu SandyBridge reports it: AVX (bit 28)
// without F16C (bit 29), no leaf-7 bits; every other word here has both.
constexpr X86Registers kSandyBridge = {0x9E982203, 0, 0, 0x7};
// A CPU with AVX-512 under an OS (or hypervisor) that leaves ZMM state off.
constexpr X86Registers kZmmStateOff = {kAvx512Vaes.leaf1_ecx, kAvx512Vaes.leaf7_ebx,
                                       kAvx512Vaes.leaf7_ecx, 0x207};

// Each word and bit that a feature rests on, one missing at a time: the
// AVX-512 flags need the CPU's bits and all three of the OS's ZMM states
// (opmask, upper halves of ZMM0-15, ZMM16-31) besides AVX's; nothing on
// vector registers counts where CPUID reports no OSXSAVE, whatever XCR0
// would hold.
TEST(CpuFeatures, X86RegistersGiveTheFeaturesTheInstructionsNeed) {
  struct Case {
    const char* what;
    X86Registers registers;
    Features features;
  };
  constexpr Features kAvx2Vaes = {.aes_ni = true, .avx = true, .avx2 = true, .vaes = true};
  constexpr Features kAll = {
      .aes_ni = true, .avx = true, .avx2 = true, .vaes = true, .avx512f = true, .avx512bw = true};
  const auto with_xcr0 = [](X86Registers r, std::uint64_t xcr0) {
    r.xcr0 = xcr0;
    return r;
  };
  const std::vector<Case> cases = {
      {"Zen 3, this CPU", kZen3, kAvx2Vaes},
      {"Zen 4, Zen 5, Ice Lake server, Sapphire Rapids", kAvx512Vaes, kAll},
      {"Alder Lake: VAES, no AVX-512", kAlderLake, kAvx2Vaes},
      {"Sandy Bridge: AVX without F16C", kSandyBridge, {.aes_ni = true, .avx = true}},
      // A hypervisor may mask AVX alone: nothing on AVX's encoding is left.
      {"AVX-512 VAES with CPUID.1's AVX bit masked",
       {kAvx512Vaes.leaf1_ecx & ~(1U << 28U), kAvx512Vaes.leaf7_ebx, kAvx512Vaes.leaf7_ecx, 0x2E7},
       {.aes_ni = true}},
      {"AVX-512 with ZMM state off", kZmmStateOff, kAvx2Vaes},
      {"AVX-512 without the opmask state", with_xcr0(kAvx512Vaes, 0x2C7), kAvx2Vaes},
      {"AVX-512 without the upper halves of ZMM0-15", with_xcr0(kAvx512Vaes, 0x2A7), kAvx2Vaes},
      {"AVX-512 without ZMM16-31", with_xcr0(kAvx512Vaes, 0x267), kAvx2Vaes},
      {"AVX-512 without the SSE state", with_xcr0(kAvx512Vaes, 0x2E5), {.aes_ni = true}},
      {"AVX-512 without OSXSAVE, XCR0 unread",
       {kAvx512Vaes.leaf1_ecx & ~(1U << 27U), kAvx512Vaes.leaf7_ebx, kAvx512Vaes.leaf7_ecx, 0x2E7},
       {.aes_ni = true}},
      {"AVX-512F without BW (Knights Landing)",
       {kZen3Leaf1Ecx, (kZen3Leaf7Ebx | (1U << 16U) | (1U << 28U)), kZen3Leaf7Ecx & ~(1U << 9U),
        0xE7},
       {.aes_ni = true, .avx = true, .avx2 = true, .avx512f = true}},
      {"AVX-512F and BW without VAES (Skylake server)",
       {kZen3Leaf1Ecx, kZen3Leaf7Ebx | kAvx512Ebx, kZen3Leaf7Ecx & ~(1U << 9U), 0x2E7},
       {.aes_ni = true, .avx = true, .avx2 = true, .avx512f = true, .avx512bw = true}},
      {"nothing", {}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(mcpi::cpu::x86_features(c.registers), c.features) << c.what;
  }
}

// The words of X86Registers, and a copy of registers with one bit of one
// word cleared.
enum class Word { leaf1_ecx, leaf7_ebx, leaf7_ecx, xcr0 };

X86Registers without(X86Registers r, Word word, unsigned bit) {
  switch (word) {
    case Word::leaf1_ecx:
      r.leaf1_ecx &= ~(1U << bit);
      break;
    case Word::leaf7_ebx:
      r.leaf7_ebx &= ~(1U << bit);
      break;
    case Word::leaf7_ecx:
      r.leaf7_ecx &= ~(1U << bit);
      break;
    case Word::xcr0:
      r.xcr0 &= ~(std::uint64_t{1} << bit);
      break;
  }
  return r;
}

// Each bit that a feature rests on, and the features lost without it, from
// the manuals (Intel SDM vol. 2A, "CPUID"; vol. 1, 13.3 and 15.2), written
// here apart from cpu_features.h's own bits.
struct ReadBit {
  const char* what;
  Word word;
  unsigned bit;
  Features lost;
};

constexpr Features kOnVectorRegisters = {
    .avx = true, .avx2 = true, .vaes = true, .avx512f = true, .avx512bw = true};
constexpr Features kOnZmmRegisters = {.avx512f = true, .avx512bw = true};

const std::vector<ReadBit> kReadBits = {
    {"CPUID.1:ECX.AES", Word::leaf1_ecx, 25, {.aes_ni = true}},
    {"CPUID.1:ECX.OSXSAVE", Word::leaf1_ecx, 27, kOnVectorRegisters},
    {"CPUID.1:ECX.AVX", Word::leaf1_ecx, 28, kOnVectorRegisters},
    {"CPUID.7.0:EBX.AVX2", Word::leaf7_ebx, 5, {.avx2 = true}},
    {"CPUID.7.0:EBX.AVX512F", Word::leaf7_ebx, 16, kOnZmmRegisters},
    {"CPUID.7.0:EBX.AVX512BW", Word::leaf7_ebx, 30, {.avx512bw = true}},
    {"CPUID.7.0:ECX.VAES", Word::leaf7_ecx, 9, {.vaes = true}},
    {"XCR0.SSE", Word::xcr0, 1, kOnVectorRegisters},
    {"XCR0.AVX", Word::xcr0, 2, kOnVectorRegisters},
    {"XCR0.opmask", Word::xcr0, 5, kOnZmmRegisters},
    {"XCR0.ZMM_Hi256", Word::xcr0, 6, kOnZmmRegisters},
    {"XCR0.Hi16_ZMM", Word::xcr0, 7, kOnZmmRegisters},
};

Features minus(Features f, const Features& lost) {
  f.aes_ni = f.aes_ni && !lost.aes_ni;
  f.avx = f.avx && !lost.avx;
  f.avx2 = f.avx2 && !lost.avx2;
  f.vaes = f.vaes && !lost.vaes;
  f.avx512f = f.avx512f && !lost.avx512f;
  f.avx512bw = f.avx512bw && !lost.avx512bw;
  return f;
}

// Every bit of every word cleared alone from words with all bits set: a
// feature that rests on a bit loses it, and no other bit takes anything
// away, so that a feature read from a neighbouring bit, or from one bit too
// few, shows. The same bits cleared from a real CPU's words, whose
// neighbouring bits are not all set.
TEST(CpuFeatures, EachBitClearedAloneTakesAwayWhatRestsOnIt) {
  constexpr Features kAll = {
      .aes_ni = true, .avx = true, .avx2 = true, .vaes = true, .avx512f = true, .avx512bw = true};
  constexpr X86Registers kAllBits = {~0U, ~0U, ~0U, ~std::uint64_t{0}};
  ASSERT_EQ(mcpi::cpu::x86_features(kAllBits), kAll);
  for (const Word word : {Word::leaf1_ecx, Word::leaf7_ebx, Word::leaf7_ecx, Word::xcr0}) {
    const unsigned bits = word == Word::xcr0 ? 64 : 32;
    for (unsigned bit = 0; bit < bits; ++bit) {
      Features expected = kAll;
      const char* what = "a bit no feature rests on";
      for (const ReadBit& read : kReadBits) {
        if (read.word == word && read.bit == bit) {
          expected = minus(kAll, read.lost);
          what = read.what;
        }
      }
      EXPECT_EQ(mcpi::cpu::x86_features(without(kAllBits, word, bit)), expected)
          << "word " << static_cast<int>(word) << ", bit " << bit << " (" << what << ") cleared";
    }
  }
  ASSERT_EQ(mcpi::cpu::x86_features(kAvx512Vaes), kAll);
  for (const ReadBit& read : kReadBits) {
    EXPECT_EQ(mcpi::cpu::x86_features(without(kAvx512Vaes, read.word, read.bit)),
              minus(kAll, read.lost))
        << "AVX-512 VAES without " << read.what;
  }
}

// XGETBV faults where CPUID reports no OSXSAVE (qemu64 has none), so XCR0
// is asked only where it does; the words come from leaves 1 and 7.0 alone.
// Stand-ins for the instructions say what was asked.
TEST(CpuFeatures, XcrZeroIsAskedOnlyWhereCpuidReportsOsxsave) {
  using mcpi::cpu::CpuidWords;
  for (const bool osxsave : {false, true}) {
    int xgetbv_calls = 0;
    const auto cpuid = [osxsave](unsigned leaf, unsigned subleaf) {
      if (leaf == 1 && subleaf == 0) {
        // Sandy Bridge's, with OSXSAVE (bit 27) or without it.
        constexpr std::uint32_t kEcx = 0x9E982203;
        return CpuidWords{1, 2, osxsave ? kEcx : kEcx & ~(1U << 27U), 3};
      }
      if (leaf == 7 && subleaf == 0) {
        return CpuidWords{4, 0x219C07AB, 0x0040069C, 5};
      }
      return CpuidWords{~0U, ~0U, ~0U, ~0U};  // a leaf that no feature rests on
    };
    const auto xgetbv = [&xgetbv_calls] {
      ++xgetbv_calls;
      return std::uint64_t{0x207};
    };
    const X86Registers r = mcpi::cpu::read_x86_registers(cpuid, xgetbv);
    EXPECT_EQ(xgetbv_calls, osxsave ? 1 : 0) << "OSXSAVE " << osxsave;
    EXPECT_EQ(r.xcr0, osxsave ? 0x207U : 0U) << "OSXSAVE " << osxsave;
    EXPECT_EQ(r.leaf1_ecx, osxsave ? 0x9E982203U : 0x9E982203U & ~(1U << 27U));
    EXPECT_EQ(r.leaf7_ebx, 0x219C07ABU);
    EXPECT_EQ(r.leaf7_ecx, 0x0040069CU);
  }
}

// The features an ARM Linux's AT_HWCAP word gives: the words that qemu-user's
// CPU models get from Linux (read with getauxval under qemu 7.2), and ones
// that tell apart the bits qemu's models always set together: every one of
// them has AES with PMULL, and no AArch64 model lacks the Cryptography
// Extension, as the Raspberry Pi 4's Cortex-A72 does.
TEST(CpuFeatures, HwcapWordsGiveTheArmFeatures) {
  struct Case {
    const char* what;
    std::uint64_t hwcap;
    Features features;
  };
  constexpr std::uint64_t kFp = 1U << 0U;
  constexpr std::uint64_t kAsimd = 1U << 1U;
  constexpr std::uint64_t kEvtstrm = 1U << 2U;
  constexpr std::uint64_t kAes = 1U << 3U;
  constexpr std::uint64_t kPmull = 1U << 4U;
  constexpr std::uint64_t kCrc32 = 1U << 7U;
  constexpr std::uint64_t kCpuid = 1U << 11U;
  const std::vector<Case> aarch64 = {
      {"Cortex-A53, A57, A72 under qemu", 0x8FB, {.neon = true, .armv8_aes = true}},
      {"Neoverse N1 under qemu", 0x119FFB, {.neon = true, .armv8_aes = true}},
      {"A64FX under qemu", 0x415FFB, {.neon = true, .armv8_aes = true}},
      {"AES without PMULL", kFp | kAsimd | kAes, {.neon = true, .armv8_aes = true}},
      {"PMULL without AES", kFp | kAsimd | kPmull, {.neon = true}},
      {"Cortex-A72 without the Cryptography Extension (Raspberry Pi 4)",
       kFp | kAsimd | kEvtstrm | kCrc32 | kCpuid,
       {.neon = true}},
      {"nothing", 0, {}},
  };
  for (const Case& c : aarch64) {
    EXPECT_EQ(mcpi::cpu::aarch64_hwcap_features(c.hwcap), c.features) << "AArch64: " << c.what;
  }
  const std::vector<Case> arm = {
      {"Cortex-A15 under qemu", 0x1FB8D7, {.neon = true}},
      {"Cortex-A15 under qemu with neon=off", 0x1FA8D7, {}},
      {"Cortex-A9 under qemu", 0x8B8D7, {.neon = true}},
      {"NEON alone", 1U << 12U, {.neon = true}},
  };
  for (const Case& c : arm) {
    EXPECT_EQ(mcpi::cpu::arm_hwcap_features(c.hwcap), c.features) << "32-bit ARM: " << c.what;
  }
}

// Every bit of the AT_HWCAP word cleared alone from a word with all bits
// set, and set alone in a word of none: only the bit of a feature gives it,
// on each architecture its own (the kernel's arch/arm64 and arch/arm
// uapi/asm/hwcap.h: HWCAP_ASIMD 1, HWCAP_AES 3; HWCAP_NEON 12).
TEST(CpuFeatures, EachHwcapBitAloneGivesOnlyItsFeature) {
  struct Arch {
    const char* name;
    Features (*features)(std::uint64_t);
    std::vector<std::pair<unsigned, Features>> bits;
  };
  const std::vector<Arch> arches = {
      {"AArch64",
       mcpi::cpu::aarch64_hwcap_features,
       {{1, {.neon = true}}, {3, {.armv8_aes = true}}}},
      {"32-bit ARM", mcpi::cpu::arm_hwcap_features, {{12, {.neon = true}}}},
  };
  for (const Arch& arch : arches) {
    Features all;
    for (const auto& [bit, feature] : arch.bits) {
      all.neon = all.neon || feature.neon;
      all.armv8_aes = all.armv8_aes || feature.armv8_aes;
    }
    for (unsigned bit = 0; bit < 64; ++bit) {
      const std::uint64_t one = std::uint64_t{1} << bit;
      Features alone;
      Features others = all;
      for (const auto& [feature_bit, feature] : arch.bits) {
        if (feature_bit == bit) {
          alone = feature;
          others.neon = others.neon && !feature.neon;
          others.armv8_aes = others.armv8_aes && !feature.armv8_aes;
        }
      }
      EXPECT_EQ(arch.features(one), alone) << arch.name << ": bit " << bit << " alone";
      EXPECT_EQ(arch.features(~one), others) << arch.name << ": every bit but " << bit;
    }
  }
}

// The kernel each CPU gets, from its features alone. The x86-64 rows are the
// CPU models that tools/check/check-same-report runs under qemu, and this one's.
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
    {"Zen 4: 512-bit VAES in two halves", Target::x86_64, mcpi::cpu::x86_features(kAvx512Vaes),
     "vaes512", "bitsliced-avx"},
    {"Zen 5: 512-bit VAES on full-width units", Target::x86_64,
     mcpi::cpu::x86_features(kAvx512Vaes), "vaes512", "bitsliced-avx"},
    {"Ice Lake server", Target::x86_64, mcpi::cpu::x86_features(kAvx512Vaes), "vaes512",
     "bitsliced-avx"},
    {"Sapphire Rapids", Target::x86_64, mcpi::cpu::x86_features(kAvx512Vaes), "vaes512",
     "bitsliced-avx"},
    {"Alder Lake and later clients: VAES, no AVX-512", Target::x86_64,
     mcpi::cpu::x86_features(kAlderLake), "vaes", "bitsliced-avx"},
    {"AVX-512 VAES under an OS that leaves ZMM state off", Target::x86_64,
     mcpi::cpu::x86_features(kZmmStateOff), "vaes", "bitsliced-avx"},
    {"Skylake server: AVX-512 without VAES",
     Target::x86_64,
     {.aes_ni = true, .avx = true, .avx2 = true, .avx512f = true, .avx512bw = true},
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
    // One bit apart from a real CPU: each bit that a need of the kernel the
    // CPU takes rests on, cleared alone, gives the kernel that then runs,
    // so that an entry which forgets a need, or a need read from a
    // neighbouring bit, shows.
    {"AVX-512 VAES without CPUID.1:ECX.AES", Target::x86_64,
     mcpi::cpu::x86_features(without(kAvx512Vaes, Word::leaf1_ecx, 25)), "vaes512",
     "bitsliced-avx"},
    {"AVX-512 VAES without CPUID.1:ECX.OSXSAVE", Target::x86_64,
     mcpi::cpu::x86_features(without(kAvx512Vaes, Word::leaf1_ecx, 27)), "aes-ni", "bitsliced"},
    {"AVX-512 VAES without CPUID.1:ECX.AVX", Target::x86_64,
     mcpi::cpu::x86_features(without(kAvx512Vaes, Word::leaf1_ecx, 28)), "aes-ni", "bitsliced"},
    {"AVX-512 VAES without CPUID.7.0:EBX.AVX2", Target::x86_64,
     mcpi::cpu::x86_features(without(kAvx512Vaes, Word::leaf7_ebx, 5)), "aes-ni", "bitsliced-avx"},
    {"AVX-512 VAES without CPUID.7.0:EBX.AVX512F", Target::x86_64,
     mcpi::cpu::x86_features(without(kAvx512Vaes, Word::leaf7_ebx, 16)), "vaes", "bitsliced-avx"},
    {"AVX-512 VAES without CPUID.7.0:EBX.AVX512BW", Target::x86_64,
     mcpi::cpu::x86_features(without(kAvx512Vaes, Word::leaf7_ebx, 30)), "vaes", "bitsliced-avx"},
    {"AVX-512 VAES without CPUID.7.0:ECX.VAES", Target::x86_64,
     mcpi::cpu::x86_features(without(kAvx512Vaes, Word::leaf7_ecx, 9)), "aes-ni", "bitsliced-avx"},
    {"AVX-512 VAES without XCR0.SSE", Target::x86_64,
     mcpi::cpu::x86_features(without(kAvx512Vaes, Word::xcr0, 1)), "aes-ni", "bitsliced"},
    {"AVX-512 VAES without XCR0.AVX", Target::x86_64,
     mcpi::cpu::x86_features(without(kAvx512Vaes, Word::xcr0, 2)), "aes-ni", "bitsliced"},
    {"AVX-512 VAES without XCR0.opmask", Target::x86_64,
     mcpi::cpu::x86_features(without(kAvx512Vaes, Word::xcr0, 5)), "vaes", "bitsliced-avx"},
    {"AVX-512 VAES without XCR0.ZMM_Hi256", Target::x86_64,
     mcpi::cpu::x86_features(without(kAvx512Vaes, Word::xcr0, 6)), "vaes", "bitsliced-avx"},
    {"AVX-512 VAES without XCR0.Hi16_ZMM", Target::x86_64,
     mcpi::cpu::x86_features(without(kAvx512Vaes, Word::xcr0, 7)), "vaes", "bitsliced-avx"},
    {"Zen 3 without CPUID.1:ECX.AES", Target::x86_64,
     mcpi::cpu::x86_features(without(kZen3, Word::leaf1_ecx, 25)), "bitsliced-avx",
     "bitsliced-avx"},
    {"Zen 3 without CPUID.1:ECX.AVX", Target::x86_64,
     mcpi::cpu::x86_features(without(kZen3, Word::leaf1_ecx, 28)), "aes-ni", "bitsliced"},
    {"Zen 3 without CPUID.7.0:EBX.AVX2", Target::x86_64,
     mcpi::cpu::x86_features(without(kZen3, Word::leaf7_ebx, 5)), "aes-ni", "bitsliced-avx"},
    {"Zen 3 without CPUID.7.0:ECX.VAES", Target::x86_64,
     mcpi::cpu::x86_features(without(kZen3, Word::leaf7_ecx, 9)), "aes-ni", "bitsliced-avx"},
    {"Sandy Bridge without CPUID.1:ECX.AES", Target::x86_64,
     mcpi::cpu::x86_features(without(kSandyBridge, Word::leaf1_ecx, 25)), "bitsliced-avx",
     "bitsliced-avx"},
    {"Sandy Bridge without AES-NI and CPUID.1:ECX.AVX", Target::x86_64,
     mcpi::cpu::x86_features(
         without(without(kSandyBridge, Word::leaf1_ecx, 25), Word::leaf1_ecx, 28)),
     "bitsliced", "bitsliced"},
    {"Cortex-A53 without HWCAP_AES", Target::aarch64,
     mcpi::cpu::aarch64_hwcap_features(0x8FB & ~(std::uint64_t{1} << 3U)), "bitsliced",
     "bitsliced"},
    {"Cortex-A15 without HWCAP_NEON", Target::arm,
     mcpi::cpu::arm_hwcap_features(0x1FB8D7 & ~(std::uint64_t{1} << 12U)), "portable", "portable"},
};

TEST(KernelChoice, EachCpuGetsTheFastestKernelItRuns) {
#if defined(MCPI_NO_BITSLICED) || defined(MCPI_NO_AES_NI) || defined(MCPI_NO_VAES512)
  GTEST_SKIP() << "this compiler leaves kernels out, and the table names those of a full build";
#endif
  bool any = false;
  for (const CpuCase& c : kCpus) {
    if (c.target != kTarget) {
      continue;  // the kernels of other architectures are not in this build
    }
    any = true;
    EXPECT_EQ(kernel::choose(c.features, kernel::built()).name,
              std::string_view(kAesInstructions ? c.kernel : c.without_aes_instructions))
        << c.cpu;
  }
  EXPECT_TRUE(any) << "no CPU of this build's target in the table";
}

// The rule on a table of its own, out of rank order and with two kernels of
// equal rank, so that neither a kernel's place in the table nor the first of
// equals can stand in for its rank.
TEST(KernelChoice, TheRuleTakesTheHighestRankedKernelTheCpuRuns) {
  const auto entry = [](const char* name, Features needs, int rank) {
    return kernel::Kernel{name, name, "", needs, rank};
  };
  const std::vector<kernel::Kernel> table = {
      entry("first", {.avx2 = true}, 10),
      entry("avx", {.avx = true}, 40),
      entry("plain", {}, 30),
      entry("aes", {.aes_ni = true}, 20),
      entry("plain, later", {}, 30),
      entry("neon", {.neon = true}, 50),
      entry("low", {}, 5),
  };
  struct Case {
    Features cpu;
    const char* kernel;
  };
  for (const Case& c : std::vector<Case>{{{}, "plain, later"},
                                         {{.avx = true}, "avx"},
                                         {{.aes_ni = true}, "plain, later"},
                                         {{.avx = true, .neon = true}, "neon"},
                                         {{.avx2 = true}, "plain, later"}}) {
    EXPECT_EQ(kernel::choose(c.cpu, table).name, c.kernel) << ::testing::PrintToString(c.cpu);
  }
  const std::vector<kernel::Kernel> none_runs = {entry("first", {.avx = true}, 10),
                                                 entry("aes", {.aes_ni = true}, 20)};
  EXPECT_EQ(kernel::choose({}, none_runs).name, "first");
}

// A kernel that needs all another needs and more is taken only where it
// ranks above that one, or never.
TEST(KernelChoice, AKernelThatNeedsMoreRanksHigher) {
  for (const kernel::Kernel& more : kernel::built()) {
    for (const kernel::Kernel& less : kernel::built()) {
      if (mcpi::cpu::has_all(more.needs, less.needs) && !(more.needs == less.needs)) {
        EXPECT_GT(more.rank, less.rank) << more.name << " needs all that " << less.name << " needs";
      }
    }
  }
}

// The program's choice is the rule's on what this CPU reports, and stays.
TEST(KernelChoice, FastestIsTheRuleOnThisCpu) {
  const kernel::Kernel& chosen = kernel::fastest();
  EXPECT_EQ(&chosen, &kernel::choose(mcpi::cpu::detect(), kernel::built()))
      << "took " << chosen.name;
  EXPECT_EQ(&kernel::fastest(), &chosen) << "the choice changed between calls";
}

}  // namespace
