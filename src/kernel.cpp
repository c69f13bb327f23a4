// The one place that knows which kernels exist and which of them this CPU
// runs.
#include "kernel.h"

#include <array>

#if defined(MCPI_HAVE_AES_NI) || defined(MCPI_HAVE_BITSLICED_AVX)
#include <cpuid.h>
#endif
#if defined(__linux__) && ((defined(MCPI_HAVE_ARMV8_AES) && !defined(__ARM_FEATURE_AES)) || \
                           (defined(MCPI_HAVE_BITSLICED) && defined(__arm__)))
#include <sys/auxv.h>
#endif

namespace mcpi::kernel {
namespace {

bool always() { return true; }

#if defined(MCPI_HAVE_AES_NI) || defined(MCPI_HAVE_BITSLICED_AVX)
// CPUID.1:ECX feature bits.
constexpr unsigned kOsxsaveBit = 1U << 27U;
constexpr unsigned kAvxBit = 1U << 28U;

unsigned cpuid1_ecx() {
  unsigned a = 0;
  unsigned b = 0;
  unsigned c = 0;
  unsigned d = 0;
  return __get_cpuid(1, &a, &b, &c, &d) != 0 ? c : 0U;
}

// AVX, and an OS that saves its registers on a switch.
bool has_avx() {
  const unsigned c = cpuid1_ecx();
  if ((c & kOsxsaveBit) == 0 || (c & kAvxBit) == 0) {
    return false;
  }
  unsigned xcr0 = 0;
  unsigned xcr0_high = 0;
  __asm__("xgetbv" : "=a"(xcr0), "=d"(xcr0_high) : "c"(0));
  constexpr unsigned kSseAndAvxState = 0x6;
  return (xcr0 & kSseAndAvxState) == kSseAndAvxState;
}
#endif

#if defined(MCPI_HAVE_AES_NI)
// CPUID.1:ECX and CPUID.7.0:EBX/ECX feature bits.
constexpr unsigned kAesBit = 1U << 25U;
constexpr unsigned kAvx2Bit = 1U << 5U;
constexpr unsigned kVaesBit = 1U << 9U;

bool has_aes_ni() { return (cpuid1_ecx() & kAesBit) != 0; }

// VAES with AVX2.
bool has_vaes() {
  if (!has_aes_ni() || !has_avx()) {
    return false;
  }
  unsigned a = 0;
  unsigned b = 0;
  unsigned c = 0;
  unsigned d = 0;
  return __get_cpuid_count(7, 0, &a, &b, &c, &d) != 0 && (b & kAvx2Bit) != 0 && (c & kVaesBit) != 0;
}
#endif

#if defined(MCPI_HAVE_ARMV8_AES)
bool has_armv8_aes() {
#if defined(__ARM_FEATURE_AES)
  return true;  // the whole build targets the extension
#elif defined(__linux__)
  constexpr unsigned long kHwcapAes = 1UL << 3U;  // HWCAP_AES of AT_HWCAP
  return (getauxval(AT_HWCAP) & kHwcapAes) != 0;
#else
  return false;
#endif
}
#endif

#if defined(MCPI_HAVE_BITSLICED) && defined(__arm__) && !defined(__ARM_NEON)
// 32-bit ARM CPUs may lack NEON, which the bitsliced kernel is built for.
bool has_neon() {
#if defined(__linux__)
  constexpr unsigned long kHwcapNeon = 1UL << 12U;  // HWCAP_NEON of AT_HWCAP
  return (getauxval(AT_HWCAP) & kHwcapNeon) != 0;
#else
  return false;
#endif
}
#endif

// The bitsliced kernel beats the reference's tables only in 128-bit vector
// registers: SSE2 (every x86-64), NEON (on 32-bit ARM, asked at run time by
// has_neon) and WebAssembly's SIMD128 (where the build targets it).
// Elsewhere its vectors become pairs of 64-bit integers, which lose to
// tables; there it is still built and tested, but ranked below the
// reference, so that it is never picked.
#if defined(MCPI_HAVE_BITSLICED) && \
    (defined(__SSE2__) || defined(__arm__) || defined(__ARM_NEON) || defined(__wasm_simd128__))
#define MCPI_BITSLICED_IN_VECTORS
#endif

constexpr std::array kBuilt = {
#if defined(MCPI_HAVE_BITSLICED) && !defined(MCPI_BITSLICED_IN_VECTORS)
    Kernel{"bitsliced", always, draws_bitsliced, trials_bitsliced},
#endif
    Kernel{"portable", always, draws_portable, trials_portable},
#if defined(MCPI_BITSLICED_IN_VECTORS) && defined(__arm__) && !defined(__ARM_NEON)
    Kernel{"bitsliced-neon", has_neon, draws_bitsliced, trials_bitsliced},
#elif defined(MCPI_BITSLICED_IN_VECTORS)
    Kernel{"bitsliced", always, draws_bitsliced, trials_bitsliced},
#endif
#if defined(MCPI_HAVE_BITSLICED_AVX)
    Kernel{"bitsliced-avx", has_avx, draws_bitsliced_avx, trials_bitsliced_avx},
#endif
#if defined(MCPI_HAVE_AES_NI)
    Kernel{"aes-ni", has_aes_ni, draws_aes_ni, trials_aes_ni},
    Kernel{"vaes", has_vaes, draws_vaes, trials_vaes},
#endif
#if defined(MCPI_HAVE_ARMV8_AES)
    Kernel{"armv8-aes", has_armv8_aes, draws_armv8, trials_armv8},
#endif
};

const Kernel& last_that_runs_here() {
  const Kernel* chosen = &kBuilt.front();
  for (const Kernel& k : kBuilt) {
    if (k.runs_here()) {
      chosen = &k;
    }
  }
  return *chosen;
}

}  // namespace

std::span<const Kernel> built() { return kBuilt; }

const Kernel& fastest() {
  // Asking the CPU is slow (a trap in a virtual machine), so it is asked
  // once, and safely so should two threads ask at once.
  static const Kernel& chosen = last_that_runs_here();
  return chosen;
}

}  // namespace mcpi::kernel
