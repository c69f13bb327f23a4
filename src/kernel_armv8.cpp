// The kernel on the ARMv8 Cryptography Extension: AESE and AESMC, one block
// an instruction pair, with NEON for the hit test. AArch64, little-endian.
#include "kernel.h"

#if defined(MCPI_VECTOR_EXTENSIONS) && defined(__aarch64__) && \
    __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ && !defined(MCPI_NO_AES_INSTRUCTIONS)
#include <arm_neon.h>

#if defined(__ARM_FEATURE_AES)
#define MCPI_ARMV8_TARGET
#elif defined(__clang__)
#define MCPI_ARMV8_TARGET __attribute__((target("aes")))
#else
#define MCPI_ARMV8_TARGET __attribute__((target("+crypto")))
#endif

namespace mcpi::kernel {
namespace {

// Eight blocks in flight hide the latency of the AESE/AESMC pair.
constexpr std::size_t kLanes = 8;

using Keys = uint8x16_t[11];       // NOLINT(*-avoid-c-arrays): std::array drops the vector types
using Lanes = uint8x16_t[kLanes];  // NOLINT(*-avoid-c-arrays)

MCPI_ARMV8_TARGET inline void load_keys(const aes128::RoundKeys& keys, Keys& k) {
  for (std::size_t r = 0; r < 11; ++r) {
    k[r] = vld1q_u8(keys[r].data());
  }
}

// Counter blocks first .. first + kLanes - 1, encrypted. AESE adds the round
// key before it substitutes and shifts, so the round keys fall one step
// earlier than in the cipher's own description and the last one is a plain
// exclusive or.
MCPI_ARMV8_TARGET inline void encrypt_lanes(const Keys& k, std::uint64_t first, Lanes& s) {
#pragma GCC unroll 8
  for (std::size_t j = 0; j < kLanes; ++j) {
    s[j] = vreinterpretq_u8_u64(vcombine_u64(vcreate_u64(first + j), vcreate_u64(0)));
  }
#pragma GCC unroll 9
  for (std::size_t r = 0; r < 9; ++r) {
#pragma GCC unroll 8
    for (uint8x16_t& lane : s) {
      lane = vaesmcq_u8(vaeseq_u8(lane, k[r]));
    }
  }
#pragma GCC unroll 8
  for (uint8x16_t& lane : s) {
    lane = veorq_u8(vaeseq_u8(lane, k[9]), k[10]);
  }
}

// The draws of a block: its 16-bit halves with the top bit cleared.
MCPI_ARMV8_TARGET inline uint16x8_t draws_of(uint8x16_t block) {
  return vandq_u16(vreinterpretq_u16_u8(block), vdupq_n_u16(0x7FFF));
}

// All ones in each 32-bit word whose trial is a hit.
MCPI_ARMV8_TARGET inline uint32x4_t hit_mask(uint8x16_t block) {
  const uint32x4_t words = vreinterpretq_u32_u16(draws_of(block));
  const uint32x4_t x = vandq_u32(words, vdupq_n_u32(0xFFFF));
  const uint32x4_t y = vshrq_n_u32(words, 16);
  const uint32x4_t sum_of_squares = vmlaq_u32(vmulq_u32(x, x), y, y);
  return vcltq_u32(sum_of_squares, vdupq_n_u32(32767U * 32767U));
}

}  // namespace

MCPI_ARMV8_TARGET void draws_armv8(const aes128::RoundKeys& keys, std::uint64_t first,
                                   std::size_t count, std::uint16_t* out) {
  Keys k;
  load_keys(keys, k);
  Lanes s;
  for (std::size_t i = 0; i < count; i += kLanes) {
    encrypt_lanes(k, first + i, s);
    for (std::size_t j = 0; j < kLanes && i + j < count; ++j) {
      vst1q_u16(out + 8 * (i + j), draws_of(s[j]));
    }
  }
}

MCPI_ARMV8_TARGET std::int32_t trials_armv8(const aes128::RoundKeys& keys, std::uint64_t first,
                                            std::size_t blocks) {
  Keys k;
  load_keys(keys, k);
  uint32x4_t hits = vdupq_n_u32(0);
  Lanes s;
  std::size_t i = 0;
  for (; i + kLanes <= blocks; i += kLanes) {
    encrypt_lanes(k, first + i, s);
#pragma GCC unroll 8
    for (const uint8x16_t lane : s) {
      hits = vsubq_u32(hits, hit_mask(lane));
    }
  }
  if (i < blocks) {
    encrypt_lanes(k, first + i, s);
    for (std::size_t j = 0; i + j < blocks; ++j) {
      hits = vsubq_u32(hits, hit_mask(s[j]));
    }
  }
  return static_cast<std::int32_t>(vaddvq_u32(hits));
}

// The fastest on AArch64, where the CPU has the Cryptography Extension.
extern constinit const Kernel armv8_aes{.name = "armv8-aes",
                                        .label = "ARMv8 kernel",
                                        .instructions = "ARMv8 AES",
                                        .needs = {.neon = true, .armv8_aes = true},
                                        .rank = 40,
                                        .draws = draws_armv8,
                                        .trials = trials_armv8};

}  // namespace mcpi::kernel

#else

namespace mcpi::kernel {
extern constinit const Kernel armv8_aes{};  // not in this build
}  // namespace mcpi::kernel

#endif
