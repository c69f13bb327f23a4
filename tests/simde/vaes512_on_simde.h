// The AVX-512 that src/kernel_vaes512.cpp uses, on a CPU without it: SIMDe's
// portable AVX-512F and BW under the intrinsics' own names
// (SIMDE_ENABLE_NATIVE_ALIASES), and, written here, what SIMDe 0.7.4 lacks:
// VAES on 512-bit vectors as four 128-bit AES-NI rounds, the masked 64-bit
// store and the zero-masking 256-bit extract; and the zero-masking broadcast,
// whose SIMDe form GCC 16 warns of. What it runs is the kernel's
// logic (lanes, counters, masks, tails), not the compiler's AVX-512 code.
#pragma once

#include <cstdint>
#include <cstring>

// The compiler's own intrinsics come first: SIMDe 0.7.4 then uses Clang 16's
// BF16 vector types as its own, where otherwise it would define types of the
// same names that clash with them.
#include <immintrin.h>
// Clang's intrinsics define __mmask64 as a type, not a macro, so SIMDe 0.8,
// which asks `defined(__mmask64)`, would define it again, as another type
// than Clang's. Naming it as a macro of itself tells SIMDe it is there.
#if defined(__clang__)
#define __mmask64 __mmask64  // NOLINT(bugprone-reserved-identifier)
#endif
#define SIMDE_ENABLE_NATIVE_ALIASES
#include <simde/x86/avx512.h>

namespace mcpi::kernel::on_simde::shim {

// The four 128-bit blocks of a 512-bit vector, block 0 the lowest.
struct Quarters {
  __m128i block[4];  // NOLINT(*-avoid-c-arrays)
};

inline Quarters quarters(simde__m512i v) {
  Quarters q{};
  static_assert(sizeof q == sizeof v);
  std::memcpy(&q, &v, sizeof v);
  return q;
}

inline simde__m512i whole(const Quarters& q) {
  simde__m512i v;
  std::memcpy(&v, &q, sizeof v);
  return v;
}

// VAESENC and VAESENCLAST: each 128-bit block with its own quarter of the
// key, as the instruction defines them (Intel SDM vol. 2A, "VAESENC").
__attribute__((target("aes"))) inline simde__m512i aesenc(simde__m512i v, simde__m512i key) {
  Quarters s = quarters(v);
  const Quarters k = quarters(key);
  for (int i = 0; i < 4; ++i) {
    s.block[i] = _mm_aesenc_si128(s.block[i], k.block[i]);
  }
  return whole(s);
}

__attribute__((target("aes"))) inline simde__m512i aesenclast(simde__m512i v, simde__m512i key) {
  Quarters s = quarters(v);
  const Quarters k = quarters(key);
  for (int i = 0; i < 4; ++i) {
    s.block[i] = _mm_aesenclast_si128(s.block[i], k.block[i]);
  }
  return whole(s);
}

// VMOVDQU64 to memory under a mask: only the 64-bit words whose bit is set
// are written; the others are not touched.
inline void mask_storeu_epi64(void* out, simde__mmask8 mask, simde__m512i v) {
  std::uint64_t words[8];  // NOLINT(*-avoid-c-arrays)
  std::memcpy(words, &v, sizeof words);
  for (unsigned i = 0; i < 8; ++i) {
    if (((static_cast<unsigned>(mask) >> i) & 1U) != 0) {
      std::memcpy(static_cast<unsigned char*>(out) + std::size_t{8} * i, &words[i], 8);
    }
  }
}

// VEXTRACTI64X4 with zero masking: half `high` of v, with the words whose
// mask bit is clear set to zero.
inline simde__m256i maskz_extracti64x4_epi64(simde__mmask8 mask, simde__m512i v, int high) {
  std::uint64_t words[8];  // NOLINT(*-avoid-c-arrays)
  std::memcpy(words, &v, sizeof words);
  std::uint64_t half[4];  // NOLINT(*-avoid-c-arrays)
  for (unsigned i = 0; i < 4; ++i) {
    half[i] = ((static_cast<unsigned>(mask) >> i) & 1U) != 0
                  ? words[4 * static_cast<unsigned>(high != 0) + i]
                  : 0;
  }
  simde__m256i r;
  std::memcpy(&r, half, sizeof r);
  return r;
}

// VBROADCASTI32X4 with zero masking: the four 32-bit words of `a` in every
// quarter, with the words whose mask bit is clear set to zero. Written here,
// as SIMDe's builds it from a vector that it leaves uninitialized before
// filling every word in a loop, which GCC 16 takes for a use of an
// uninitialized value.
inline simde__m512i maskz_broadcast_i32x4(simde__mmask16 mask, simde__m128i a) {
  std::uint32_t block[4];  // NOLINT(*-avoid-c-arrays)
  std::memcpy(block, &a, sizeof block);
  std::uint32_t words[16];  // NOLINT(*-avoid-c-arrays)
  for (unsigned i = 0; i < 16; ++i) {
    words[i] = ((static_cast<unsigned>(mask) >> i) & 1U) != 0 ? block[i % 4] : 0;
  }
  simde__m512i r;
  std::memcpy(&r, words, sizeof r);
  return r;
}

}  // namespace mcpi::kernel::on_simde::shim

// The kernel calls the intrinsics by their own names, which are reserved
// identifiers.
// NOLINTBEGIN(bugprone-reserved-identifier)
// SIMDe 0.7.4 names the mask types only where it defines them itself, and
// gives _mm512_madd_epi16's alias four parameters.
#if !defined(__mmask8)
#define __mmask8 simde__mmask8
#define __mmask16 simde__mmask16
#endif
#undef _mm512_madd_epi16
#define _mm512_madd_epi16(a, b) simde_mm512_madd_epi16(a, b)
#undef _mm512_aesenc_epi128
#undef _mm512_aesenclast_epi128
#undef _mm512_mask_storeu_epi64
#undef _mm512_maskz_extracti64x4_epi64
#undef _mm512_maskz_broadcast_i32x4
#define _mm512_aesenc_epi128 mcpi::kernel::on_simde::shim::aesenc
#define _mm512_aesenclast_epi128 mcpi::kernel::on_simde::shim::aesenclast
#define _mm512_mask_storeu_epi64 mcpi::kernel::on_simde::shim::mask_storeu_epi64
#define _mm512_maskz_extracti64x4_epi64 mcpi::kernel::on_simde::shim::maskz_extracti64x4_epi64
#define _mm512_maskz_broadcast_i32x4 mcpi::kernel::on_simde::shim::maskz_broadcast_i32x4
// NOLINTEND(bugprone-reserved-identifier)
