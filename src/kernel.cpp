// The kernels of the build in the order of their speed, what each needs of
// the CPU, and the rule that picks one.
#include "kernel.h"

#include <array>

namespace mcpi::kernel {
namespace {

// What the CPU must have for each kernel: the extensions of the instructions
// it executes.
constexpr cpu::Features kAnyCpu{};
[[maybe_unused]] constexpr cpu::Features kNeon{.neon = true};
[[maybe_unused]] constexpr cpu::Features kAvx{.avx = true};
[[maybe_unused]] constexpr cpu::Features kAesNi{.aes_ni = true};
[[maybe_unused]] constexpr cpu::Features kVaes{.aes_ni = true, .avx2 = true, .vaes = true};
[[maybe_unused]] constexpr cpu::Features kArmv8Aes{.neon = true, .armv8_aes = true};

// A kernel of the build, whose runs_here asks this CPU for its needs.
template <cpu::Features Needs>
constexpr Kernel kernel(const char* name, DrawsFunction* draws, TrialsFunction* trials) {
  return {name, Needs, [] { return cpu::has_all(cpu::detect(), Needs); }, draws, trials};
}

// The bitsliced kernel beats the reference's tables only in 128-bit vector
// registers: SSE2 (every x86-64), NEON (on 32-bit ARM asked at run time) and
// WebAssembly's SIMD128. Elsewhere its vectors become pairs of 64-bit
// integers (as on s390x), which lose to tables; there it is still built and
// tested, but ranked below the reference, so that it is never picked.
#if defined(MCPI_HAVE_BITSLICED) && \
    (defined(__SSE2__) || defined(__arm__) || defined(__ARM_NEON) || defined(__wasm_simd128__))
#define MCPI_BITSLICED_IN_VECTORS
#endif

constexpr std::array kBuilt = {
#if defined(MCPI_HAVE_BITSLICED) && !defined(MCPI_BITSLICED_IN_VECTORS)
    kernel<kAnyCpu>("bitsliced", draws_bitsliced, trials_bitsliced),
#endif
    kernel<kAnyCpu>("portable", draws_portable, trials_portable),
#if defined(MCPI_BITSLICED_IN_VECTORS) && defined(__arm__) && !defined(__ARM_NEON)
    // Built for NEON in a build for CPUs that may lack it.
    kernel<kNeon>("bitsliced-neon", draws_bitsliced, trials_bitsliced),
#elif defined(MCPI_BITSLICED_IN_VECTORS)
    kernel<kAnyCpu>("bitsliced", draws_bitsliced, trials_bitsliced),
#endif
#if defined(MCPI_HAVE_BITSLICED_AVX)
    kernel<kAvx>("bitsliced-avx", draws_bitsliced_avx, trials_bitsliced_avx),
#endif
#if defined(MCPI_HAVE_AES_NI)
    kernel<kAesNi>("aes-ni", draws_aes_ni, trials_aes_ni),
    kernel<kVaes>("vaes", draws_vaes, trials_vaes),
#endif
#if defined(MCPI_HAVE_ARMV8_AES)
    kernel<kArmv8Aes>("armv8-aes", draws_armv8, trials_armv8),
#endif
};

}  // namespace

std::span<const Kernel> built() { return kBuilt; }

const Kernel& choose(const cpu::Features& cpu, std::span<const Kernel> kernels) {
  const Kernel* chosen = &kernels.front();
  for (const Kernel& k : kernels) {
    if (cpu::has_all(cpu, k.needs)) {
      chosen = &k;
    }
  }
  return *chosen;
}

const Kernel& fastest() {
  // Asking the CPU is slow (a trap in a virtual machine), so it is asked
  // once, and safely so should two threads ask at once.
  static const Kernel& chosen = choose(cpu::detect(), built());
  return chosen;
}

}  // namespace mcpi::kernel
