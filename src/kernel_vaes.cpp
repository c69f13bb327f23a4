// The kernel on the x86-64 VAES instructions: 256-bit VAESENC, two blocks an
// instruction, with AVX2 for the hit test.
#include "kernel.h"

#if defined(MCPI_X86_AES_INTRINSICS)
#include <immintrin.h>

#define MCPI_VAES_TARGET __attribute__((target("aes,vaes,avx2")))

namespace mcpi::kernel {
namespace {

// Eight registers of two blocks each in flight hide the latency of VAESENC;
// the other eight registers hold the round keys as they come.
constexpr std::size_t kLanes = 8;
constexpr std::size_t kBlocks = 2 * kLanes;

using Keys = __m256i[11];       // NOLINT(*-avoid-c-arrays): std::array drops the vector attributes
using Lanes = __m256i[kLanes];  // NOLINT(*-avoid-c-arrays)

MCPI_VAES_TARGET inline void load_keys(const aes128::RoundKeys& keys, Keys& k) {
  for (std::size_t r = 0; r < 11; ++r) {
    k[r] = _mm256_broadcastsi128_si256(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(keys[r].data())));
  }
}

// Counter blocks first .. first + kBlocks - 1, encrypted, with the top bit of
// every 16-bit draw cleared; lane j holds blocks first + 2j and first + 2j + 1.
MCPI_VAES_TARGET inline void encrypt_lanes(const Keys& k, std::uint64_t first, Lanes& s) {
  // The next counter is summed unsigned, as the counter wraps at 2^64; a sum
  // in long long would overflow at 2^63 - 1.
  const std::uint64_t second = first + 1;
  __m256i counters =
      _mm256_set_epi64x(0, static_cast<long long>(second), 0, static_cast<long long>(first));
  const __m256i two = _mm256_set_epi64x(0, 2, 0, 2);
#pragma GCC unroll 8
  for (__m256i& lane : s) {
    lane = _mm256_xor_si256(counters, k[0]);
    counters = _mm256_add_epi64(counters, two);
  }
#pragma GCC unroll 9
  for (std::size_t r = 1; r < 10; ++r) {
#pragma GCC unroll 8
    for (__m256i& lane : s) {
      lane = _mm256_aesenc_epi128(lane, k[r]);
    }
  }
  const __m256i draw_mask = _mm256_set1_epi16(0x7FFF);
#pragma GCC unroll 8
  for (__m256i& lane : s) {
    lane = _mm256_and_si256(_mm256_aesenclast_epi128(lane, k[10]), draw_mask);
  }
}

// All ones in each 32-bit word whose trial is a hit: a multiply-add of the
// word with itself gives x * x + y * y, at most 2 * 32767^2 < 2^31.
MCPI_VAES_TARGET inline __m256i hit_mask(__m256i trials) {
  const __m256i sum_of_squares = _mm256_madd_epi16(trials, trials);
  return _mm256_cmpgt_epi32(_mm256_set1_epi32(32767 * 32767), sum_of_squares);
}

}  // namespace

MCPI_VAES_TARGET void draws_vaes(const aes128::RoundKeys& keys, std::uint64_t first,
                                 std::size_t count, std::uint16_t* out) {
  Keys k;
  load_keys(keys, k);
  Lanes s;
  for (std::size_t i = 0; i < count; i += kBlocks) {
    encrypt_lanes(k, first + i, s);
    if (i + kBlocks <= count) {
#pragma GCC unroll 8
      for (std::size_t j = 0; j < kLanes; ++j) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 8 * (i + 2 * j)), s[j]);
      }
      continue;
    }
    for (std::size_t b = 0; i + b < count; ++b) {  // the last, partial group
      const __m128i block =
          b % 2 == 0 ? _mm256_castsi256_si128(s[b / 2]) : _mm256_extracti128_si256(s[b / 2], 1);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8 * (i + b)), block);
    }
  }
}

MCPI_VAES_TARGET std::int32_t trials_vaes(const aes128::RoundKeys& keys, std::uint64_t first,
                                          std::size_t blocks) {
  Keys k;
  load_keys(keys, k);
  __m256i hits = _mm256_setzero_si256();
  Lanes s;
  std::size_t i = 0;
  for (; i + kBlocks <= blocks; i += kBlocks) {
    encrypt_lanes(k, first + i, s);
#pragma GCC unroll 8
    for (const __m256i lane : s) {
      hits = _mm256_sub_epi32(hits, hit_mask(lane));
    }
  }
  if (i < blocks) {
    // The last, partial group: only the words of blocks before the end count.
    encrypt_lanes(k, first + i, s);
    const auto rest = static_cast<int>(blocks - i);
    __m256i block_of_word = _mm256_set_epi32(1, 1, 1, 1, 0, 0, 0, 0);
    for (const __m256i lane : s) {
      const __m256i counts = _mm256_cmpgt_epi32(_mm256_set1_epi32(rest), block_of_word);
      hits = _mm256_sub_epi32(hits, _mm256_and_si256(hit_mask(lane), counts));
      block_of_word = _mm256_add_epi32(block_of_word, _mm256_set1_epi32(2));
    }
  }
  __m128i sum = _mm_add_epi32(_mm256_castsi256_si128(hits), _mm256_extracti128_si256(hits, 1));
  sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, 0x4E));
  sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, 0xB1));
  return _mm_cvtsi128_si32(sum);
}

// Two blocks in each instruction, where the CPU has VAES and AVX2; its
// target also lets the compiler use AES-NI.
extern constinit const Kernel vaes{
    .name = "vaes",
    .label = "VAES kernel",
    .instructions = "VAES",
    .needs = {.aes_ni = true, .avx = true, .avx2 = true, .vaes = true},
    .rank = 50,
    .draws = draws_vaes,
    .trials = trials_vaes};

}  // namespace mcpi::kernel

#else

namespace mcpi::kernel {
extern constinit const Kernel vaes{};  // not in this build
}  // namespace mcpi::kernel

#endif
