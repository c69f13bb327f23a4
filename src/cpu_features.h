// What the CPU, with the OS it runs under, lets a program execute: the
// instruction set extensions that some kernel needs, asked at run time.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace mcpi::cpu {

// The features, one row each: the flag's name, the architectures that ask
// for it and what its instructions are. Each row becomes a flag of Features
// and a row of kFeatureNames, so that a new feature is one line here.
// Each flag means the extension's instructions run here as they are: on
// x86-64 the AVX ones only where the OS also saves their registers on a
// switch. A flag that no build of this architecture asks for stays false.
#define MCPI_CPU_FEATURES(X)                                                         \
  X(aes_ni, "x86-64: AESENC and the other instructions of AES-NI")                   \
  X(avx, "x86-64: AVX, the VEX encodings")                                           \
  X(avx2, "x86-64: AVX2, 256-bit integer vectors")                                   \
  X(vaes, "x86-64: VAES, AESENC on 256-bit vectors (on 512-bit ones with AVX-512F)") \
  X(avx512f, "x86-64: AVX-512 Foundation, ZMM and opmask registers")                 \
  X(avx512bw, "x86-64: AVX-512BW, 512-bit instructions on bytes and 16-bit words")   \
  X(neon, "ARM: Advanced SIMD (always there on AArch64)")                            \
  X(armv8_aes, "AArch64: AESE and AESMC of the Cryptography Extension")

struct Features {
#define MCPI_FEATURE_FLAG(flag, what) bool flag = false;
  MCPI_CPU_FEATURES(MCPI_FEATURE_FLAG)
#undef MCPI_FEATURE_FLAG

  friend constexpr bool operator==(const Features&, const Features&) = default;
};

// A flag of Features by its name, as every printer of features writes it.
struct FeatureName {
  bool Features::*flag;
  std::string_view name;
};

inline constexpr std::array kFeatureNames = {
#define MCPI_FEATURE_NAME(flag, what) FeatureName{&Features::flag, #flag},
    MCPI_CPU_FEATURES(MCPI_FEATURE_NAME)
#undef MCPI_FEATURE_NAME
};

// Whether `have` holds every feature of `needs`.
constexpr bool has_all(const Features& have, const Features& needs) {
  for (const FeatureName& f : kFeatureNames) {
    if (needs.*f.flag && !(have.*f.flag)) {
      return false;
    }
  }
  return true;
}

// What an x86-64 CPU reports of the features above, as its registers say
// them: CPUID.1:ECX, CPUID.7.0:EBX, CPUID.7.0:ECX, and XCR0, the register
// states that the OS saves on a switch (read only where CPUID.1:ECX reports
// OSXSAVE, as XGETBV faults elsewhere; any value where it does not).
struct X86Registers {
  std::uint32_t leaf1_ecx = 0;
  std::uint32_t leaf7_ebx = 0;
  std::uint32_t leaf7_ecx = 0;
  std::uint64_t xcr0 = 0;
};

// The words of one CPUID leaf and subleaf.
struct CpuidWords {
  std::uint32_t eax = 0;
  std::uint32_t ebx = 0;
  std::uint32_t ecx = 0;
  std::uint32_t edx = 0;
};

// The bits of those registers that the features rest on.
namespace x86_bits {
inline constexpr std::uint32_t kAes = 1U << 25U;       // CPUID.1:ECX
inline constexpr std::uint32_t kOsxsave = 1U << 27U;   // CPUID.1:ECX
inline constexpr std::uint32_t kAvx = 1U << 28U;       // CPUID.1:ECX
inline constexpr std::uint32_t kAvx2 = 1U << 5U;       // CPUID.7.0:EBX
inline constexpr std::uint32_t kAvx512f = 1U << 16U;   // CPUID.7.0:EBX
inline constexpr std::uint32_t kAvx512bw = 1U << 30U;  // CPUID.7.0:EBX
inline constexpr std::uint32_t kVaes = 1U << 9U;       // CPUID.7.0:ECX
// XCR0: SSE (bit 1) and AVX (bit 2) state; with them the opmask registers
// (5), the upper halves of ZMM0-15 (6) and ZMM16-31 (7).
inline constexpr std::uint64_t kAvxState = 0x6;
inline constexpr std::uint64_t kAvx512State = 0xE6;
}  // namespace x86_bits

// The features those registers give (Intel SDM vol. 2A, "CPUID"; vol. 1,
// 13.3 and 15.2 on the OS's support of AVX and AVX-512): an extension on
// vector registers counts only where the OS saves them, as its instructions
// fault otherwise.
constexpr Features x86_features(const X86Registers& r) {
  using namespace x86_bits;  // NOLINT(google-build-using-namespace)
  const bool osxsave = (r.leaf1_ecx & kOsxsave) != 0;
  const std::uint64_t saved = osxsave ? r.xcr0 : 0;
  Features f;
  f.aes_ni = (r.leaf1_ecx & kAes) != 0;
  f.avx = (r.leaf1_ecx & kAvx) != 0 && (saved & kAvxState) == kAvxState;
  f.avx2 = f.avx && (r.leaf7_ebx & kAvx2) != 0;
  f.vaes = f.avx && (r.leaf7_ecx & kVaes) != 0;
  f.avx512f = f.avx && (r.leaf7_ebx & kAvx512f) != 0 && (saved & kAvx512State) == kAvx512State;
  f.avx512bw = f.avx512f && (r.leaf7_ebx & kAvx512bw) != 0;
  return f;
}

// The registers above, asked with cpuid(leaf, subleaf) and xgetbv(): XCR0
// only where CPUID.1:ECX reports OSXSAVE, as XGETBV faults elsewhere (Intel
// SDM vol. 2C, "XGETBV"). detect() passes the instructions themselves; the
// tests pass stand-ins that say which were asked. Not constexpr: nothing
// asks it at compile time, and GCC 16 warns, wrongly, that the words of
// leaf 7 are used uninitialized where it is.
template <typename Cpuid, typename Xgetbv>
X86Registers read_x86_registers(Cpuid cpuid, Xgetbv xgetbv) {
  const CpuidWords leaf1 = cpuid(1U, 0U);
  const CpuidWords leaf7 = cpuid(7U, 0U);
  X86Registers r;
  r.leaf1_ecx = leaf1.ecx;
  r.leaf7_ebx = leaf7.ebx;
  r.leaf7_ecx = leaf7.ecx;
  if ((leaf1.ecx & x86_bits::kOsxsave) != 0) {
    r.xcr0 = xgetbv();
  }
  return r;
}

// The bits of Linux's AT_HWCAP that the ARM features rest on; the same bit
// means another thing on each of the two architectures (the kernel's
// arch/arm64 and arch/arm uapi/asm/hwcap.h).
namespace hwcap_bits {
inline constexpr std::uint64_t kAarch64Asimd = 1U << 1U;  // AArch64's HWCAP_ASIMD
inline constexpr std::uint64_t kAarch64Aes = 1U << 3U;    // AArch64's HWCAP_AES
inline constexpr std::uint64_t kArmNeon = 1U << 12U;      // 32-bit ARM's HWCAP_NEON
}  // namespace hwcap_bits

// The features that an AArch64 or a 32-bit ARM Linux's AT_HWCAP word gives.
constexpr Features aarch64_hwcap_features(std::uint64_t hwcap) {
  Features f;
  f.neon = (hwcap & hwcap_bits::kAarch64Asimd) != 0;
  f.armv8_aes = (hwcap & hwcap_bits::kAarch64Aes) != 0;
  return f;
}
constexpr Features arm_hwcap_features(std::uint64_t hwcap) {
  Features f;
  f.neon = (hwcap & hwcap_bits::kArmNeon) != 0;
  return f;
}

// This CPU's features, asked of it on every call (cpuid, or the OS's
// auxiliary vector).
Features detect();

}  // namespace mcpi::cpu
