// The kernel on the x86-64 AES-NI instructions: 128-bit AESENC, one block an
// instruction, with SSE2 for the hit test.
#include "kernel.h"

#if defined(MCPI_X86_AES_INTRINSICS)
#include <immintrin.h>

#define MCPI_AES_NI_TARGET __attribute__((target("aes")))

namespace mcpi::kernel {
namespace {

// Eight blocks in flight hide the four-cycle latency of AESENC on CPUs that
// start two of them a cycle.
constexpr std::size_t kLanes = 8;

using Keys = __m128i[11];       // NOLINT(*-avoid-c-arrays): std::array drops the vector attributes
using Lanes = __m128i[kLanes];  // NOLINT(*-avoid-c-arrays)

MCPI_AES_NI_TARGET inline void load_keys(const aes128::RoundKeys& keys, Keys& k) {
  for (std::size_t r = 0; r < 11; ++r) {
    k[r] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(keys[r].data()));
  }
}

// Counter blocks first .. first + kLanes - 1, encrypted, with the top bit of
// every 16-bit draw cleared.
MCPI_AES_NI_TARGET inline void encrypt_lanes(const Keys& k, std::uint64_t first, Lanes& s) {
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

// All ones in each 32-bit word whose trial is a hit: a multiply-add of the
// word with itself gives x * x + y * y, at most 2 * 32767^2 < 2^31.
MCPI_AES_NI_TARGET inline __m128i hit_mask(__m128i trials) {
  const __m128i sum_of_squares = _mm_madd_epi16(trials, trials);
  return _mm_cmpgt_epi32(_mm_set1_epi32(32767 * 32767), sum_of_squares);
}

}  // namespace

MCPI_AES_NI_TARGET void draws_aes_ni(const aes128::RoundKeys& keys, std::uint64_t first,
                                     std::size_t count, std::uint16_t* out) {
  Keys k;
  load_keys(keys, k);
  Lanes s;
  for (std::size_t i = 0; i < count; i += kLanes) {
    encrypt_lanes(k, first + i, s);
    for (std::size_t j = 0; j < kLanes && i + j < count; ++j) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8 * (i + j)), s[j]);
    }
  }
}

MCPI_AES_NI_TARGET std::int32_t trials_aes_ni(const aes128::RoundKeys& keys, std::uint64_t first,
                                              std::size_t blocks) {
  Keys k;
  load_keys(keys, k);
  __m128i hits = _mm_setzero_si128();
  Lanes s;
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
  hits = _mm_add_epi32(hits, _mm_shuffle_epi32(hits, 0x4E));
  hits = _mm_add_epi32(hits, _mm_shuffle_epi32(hits, 0xB1));
  return _mm_cvtsi128_si32(hits);
}

// One block in each instruction: the fastest where VAES is missing.
extern constinit const Kernel aes_ni{.name = "aes-ni",
                                     .label = "AES-NI kernel",
                                     .instructions = "AES-NI",
                                     .needs = {.aes_ni = true},
                                     .rank = 40,
                                     .draws = draws_aes_ni,
                                     .trials = trials_aes_ni};

}  // namespace mcpi::kernel

#else

namespace mcpi::kernel {
extern constinit const Kernel aes_ni{};  // not in this build
}  // namespace mcpi::kernel

#endif
