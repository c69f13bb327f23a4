// The one place that asks the CPU what it has. On x86-64 that is CPUID and
// XGETBV, whose words x86_features (cpu_features.h) reads; on ARM Linux, the
// hardware capabilities in the auxiliary vector.
#include "cpu_features.h"

#include <cstdint>

#if (defined(__x86_64__) || defined(_M_X64)) && (defined(__GNUC__) || defined(__clang__))
#include <cpuid.h>
#endif
#if (defined(__aarch64__) || defined(__arm__)) && defined(__linux__)
#include <sys/auxv.h>
#endif

namespace mcpi::cpu {
namespace {

#if defined(__x86_64__) || defined(_M_X64)
// CPUID of a leaf and subleaf; all zero where the CPU has no such leaf. Each
// compiler spells the instruction its own way: this function and xcr0 are
// the only ones that differ (MSVC's would call __cpuidex and _xgetbv).
CpuidWords cpuid(unsigned leaf, unsigned subleaf) {
  CpuidWords r;
#if defined(__GNUC__) || defined(__clang__)
  if (__get_cpuid_count(leaf, subleaf, &r.eax, &r.ebx, &r.ecx, &r.edx) == 0) {
    return {};
  }
#else
  static_cast<void>(leaf);
  static_cast<void>(subleaf);
#endif
  return r;
}

// XCR0, the register states that the OS saves on a switch; read_x86_registers
// reads it only where CPUID reports OSXSAVE, as XGETBV faults elsewhere.
std::uint64_t xcr0() {
#if defined(__GNUC__) || defined(__clang__)
  unsigned low = 0;
  unsigned high = 0;
  __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  return (std::uint64_t{high} << 32U) | low;
#else
  return 0;
#endif
}

Features ask_cpu() { return x86_features(read_x86_registers(cpuid, xcr0)); }

#elif defined(__aarch64__) || defined(__arm__)
Features ask_cpu() {
  Features f;
  // What the whole build targets, every CPU that runs it has.
#if defined(__aarch64__) || defined(__ARM_NEON)
  f.neon = true;
#endif
#if defined(__aarch64__) && defined(__ARM_FEATURE_AES)
  f.armv8_aes = true;
#endif
#if defined(__linux__)
  const std::uint64_t hwcap = getauxval(AT_HWCAP);
#if defined(__aarch64__)
  f.armv8_aes = f.armv8_aes || aarch64_hwcap_features(hwcap).armv8_aes;
#else
  f.neon = f.neon || arm_hwcap_features(hwcap).neon;
#endif
#endif
  return f;
}

#else
// No kernel of other architectures asks the CPU anything.
Features ask_cpu() { return {}; }
#endif

}  // namespace

Features detect() { return ask_cpu(); }

}  // namespace mcpi::cpu
