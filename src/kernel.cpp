// The one place that knows which kernels exist and which of them this CPU
// runs.
#include "kernel.h"

#include <array>

#if defined(MCPI_HAVE_AES_NI)
#include <cpuid.h>
#endif
#if defined(MCPI_HAVE_ARMV8_AES) && !defined(__ARM_FEATURE_AES) && defined(__linux__)
#include <sys/auxv.h>
#endif

namespace mcpi::kernel {
namespace {

bool always() { return true; }

#if defined(MCPI_HAVE_AES_NI)
// CPUID.1:ECX and CPUID.7.0:EBX/ECX feature bits.
constexpr unsigned kAesBit = 1U << 25U;
constexpr unsigned kOsxsaveBit = 1U << 27U;
constexpr unsigned kAvxBit = 1U << 28U;
constexpr unsigned kAvx2Bit = 1U << 5U;
constexpr unsigned kVaesBit = 1U << 9U;

bool has_aes_ni() {
  unsigned a = 0;
  unsigned b = 0;
  unsigned c = 0;
  unsigned d = 0;
  return __get_cpuid(1, &a, &b, &c, &d) != 0 && (c & kAesBit) != 0;
}

// VAES with AVX2, and an OS that saves the 256-bit registers on a switch.
bool has_vaes() {
  unsigned a = 0;
  unsigned b = 0;
  unsigned c = 0;
  unsigned d = 0;
  if (__get_cpuid(1, &a, &b, &c, &d) == 0 || (c & kAesBit) == 0 || (c & kOsxsaveBit) == 0 ||
      (c & kAvxBit) == 0) {
    return false;
  }
  unsigned xcr0 = 0;
  unsigned xcr0_high = 0;
  __asm__("xgetbv" : "=a"(xcr0), "=d"(xcr0_high) : "c"(0));
  constexpr unsigned kSseAndAvxState = 0x6;
  if ((xcr0 & kSseAndAvxState) != kSseAndAvxState) {
    return false;
  }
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

constexpr std::array kBuilt = {
    Kernel{"portable", always, draws_portable, trials_portable},
#if defined(MCPI_HAVE_AES_NI)
    Kernel{"aes-ni", has_aes_ni, draws_aes_ni, trials_aes_ni},
    Kernel{"vaes", has_vaes, draws_vaes, trials_vaes},
#endif
#if defined(MCPI_HAVE_ARMV8_AES)
    Kernel{"armv8-aes", has_armv8_aes, draws_armv8, trials_armv8},
#endif
};

// Asking the CPU is slow (a trap in a virtual machine), so it is asked once.
constinit const Kernel* chosen = nullptr;

}  // namespace

std::span<const Kernel> built() { return kBuilt; }

const Kernel& fastest() {
  if (chosen == nullptr) {
    chosen = &kBuilt.front();
    for (const Kernel& k : kBuilt) {
      if (k.runs_here()) {
        chosen = &k;
      }
    }
  }
  return *chosen;
}

}  // namespace mcpi::kernel
