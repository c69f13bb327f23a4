// The bitsliced kernel's vector: four 32-bit lanes in the compilers' generic
// vector type, which becomes SSE2 or AVX on x86-64, NEON on ARM, SIMD128 in
// WebAssembly and pairs of integers elsewhere; and the few operations that
// some instruction set does better when they are spelled in its own way.
#pragma once

#include <cstdint>

// 32-bit ARM builds also target CPUs without NEON, so the kernel's functions
// ask for NEON themselves; the kernel runs only where kernel.cpp finds it.
#if defined(__arm__) && !defined(__ARM_NEON) && defined(__clang__)
#define MCPI_BITSLICED_TARGET __attribute__((target("neon")))
#elif defined(__arm__) && !defined(__ARM_NEON)
#define MCPI_BITSLICED_TARGET __attribute__((target("fpu=neon")))
#else
#define MCPI_BITSLICED_TARGET
#endif

// On 32-bit ARM some of the kernel is NEON assembly, in little-endian builds
// only: the assembly numbers lanes as NEON's loads do, which is the order of
// the vector types there alone. With GCC, some shuffles are one line of
// assembly each (MCPI_BITSLICED_ARM32_SHUFFLES), where GCC makes several
// instructions of one. Where the compiler optimises, the S-box circuit and
// MixColumns are assembly too (MCPI_BITSLICED_ARM32_ASM, see rounds.h):
// unoptimised, GCC cannot find registers for the circuit's nine pointers,
// so the C++ form serves there.
#if defined(__arm__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#if !defined(__clang__)
#define MCPI_BITSLICED_ARM32_SHUFFLES
#endif
#if defined(__OPTIMIZE__)
#define MCPI_BITSLICED_ARM32_ASM
#endif
#endif

// On 32-bit x86 without SSE (Debian's i386 baseline), GCC notes that a
// function that returns a 16-byte vector has another ABI there than with
// SSE. Every function of this kernel that takes or returns a Vector is
// inlined within kernel_bitsliced.cpp, so no call crosses that ABI: the
// note is turned off for this kernel's translation unit alone.
#if defined(__i386__) && !defined(__SSE__) && defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

// The helpers are inlined into the entry points, so that the vectors stay in
// registers; the S-box, which stays out of line, carries the entry points'
// target itself.
#define MCPI_BITSLICED_INLINE [[gnu::always_inline]] inline
#define MCPI_BITSLICED_LAMBDA_INLINE __attribute__((always_inline))

// The functions that run the loop start on a 64-byte boundary: the same
// instructions took a fifth longer where the linker happened to put them at
// another offset within a cache line (measured on Zen 3), which made their
// speed a matter of what else the binary holds.
#define MCPI_BITSLICED_ALIGNED [[gnu::aligned(64)]]

namespace mcpi::kernel {
namespace {

using Vector = std::uint32_t __attribute__((vector_size(16)));

// Lane i of the result is lane I[i] of a, or lane I[i] - 4 of b where I[i]
// is 4 or more. GCC has __builtin_shufflevector only from version 12 on;
// before that, __builtin_shuffle with a constant mask does the same.
template <int I0, int I1, int I2, int I3>
MCPI_BITSLICED_INLINE Vector shuffle(Vector a, Vector b) {
#if __has_builtin(__builtin_shufflevector)
  return __builtin_shufflevector(a, b, I0, I1, I2, I3);
#else
  // GCC 11 takes the shared parts of a run for unset where encrypt_group
  // reads them through this function: a false alarm, silenced below as it is
  // at the callers (rounds.h).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
  return __builtin_shuffle(a, b, Vector{I0, I1, I2, I3});
#pragma GCC diagnostic pop
#endif
}

// Lane c of the result is lane (c + N) % 4 of v.
template <int N>
MCPI_BITSLICED_INLINE Vector rotate_lanes(Vector v) {
  if constexpr (N == 0) {
    return v;
  } else {
    return shuffle<N, (N + 1) % 4, (N + 2) % 4, (N + 3) % 4>(v, v);
  }
}

// Lane 0 of v in every lane. NEON has this as one instruction (vdup), but
// GCC 12 for 32-bit ARM makes it from no spelling of the shuffle: it looks
// up every lane in a table in memory instead (two vtbl). Clang makes the
// vdup from the shuffle itself, where NEON is the build's FPU.
MCPI_BITSLICED_INLINE Vector lane0_everywhere(Vector v) {
#if defined(MCPI_BITSLICED_ARM32_SHUFFLES)
  Vector out;
  __asm__("vdup.32 %q0, %e1[0]" : "=w"(out) : "w"(v));
  return out;
#else
  return shuffle<0, 0, 0, 0>(v, v);
#endif
}

// Exchanges the bits of b under Mask with those of a under Mask << Shift.
template <std::uint32_t Mask, unsigned Shift>
MCPI_BITSLICED_INLINE void swap_bits(Vector& a, Vector& b) {
#if defined(MCPI_BITSLICED_ARM32_SHUFFLES)
  // NEON exchanges the odd bytes or half-words of a with the even ones of
  // b in one instruction (vtrn), and shifts a nibble into place in another
  // (vsri, vsli), where GCC 12 compiles the shifts and masks below into six
  // instructions.
  if constexpr (Mask == 0x00FF00FF && Shift == 8) {
    __asm__("vtrn.8 %q0, %q1" : "+w"(a), "+w"(b));
    return;
  } else if constexpr (Mask == 0x0000FFFF && Shift == 16) {
    __asm__("vtrn.16 %q0, %q1" : "+w"(a), "+w"(b));
    return;
  } else if constexpr (Mask == 0x0F0F0F0F && Shift == 4) {
    const Vector b0 = b;
    __asm__("vsri.8 %q0, %q1, #4" : "+w"(b) : "w"(a));
    __asm__("vsli.8 %q0, %q1, #4" : "+w"(a) : "w"(b0));
    return;
  }
#endif
  const Vector t = ((a >> Shift) ^ b) & Mask;
  b ^= t;
  a ^= t << Shift;
}

}  // namespace
}  // namespace mcpi::kernel
