// The kernel on 512-bit VAES: VAESENC on ZMM registers, four blocks an
// instruction, with AVX-512F and AVX-512BW for the hit test and opmask
// registers for the tails, so that no tail falls back to a loop of blocks.
//
// Eight registers of four blocks in flight: LLVM 16's scheduling models
// (llvm-mca -instruction-info; docs/avx512.md) give 512-bit VAESENC a
// latency of 4 cycles and one start a cycle on Ice Lake, Tiger Lake and
// Sapphire Rapids, two on Zen 4 (LLVM has no Zen 5 model), so that
// 4 x 2 = 8 independent registers keep two AES units busy; with the eleven
// round keys that is 19 of the 32 ZMM registers.
//
// With MCPI_VAES512_ON_SIMDE the same source builds on SIMDe's AVX-512 and a
// VAES shim of 128-bit AES-NI (tests/simde/vaes512_on_simde.h), in its own
// namespace, for the tests of its logic on CPUs without AVX-512
// (tests/simde/).
#include "kernel.h"

#if defined(MCPI_X86_VAES512_INTRINSICS) || defined(MCPI_VAES512_ON_SIMDE)
#include <algorithm>

#if defined(MCPI_VAES512_ON_SIMDE)
// The including file (tests/simde/) has brought SIMDe and the shim.
#define MCPI_VAES512_TARGET
#define MCPI_VAES512_NAMESPACE mcpi::kernel::on_simde
#else
#include <immintrin.h>
#define MCPI_VAES512_TARGET __attribute__((target("avx512f,avx512bw,vaes")))
#define MCPI_VAES512_NAMESPACE mcpi::kernel
#endif

namespace MCPI_VAES512_NAMESPACE {
namespace {

constexpr std::size_t kLanes = 8;
constexpr std::size_t kBlocks = 4 * kLanes;

using Keys = __m512i[11];       // NOLINT(*-avoid-c-arrays): std::array drops the vector attributes
using Lanes = __m512i[kLanes];  // NOLINT(*-avoid-c-arrays)

// The zero-masking forms with every bit set, of broadcast here and of
// extract below, are the same instructions as the plain ones, which GCC 12's
// headers build on an "undefined" vector that its -Wmaybe-uninitialized
// takes for a read of an uninitialised one (GCC bug 105593).
constexpr auto kAllWords = static_cast<__mmask16>(0xFFFF);
constexpr auto kAllQuads = static_cast<__mmask8>(0xFF);

MCPI_VAES512_TARGET inline void load_keys(const aes128::RoundKeys& keys, Keys& k) {
  for (std::size_t r = 0; r < 11; ++r) {
    k[r] = _mm512_maskz_broadcast_i32x4(
        kAllWords, _mm_loadu_si128(reinterpret_cast<const __m128i*>(keys[r].data())));
  }
}

// Counter blocks first .. first + kBlocks - 1, encrypted, with the top bit of
// every 16-bit draw cleared; lane j holds blocks first + 4j .. first + 4j + 3,
// one in each 128-bit quarter.
MCPI_VAES512_TARGET inline void encrypt_lanes(const Keys& k, std::uint64_t first, Lanes& s) {
  // Each counter is summed unsigned, as the counter wraps at 2^64, and added
  // to per 64-bit word, so the wrap stays in its own block.
  std::uint64_t c[4];  // NOLINT(*-avoid-c-arrays)
  for (std::size_t b = 0; b < 4; ++b) {
    c[b] = first + b;
  }
  __m512i counters =
      _mm512_set_epi64(0, static_cast<long long>(c[3]), 0, static_cast<long long>(c[2]), 0,
                       static_cast<long long>(c[1]), 0, static_cast<long long>(c[0]));
  const __m512i four = _mm512_set_epi64(0, 4, 0, 4, 0, 4, 0, 4);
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
  const __m512i draw_mask = _mm512_set1_epi16(0x7FFF);
#pragma GCC unroll 8
  for (__m512i& lane : s) {
    lane = _mm512_and_si512(_mm512_aesenclast_epi128(lane, k[10]), draw_mask);
  }
}

// The words of a lane whose trial is a hit: a multiply-add of the word with
// itself gives x * x + y * y, at most 2 * 32767^2 < 2^31.
MCPI_VAES512_TARGET inline __mmask16 hit_mask(__m512i trials) {
  const __m512i sum_of_squares = _mm512_madd_epi16(trials, trials);
  return _mm512_cmpgt_epi32_mask(_mm512_set1_epi32(32767 * 32767), sum_of_squares);
}

// Of lane j of a group of which `rest` blocks count, how many do: 0 to 4.
constexpr std::size_t blocks_in_lane(std::size_t rest, std::size_t j) {
  return std::min<std::size_t>(rest - std::min(rest, 4 * j), 4);
}

}  // namespace

MCPI_VAES512_TARGET void draws_vaes512(const aes128::RoundKeys& keys, std::uint64_t first,
                                       std::size_t count, std::uint16_t* out) {
  Keys k;
  load_keys(keys, k);
  Lanes s;
  std::size_t i = 0;
  for (; i + kBlocks <= count; i += kBlocks) {
    encrypt_lanes(k, first + i, s);
#pragma GCC unroll 8
    for (std::size_t j = 0; j < kLanes; ++j) {
      _mm512_storeu_si512(out + 8 * (i + 4 * j), s[j]);
    }
  }
  if (i < count) {
    // The last, partial group: each lane stores its blocks before the end,
    // two 64-bit words a block, under a mask.
    encrypt_lanes(k, first + i, s);
    const std::size_t rest = count - i;
    for (std::size_t j = 0; j < kLanes && 4 * j < rest; ++j) {
      const auto words = static_cast<__mmask8>((1U << (2 * blocks_in_lane(rest, j))) - 1);
      _mm512_mask_storeu_epi64(out + 8 * (i + 4 * j), words, s[j]);
    }
  }
}

MCPI_VAES512_TARGET std::int32_t trials_vaes512(const aes128::RoundKeys& keys, std::uint64_t first,
                                                std::size_t blocks) {
  Keys k;
  load_keys(keys, k);
  // One count a 32-bit word; each lane's own count is at most the whole's.
  __m512i hits = _mm512_setzero_si512();
  const __m512i one = _mm512_set1_epi32(1);
  Lanes s;
  std::size_t i = 0;
  for (; i + kBlocks <= blocks; i += kBlocks) {
    encrypt_lanes(k, first + i, s);
#pragma GCC unroll 8
    for (const __m512i lane : s) {
      hits = _mm512_mask_add_epi32(hits, hit_mask(lane), hits, one);
    }
  }
  if (i < blocks) {
    // The last, partial group: only the words of blocks before the end count.
    encrypt_lanes(k, first + i, s);
    const std::size_t rest = blocks - i;
    for (std::size_t j = 0; j < kLanes; ++j) {
      const auto counted = static_cast<__mmask16>((1U << (4 * blocks_in_lane(rest, j))) - 1);
      hits =
          _mm512_mask_add_epi32(hits, static_cast<__mmask16>(hit_mask(s[j]) & counted), hits, one);
    }
  }
  const __m256i half = _mm256_add_epi32(_mm512_maskz_extracti64x4_epi64(kAllQuads, hits, 0),
                                        _mm512_maskz_extracti64x4_epi64(kAllQuads, hits, 1));
  __m128i sum = _mm_add_epi32(_mm256_castsi256_si128(half), _mm256_extracti128_si256(half, 1));
  sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, 0x4E));
  sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, 0xB1));
  return _mm_cvtsi128_si32(sum);
}

#if !defined(MCPI_VAES512_ON_SIMDE)
// Four blocks in each instruction, where the CPU has AVX-512F, AVX-512BW and
// VAES and the OS saves the ZMM state; AVX2 too, as the sum of the counts
// ends in VEX instructions on YMM registers (VEXTRACTI128, VINSERTI128) and
// AVX-512F lets the compiler use any of AVX2's. Ranked above the 256-bit
// VAES kernel, as LLVM's models have it faster on every CPU that has both
// (docs/avx512.md).
extern constinit const Kernel vaes512{
    .name = "vaes512",
    .label = "512-bit VAES kernel",
    .instructions = "AVX-512 VAES",
    .needs = {.avx = true, .avx2 = true, .vaes = true, .avx512f = true, .avx512bw = true},
    .rank = 60,
    .draws = draws_vaes512,
    .trials = trials_vaes512};
#endif

}  // namespace MCPI_VAES512_NAMESPACE

#else

namespace mcpi::kernel {
extern constinit const Kernel vaes512{};  // not in this build
}  // namespace mcpi::kernel

#endif
