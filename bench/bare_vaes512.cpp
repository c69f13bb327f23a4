// The floor of the 512-bit VAES kernel: a run's counter blocks encrypted
// with 512-bit VAESENC, with eight registers of four blocks each in flight,
// and their hits counted in the same pass, without the kernel's tails, its
// checks or the calls of the trial loop. Where the kernel is not built, this
// file compiles to nothing.
#include "kernel.h"

#if defined(MCPI_X86_VAES512_INTRINSICS)
#include <immintrin.h>

namespace mcpi::bench {

// The hits of blocks 0 .. blocks - 1, where blocks is a whole number of
// groups of 32.
__attribute__((target("avx512f,avx512bw,vaes"))) std::uint64_t bare_vaes512(
    const aes128::RoundKeys& keys, std::size_t blocks) {
  __m512i k[11];  // NOLINT(*-avoid-c-arrays)
  for (std::size_t r = 0; r < 11; ++r) {
    k[r] = _mm512_maskz_broadcast_i32x4(
        static_cast<__mmask16>(0xFFFF),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(keys[r].data())));
  }
  const __m512i four = _mm512_set_epi64(0, 4, 0, 4, 0, 4, 0, 4);
  const __m512i draw_mask = _mm512_set1_epi16(0x7FFF);
  const __m512i limit = _mm512_set1_epi32(32767 * 32767);
  const __m512i one = _mm512_set1_epi32(1);
  __m512i counters = _mm512_set_epi64(0, 3, 0, 2, 0, 1, 0, 0);
  __m512i hits = _mm512_setzero_si512();
  for (std::size_t i = 0; i < blocks; i += 32) {
    __m512i s[8];  // NOLINT(*-avoid-c-arrays)
#pragma GCC unroll 8
    for (__m512i& lane : s) {
      lane = _mm512_xor_si512(counters, k[0]);
      counters = _mm512_add_epi64(counters, four);
    }
#pragma GCC unroll 9
    for (std::size_t r = 1; r < 10; ++r) {
#pragma GCC unroll 8
      for (__m512i& lane : s) {
        lane = _mm512_aesenc_epi128(lane, k[r]);
      }
    }
#pragma GCC unroll 8
    for (const __m512i lane : s) {
      const __m512i trials = _mm512_and_si512(_mm512_aesenclast_epi128(lane, k[10]), draw_mask);
      const __mmask16 hit = _mm512_cmpgt_epi32_mask(limit, _mm512_madd_epi16(trials, trials));
      hits = _mm512_mask_add_epi32(hits, hit, hits, one);
    }
  }
  alignas(64) std::uint32_t words[16];  // NOLINT(*-avoid-c-arrays)
  _mm512_store_si512(words, hits);
  std::uint64_t sum = 0;
  for (const std::uint32_t w : words) {
    sum += w;
  }
  return sum;
}

}  // namespace mcpi::bench

#endif
