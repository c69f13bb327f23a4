// Everything that runs on the x86-64 AES-NI instructions. Each function here
// has a portable counterpart that gives the same results and is its
// reference: ctr_draws_portable and run_trials_portable.
#include <immintrin.h>

#include "aes128.h"
#include "trial_loop.h"

namespace mcpi {
namespace {

// Eight blocks in flight hide the latency of the round instruction.
constexpr std::size_t kLanes = 8;

// Counter blocks first .. first + kLanes - 1, encrypted, with the top bit of
// every 16-bit draw cleared.
__attribute__((target("aes"))) inline void encrypt_lanes(
    const __m128i (&k)[11], std::uint64_t first,  // NOLINT(*-avoid-c-arrays)
    __m128i (&s)[kLanes]) {                       // NOLINT(*-avoid-c-arrays)
#pragma GCC unroll 8
  for (std::size_t j = 0; j < kLanes; ++j) {
    const std::uint64_t counter = first + j;
    s[j] = _mm_xor_si128(_mm_set_epi64x(0, static_cast<long long>(counter)), k[0]);
  }
#pragma GCC unroll 9
  for (std::size_t r = 1; r < 10; ++r) {
#pragma GCC unroll 8
    for (__m128i& lane : s) {
      lane = _mm_aesenc_si128(lane, k[r]);
    }
  }
  const __m128i draw_mask = _mm_set1_epi16(0x7FFF);
#pragma GCC unroll 8
  for (__m128i& lane : s) {
    lane = _mm_and_si128(_mm_aesenclast_si128(lane, k[10]), draw_mask);
  }
}

__attribute__((target("aes"))) inline void load_keys(
    const aes128::RoundKeys& keys, __m128i (&k)[11]) {  // NOLINT(*-avoid-c-arrays)
  for (std::size_t r = 0; r < 11; ++r) {
    k[r] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(keys[r].data()));
  }
}

// All ones in each 32-bit lane whose trial is a hit.
__attribute__((target("aes"))) inline __m128i hit_mask(__m128i trials) {
  const __m128i sum_of_squares = _mm_madd_epi16(trials, trials);
  return _mm_cmpgt_epi32(_mm_set1_epi32(32767 * 32767), sum_of_squares);
}

}  // namespace

bool aes128::has_aes_ni() { return __builtin_cpu_supports("aes"); }

__attribute__((target("aes"))) void aes128::ctr_draws_aes_ni(const RoundKeys& keys,
                                                             std::uint64_t first, std::size_t count,
                                                             std::uint16_t* out) {
  __m128i k[11];  // NOLINT(*-avoid-c-arrays): std::array drops the vector attributes
  load_keys(keys, k);
  __m128i s[kLanes];  // NOLINT(*-avoid-c-arrays)
  for (std::size_t i = 0; i < count; i += kLanes) {
    encrypt_lanes(k, first + i, s);
    for (std::size_t j = 0; j < kLanes && i + j < count; ++j) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8 * (i + j)), s[j]);
    }
  }
}

// The trial loop on whole blocks: each 32-bit word of a block is one trial,
// x in its low half and y in its high half, so a multiply-add of the word
// with itself gives x * x + y * y for four trials at once.
__attribute__((target("aes"))) std::int32_t run_trials_aes_ni(const aes128::RoundKeys& keys,
                                                              std::uint64_t first,
                                                              std::size_t blocks) {
  __m128i k[11];  // NOLINT(*-avoid-c-arrays)
  load_keys(keys, k);
  __m128i hits = _mm_setzero_si128();
  __m128i s[kLanes];  // NOLINT(*-avoid-c-arrays)
  std::size_t i = 0;
  for (; i + kLanes <= blocks; i += kLanes) {
    encrypt_lanes(k, first + i, s);
#pragma GCC unroll 8
    for (const __m128i lane : s) {
      hits = _mm_sub_epi32(hits, hit_mask(lane));
    }
  }
  if (i < blocks) {
    encrypt_lanes(k, first + i, s);
    for (std::size_t j = 0; i + j < blocks; ++j) {
      hits = _mm_sub_epi32(hits, hit_mask(s[j]));
    }
  }
  alignas(16) std::int32_t lanes[4];  // NOLINT(*-avoid-c-arrays)
  _mm_store_si128(reinterpret_cast<__m128i*>(lanes), hits);
  return lanes[0] + lanes[1] + lanes[2] + lanes[3];
}

}  // namespace mcpi
