// The bitsliced kernel, for CPUs without AES instructions: AES-128 on 32
// counter blocks at once, on the compilers' generic vector types, so that one
// source becomes SSE2 on x86-64, NEON on ARM and SIMD128 in WebAssembly. On
// x86-64 it is compiled a second time for AVX (the _avx entry points), whose
// three-operand instructions save the register copies that SSE2 needs. On
// 32-bit ARM the S-box and MixColumns are NEON assembly that a tool writes
// from the circuit (bitsliced/arm32.inc).
//
// One translation unit, by role:
//   bitsliced/vector.h     the vector type, and what an instruction set
//                          spells better its own way
//   bitsliced/planes.h     a group's 32 blocks as bit planes
//   bitsliced/sbox.h       the S-box circuit
//   bitsliced/rounds.h     the round keys into planes, the rounds, the forms
//                          of SubBytes and MixColumns
//   bitsliced/transpose.h  the planes back to draws, and their hits
//   this file              the loop over groups and the entry points
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "kernel.h"

// Wherever the compiler has vector types; on x86-64 also in AVX's form.
#if defined(MCPI_VECTOR_EXTENSIONS) && !defined(MCPI_NO_BITSLICED)
#define MCPI_HAVE_BITSLICED 1
#if defined(__x86_64__) || defined(_M_X64)
#define MCPI_HAVE_BITSLICED_AVX 1
#endif
#endif

#if defined(MCPI_HAVE_BITSLICED)

#include "bitsliced/planes.h"
#include "bitsliced/rounds.h"
#include "bitsliced/transpose.h"
#include "bitsliced/vector.h"
#include "hit_test.h"

namespace mcpi::kernel {
namespace {

// The callers set the shared parts before the first group that reads them
// (their run starts as no run's number), which GCC cannot follow.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// Encrypts the groups that blocks first .. first + blocks - 1 touch, in
// order, and hands each to use(s, lo, hi, hits): its planes s, of which
// blocks lo .. hi - 1 of the group are in the range, and the hits so far,
// which it may add to. Returns the hits.
template <SubBytesRow* SubBytes, typename Use>
MCPI_BITSLICED_INLINE std::int32_t for_each_group(const aes128::RoundKeys& keys,
                                                  std::uint64_t first, std::size_t blocks,
                                                  Use&& use) {
  KeyPlanes k;
  key_planes(keys, k);
  Vector rest_column[8];  // NOLINT(*-avoid-c-arrays)
  Planes rest_rows;
  std::uint64_t run = ~std::uint64_t{0};  // none yet: first / kRun < 2^56
  Planes s;
  std::int32_t hits = 0;
  while (blocks > 0) {
    const std::size_t lo = first % kGroup;
    const std::size_t hi = blocks < kGroup - lo ? lo + blocks : kGroup;
    if (first / kRun != run) {
      run = first / kRun;
      shared_rounds(keys, first, rest_column, rest_rows);
    }
    encrypt_group<SubBytes>(keys, k, first - lo, rest_column, rest_rows, s);
    use(s, lo, hi, hits);
    first += hi - lo;
    blocks -= hi - lo;
  }
  return hits;
}

template <SubBytesRow* SubBytes>
MCPI_BITSLICED_INLINE void draws_in_groups(const aes128::RoundKeys& keys, std::uint64_t first,
                                           std::size_t count, std::uint16_t* out) {
  for_each_group<SubBytes>(keys, first, count,
                           [&out](Planes& s, std::size_t lo, std::size_t hi, std::int32_t& /*hits*/)
                               MCPI_BITSLICED_LAMBDA_INLINE {
                                 store_draws(s, lo, hi, out);
                                 out += 8 * (hi - lo);
                               });
}

template <SubBytesRow* SubBytes>
MCPI_BITSLICED_INLINE std::int32_t trials_in_groups(const aes128::RoundKeys& keys,
                                                    std::uint64_t first, std::size_t blocks) {
  return for_each_group<SubBytes>(keys, first, blocks,
                                  [](Planes& s, std::size_t lo, std::size_t hi,
                                     std::int32_t& hits) MCPI_BITSLICED_LAMBDA_INLINE {
                                    if (lo == 0 && hi == kGroup) {
                                      hits += count_hits(s);
                                    } else {
                                      // A part of a group, at the start or the end of the range.
                                      std::uint16_t draws[8 * kGroup];  // NOLINT(*-avoid-c-arrays)
                                      store_draws(s, lo, hi, draws);
                                      for (std::size_t i = 0; i < 8 * (hi - lo); i += 2) {
                                        hits += is_hit(draws[i], draws[i + 1]) ? 1 : 0;
                                      }
                                    }
                                  });
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

}  // namespace

MCPI_BITSLICED_ALIGNED MCPI_BITSLICED_TARGET void draws_bitsliced(const aes128::RoundKeys& keys,
                                                                  std::uint64_t first,
                                                                  std::size_t count,
                                                                  std::uint16_t* out) {
  draws_in_groups<sub_bytes_row>(keys, first, count, out);
}

MCPI_BITSLICED_ALIGNED MCPI_BITSLICED_TARGET std::int32_t trials_bitsliced(
    const aes128::RoundKeys& keys, std::uint64_t first, std::size_t blocks) {
  return trials_in_groups<sub_bytes_row>(keys, first, blocks);
}

#if defined(MCPI_HAVE_BITSLICED_AVX)
[[gnu::target("avx")]] MCPI_BITSLICED_ALIGNED void draws_bitsliced_avx(
    const aes128::RoundKeys& keys, std::uint64_t first, std::size_t count, std::uint16_t* out) {
  draws_in_groups<sub_bytes_row_avx>(keys, first, count, out);
}

[[gnu::target("avx")]] MCPI_BITSLICED_ALIGNED std::int32_t trials_bitsliced_avx(
    const aes128::RoundKeys& keys, std::uint64_t first, std::size_t blocks) {
  return trials_in_groups<sub_bytes_row_avx>(keys, first, blocks);
}
#endif

// It beats the reference's tables only in 128-bit vector registers: SSE2
// (every x86-64), NEON and WebAssembly's SIMD128. Elsewhere its vectors
// become pairs of 64-bit integers (as on s390x), which lose to tables; there
// it is still built and tested, but ranked below the portable kernel, so
// that it is never picked. A 32-bit ARM build for CPUs that may lack NEON
// asks the CPU for it.
#if defined(__SSE2__) || defined(__arm__) || defined(__ARM_NEON) || defined(__wasm_simd128__)
constexpr int kBitslicedRank = 20;
#else
constexpr int kBitslicedRank = 5;
#endif
// The vector instructions the generic vector types become here.
#if defined(__SSE2__)
constexpr std::string_view kBitslicedInstructions = "SSE2";
#elif defined(__arm__) || defined(__ARM_NEON)
constexpr std::string_view kBitslicedInstructions = "NEON";
#elif defined(__wasm_simd128__)
constexpr std::string_view kBitslicedInstructions = "SIMD128";
#else
constexpr std::string_view kBitslicedInstructions = "generic vectors";
#endif
#if defined(__arm__) && !defined(__ARM_NEON)
extern constinit const Kernel bitsliced{.name = "bitsliced-neon",
                                        .label = "bitsliced kernel on NEON",
                                        .instructions = kBitslicedInstructions,
                                        .needs = {.neon = true},
                                        .rank = kBitslicedRank,
                                        .draws = draws_bitsliced,
                                        .trials = trials_bitsliced};
#else
extern constinit const Kernel bitsliced{.name = "bitsliced",
                                        .label = "bitsliced kernel",
                                        .instructions = kBitslicedInstructions,
                                        .needs = {},
                                        .rank = kBitslicedRank,
                                        .draws = draws_bitsliced,
                                        .trials = trials_bitsliced};
#endif
#if defined(MCPI_HAVE_BITSLICED_AVX)
extern constinit const Kernel bitsliced_avx{.name = "bitsliced-avx",
                                            .label = "bitsliced kernel, AVX form",
                                            .instructions = "AVX",
                                            .needs = {.avx = true},
                                            .rank = 30,
                                            .draws = draws_bitsliced_avx,
                                            .trials = trials_bitsliced_avx};
#else
extern constinit const Kernel bitsliced_avx{};  // x86-64 alone
#endif

}  // namespace mcpi::kernel

#else

namespace mcpi::kernel {
extern constinit const Kernel bitsliced{};  // not in this build
extern constinit const Kernel bitsliced_avx{};
}  // namespace mcpi::kernel

#endif
