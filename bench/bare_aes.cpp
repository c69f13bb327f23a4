#include "bare_aes.h"

#include <array>
#include <string_view>

#include "kernel.h"

#if defined(MCPI_X86_AES_INTRINSICS)
#include <immintrin.h>
#endif

namespace mcpi::bench {

#if defined(MCPI_X86_VAES512_INTRINSICS)
BareBlocksFunction bare_vaes512;
#endif

namespace {

#if defined(MCPI_X86_AES_INTRINSICS)
// The kernel of that name: each bare loop shares its kernel's CPU check.
const kernel::Kernel* kernel_named(const char* name) {
  for (const kernel::Kernel& k : kernel::built()) {
    if (k.name == name) {
      return &k;
    }
  }
  return nullptr;
}

bool has_aes_ni() { return kernel::runs_here(*kernel_named("aes-ni")); }
bool has_vaes() { return kernel::runs_here(*kernel_named("vaes")); }
#if defined(MCPI_X86_VAES512_INTRINSICS)
bool has_vaes512() { return kernel::runs_here(*kernel_named("vaes512")); }
#endif

// Eight blocks in flight, as in the AES-NI kernel.
__attribute__((target("aes"))) std::uint64_t bare_aes_ni(const aes128::RoundKeys& keys,
                                                         std::size_t blocks) {
  __m128i k[11];  // NOLINT(*-avoid-c-arrays)
  for (std::size_t r = 0; r < 11; ++r) {
    k[r] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(keys[r].data()));
  }
  __m128i fold = _mm_setzero_si128();
  for (std::size_t i = 0; i < blocks; i += 8) {
    __m128i s[8];  // NOLINT(*-avoid-c-arrays)
#pragma GCC unroll 8
    for (std::size_t j = 0; j < 8; ++j) {
      const std::uint64_t counter = i + j;
      s[j] = _mm_xor_si128(_mm_set_epi64x(0, static_cast<long long>(counter)), k[0]);
    }
#pragma GCC unroll 9
    for (std::size_t r = 1; r < 10; ++r) {
#pragma GCC unroll 8
      for (__m128i& lane : s) {
        lane = _mm_aesenc_si128(lane, k[r]);
      }
    }
#pragma GCC unroll 8
    for (const __m128i lane : s) {
      fold = _mm_xor_si128(fold, _mm_aesenclast_si128(lane, k[10]));
    }
  }
  return static_cast<std::uint64_t>(_mm_cvtsi128_si64(fold));
}

// Sixteen blocks in flight, two in each register, as in the VAES kernel.
__attribute__((target("aes,vaes,avx2"))) std::uint64_t bare_vaes(const aes128::RoundKeys& keys,
                                                                 std::size_t blocks) {
  __m256i k[11];  // NOLINT(*-avoid-c-arrays)
  for (std::size_t r = 0; r < 11; ++r) {
    k[r] = _mm256_broadcastsi128_si256(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(keys[r].data())));
  }
  __m256i fold = _mm256_setzero_si256();
  const __m256i two = _mm256_set_epi64x(0, 2, 0, 2);
  for (std::size_t i = 0; i < blocks; i += 16) {
    // The counters are summed as unsigned and then converted, so that no
    // signed sum overflows at 2^63 - 1.
    const std::uint64_t first = i;
    const std::uint64_t second = first + 1;
    __m256i counters =
        _mm256_set_epi64x(0, static_cast<long long>(second), 0, static_cast<long long>(first));
    __m256i s[8];  // NOLINT(*-avoid-c-arrays)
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
#pragma GCC unroll 8
    for (const __m256i lane : s) {
      fold = _mm256_xor_si256(fold, _mm256_aesenclast_epi128(lane, k[10]));
    }
  }
  return static_cast<std::uint64_t>(_mm256_extract_epi64(fold, 0));
}

constexpr std::array kBare = {BareBlocks{"aes-ni", has_aes_ni, bare_aes_ni},
                              BareBlocks{"vaes", has_vaes, bare_vaes},
#if defined(MCPI_X86_VAES512_INTRINSICS)
                              // In bare_vaes512.cpp; it counts the hits in the same pass.
                              BareBlocks{"vaes512", has_vaes512, bare_vaes512}
#endif
};
#else
constexpr std::array<BareBlocks, 0> kBare = {};
#endif

}  // namespace

std::span<const BareBlocks> bare_blocks() { return kBare; }

}  // namespace mcpi::bench
