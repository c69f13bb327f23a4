// The rounds of the bitsliced kernel on a group's planes (planes.h): the
// round keys turned into planes, SubBytes in the form that this build takes,
// ShiftRows with MixColumns and AddRoundKey, and a group's ten rounds, of
// which the first two start from what the group shares with its run.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "aes128.h"
#include "bitsliced/planes.h"
#include "bitsliced/sbox.h"
#include "bitsliced/vector.h"

namespace mcpi::kernel {
namespace {

// Sets row r of the planes of 16 bytes that are the same in every block of
// the group: each lane is all ones or all zeros.
MCPI_BITSLICED_INLINE void broadcast_row(const aes128::Block& bytes, std::size_t r, Planes& out) {
  const Vector row = {bytes[r], bytes[4 + r], bytes[8 + r], bytes[12 + r]};
#pragma GCC unroll 8
  for (std::size_t b = 0; b < 8; ++b) {
    out[b][r] = -((row >> b) & 1U);
  }
}

// The round keys after the first, in planes. The S-box circuit (sbox.h) leaves
// out the affine constant 0x63; it passes unchanged through ShiftRows and
// MixColumns (a column of equal bytes is its own MixColumns), so every round
// key after the first carries it instead.
MCPI_BITSLICED_INLINE void key_planes(const aes128::RoundKeys& keys, KeyPlanes& out) {
  for (std::size_t round = 1; round < 11; ++round) {
    aes128::Block key = keys[round];
    for (std::uint8_t& byte : key) {
      byte ^= 0x63U;
    }
#pragma GCC unroll 4
    for (std::size_t r = 0; r < 4; ++r) {
      broadcast_row(key, r, out[round - 1]);
    }
  }
}

// How the S-box circuit finds the eight planes of one row: plane b at [b].
struct RowOf {
  Planes& s;
  std::size_t r;
  MCPI_BITSLICED_INLINE Vector& operator[](std::size_t b) const { return s[b][r]; }
};

// The circuit stays out of line: its temporaries fill the registers by
// themselves, and so it runs as fast at -O2 as at -O3. Each form of the
// kernel has its own copy, in its own instructions.
using SubBytesRow = void(Planes& s, std::size_t r);

#if defined(MCPI_BITSLICED_ARM32_ASM)
// On 32-bit ARM, with 16 vector registers and no memory operands, GCC's
// allocation of the circuit moved 29 vectors to the stack and back in each
// pass, each as two 64-bit instructions; and a round's MixColumns, whose
// planes are 64 contiguous bytes, moved them one vector at a time. Both are
// assembly there, written by tools/generate/arm32-asm from the gates of
// sbox.h with a register allocation of its own. Together with the NEON
// shuffles of vector.h, that build executes 1.09x the instructions of
// AArch64's build of this source, against 1.38x before, and is as fast as
// AArch64's on the Cortex-A57 model (counted and modelled by
// tools/measure/kernel-counts). Inlined into the entry points, the two
// functions take the entry points' target, and d8-d15 are saved once in
// each call.
//
// The circuit's assembly uses all 32 of the d registers that every CPU with
// NEON has. Where the build's own FPU has only 16 (armhf's vfpv3-d16), Clang
// keeps the other 16 out of its allocation even under the target attribute,
// and warns that they are clobbered: harmless, as it holds nothing in them.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Winline-asm"
#endif
#include "bitsliced/arm32.inc"
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

MCPI_BITSLICED_INLINE void sub_bytes_row(Planes& s, std::size_t r) {
  Vector* plane[8];  // NOLINT(*-avoid-c-arrays)
#pragma GCC unroll 8
  for (std::size_t b = 0; b < 8; ++b) {
    plane[b] = &s[b][r];
  }
  sub_bytes_arm32(plane);
}
#else
[[gnu::noinline]] MCPI_BITSLICED_ALIGNED MCPI_BITSLICED_TARGET void sub_bytes_row(Planes& s,
                                                                                  std::size_t r) {
  sub_bytes_circuit(RowOf{s, r});
}
#endif

#if defined(MCPI_HAVE_BITSLICED_AVX)  // x86-64 (kernel_bitsliced.cpp)
[[gnu::noinline, gnu::target("avx")]] MCPI_BITSLICED_ALIGNED void sub_bytes_row_avx(Planes& s,
                                                                                    std::size_t r) {
  sub_bytes_circuit(RowOf{s, r});
}
#endif

template <SubBytesRow* SubBytes>
MCPI_BITSLICED_INLINE void sub_bytes(Planes& s) {
#if defined(MCPI_BITSLICED_ARM32_ASM)
  // One pointer for each plane of the row. The pointers are stepped to the
  // next row by instructions of their own, not by the circuit's stores,
  // which come last: a step made by a store would wait for the store's
  // result, and so would the next row's loads.
  Vector* plane[8];  // NOLINT(*-avoid-c-arrays)
#pragma GCC unroll 8
  for (std::size_t b = 0; b < 8; ++b) {
    plane[b] = &s[b][0];
  }
#pragma GCC unroll 1
  for (std::size_t r = 0; r < 4; ++r) {
    sub_bytes_arm32(plane);
#pragma GCC unroll 8
    for (Vector*& p : plane) {
      ++p;
    }
  }
#else
#pragma GCC unroll 1
  for (std::size_t r = 0; r < 4; ++r) {
    SubBytes(s, r);
  }
#endif
}

// MixColumns (FIPS-197, 5.1.3) takes row r of a column a to
// 2 a[r] + 3 a[r + 1] + a[r + 2] + a[r + 3], that is 2 t[r] + a[r + 1] + t[r + 2]
// with t[r] = a[r] + a[r + 1]: this function computes that, given 2 t[r]
// (doubled). The rounds on planes use it (mix_plane), and so does the
// computation of the coefficients of the first round's column
// (first_column_lanes).
template <typename Column, typename T>
MCPI_BITSLICED_INLINE constexpr T mix_row(const Column& a, const Column& t, std::size_t r,
                                          T doubled) {
  return static_cast<T>(doubled ^ a[(r + 1) % 4] ^ t[(r + 2) % 4]);
}

// ShiftRows, MixColumns and AddRoundKey of one bit plane B. Doubling in
// GF(2^8) moves each bit one plane up and folds bit 7 into bits 0, 1, 3 and 4
// (x^8 = x^4 + x^3 + x + 1), so it needs the sums t of planes B - 1
// (previous) and 7 (top).
template <std::size_t B>
MCPI_BITSLICED_INLINE void mix_plane(Planes& s, const Planes& key, Row& previous, const Row& top) {
  const Row a = {s[B][0], rotate_lanes<1>(s[B][1]), rotate_lanes<2>(s[B][2]),
                 rotate_lanes<3>(s[B][3])};
  Row t;
#pragma GCC unroll 4
  for (std::size_t r = 0; r < 4; ++r) {
    t[r] = a[r] ^ a[(r + 1) % 4];
  }
#pragma GCC unroll 4
  for (std::size_t r = 0; r < 4; ++r) {
    Vector doubled = top[r];
    if constexpr (B > 0) {
      doubled = previous[r];
      if constexpr (B == 1 || B == 3 || B == 4) {
        doubled ^= top[r];
      }
    }
    s[B][r] = mix_row(a, t, r, doubled) ^ key[B][r];
  }
#pragma GCC unroll 4
  for (std::size_t r = 0; r < 4; ++r) {
    previous[r] = t[r];
  }
}

MCPI_BITSLICED_INLINE void shift_rows_mix_columns_add_key(Planes& s, const Planes& key) {
#if defined(MCPI_BITSLICED_ARM32_ASM)
  shift_rows_mix_columns_add_key_arm32(s, key);
#else
  const Row a = {s[7][0], rotate_lanes<1>(s[7][1]), rotate_lanes<2>(s[7][2]),
                 rotate_lanes<3>(s[7][3])};
  const Row top = {a[0] ^ a[1], a[1] ^ a[2], a[2] ^ a[3], a[3] ^ a[0]};
  Row previous;
  mix_plane<0>(s, key, previous, top);
  mix_plane<1>(s, key, previous, top);
  mix_plane<2>(s, key, previous, top);
  mix_plane<3>(s, key, previous, top);
  mix_plane<4>(s, key, previous, top);
  mix_plane<5>(s, key, previous, top);
  mix_plane<6>(s, key, previous, top);
  mix_plane<7>(s, key, previous, top);
#endif
}

MCPI_BITSLICED_INLINE void shift_rows_add_key(Planes& s, const Planes& key) {
#pragma GCC unroll 8
  for (std::size_t b = 0; b < 8; ++b) {
    s[b][0] ^= key[b][0];
    s[b][1] = rotate_lanes<1>(s[b][1]) ^ key[b][1];
    s[b][2] = rotate_lanes<2>(s[b][2]) ^ key[b][2];
    s[b][3] = rotate_lanes<3>(s[b][3]) ^ key[b][3];
  }
}

// All ones in the lanes r where row r of MixColumns of the column
// (x, 0, 0, 0), which is (2x, x, x, 3x), has a term 2x (part 2: lanes 0 and
// 3) or x (part 1: lanes 1 to 3).
constexpr Vector first_column_lanes(unsigned part) {
  constexpr std::array<std::uint8_t, 4> a = {1, 0, 0, 0};
  constexpr std::array<std::uint8_t, 4> t = {a[0] ^ a[1], a[1] ^ a[2], a[2] ^ a[3], a[3] ^ a[0]};
  const auto lane = [&](std::size_t r) {
    return (mix_row(a, t, r, aes128::detail::xtime(t[r])) & part) != 0 ? ~0U : 0U;
  };
  return Vector{lane(0), lane(1), lane(2), lane(3)};
}

// What the eight groups of a run share. Their counters, with the first
// round key added, agree in every byte but byte 0, so after the first round
// the blocks differ in column 0 alone, and there only through v = S(byte 0):
// MixColumns makes that column (2v, v, v, 3v) + rest_column, where
// rest_column comes from the column's three other bytes. The other columns,
// and their second SubBytes, are the same in every block: rest_rows, with
// lane 0 left clear.
MCPI_BITSLICED_INLINE void shared_rounds(const aes128::RoundKeys& keys, std::uint64_t first,
                                         Vector (&rest_column)[8],  // NOLINT(*-avoid-c-arrays)
                                         Planes& rest_rows) {
  aes128::Block start = keys[0];
  for (std::size_t i = 0; i < 8; ++i) {
    start[i] ^= static_cast<std::uint8_t>(first >> (8 * i));
  }
  // SubBytes without 0x63 and ShiftRows, leaving out byte 0; then MixColumns
  // (mix_row, written out on bytes) and the second round key, which carries
  // the 0x63.
  aes128::Block shifted{};
  for (std::size_t i = 1; i < 16; ++i) {
    const std::size_t c = i / 4;
    const std::size_t r = i % 4;
    shifted[i] =
        static_cast<std::uint8_t>(aes128::detail::kSbox[start[4 * ((c + r) % 4) + r]] ^ 0x63U);
  }
  aes128::Block mixed{};
  for (std::size_t i = 0; i < 16; ++i) {
    const std::size_t c = i / 4;
    const std::size_t r = i % 4;
    const std::uint8_t a0 = shifted[4 * c + r];
    const std::uint8_t a1 = shifted[4 * c + (r + 1) % 4];
    mixed[i] = static_cast<std::uint8_t>(aes128::detail::xtime(a0 ^ a1) ^ a1 ^
                                         shifted[4 * c + (r + 2) % 4] ^
                                         shifted[4 * c + (r + 3) % 4] ^ keys[1][i] ^ 0x63U);
  }
  const Vector column = {mixed[0], mixed[1], mixed[2], mixed[3]};
  Vector rows[4];  // NOLINT(*-avoid-c-arrays)
  for (std::size_t r = 0; r < 4; ++r) {
    rows[r] = Vector{0, 0x63U ^ aes128::detail::kSbox[mixed[4 + r]],
                     0x63U ^ aes128::detail::kSbox[mixed[8 + r]],
                     0x63U ^ aes128::detail::kSbox[mixed[12 + r]]};
  }
  for (std::size_t b = 0; b < 8; ++b) {
    rest_column[b] = -((column >> b) & 1U);
    for (std::size_t r = 0; r < 4; ++r) {
      rest_rows[b][r] = -((rows[r] >> b) & 1U);
    }
  }
}

// The callers set the shared parts before the first group that reads them
// (the number of the run they hold starts as a number that no run has),
// which GCC cannot follow.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// Encrypts the group of blocks first .. first + 31 (first is a multiple of
// 32), starting from the parts that it shares with its run.
template <SubBytesRow* SubBytes>
MCPI_BITSLICED_INLINE void encrypt_group(
    const aes128::RoundKeys& keys, const KeyPlanes& key_planes, std::uint64_t first,
    const Vector (&rest_column)[8],  // NOLINT(*-avoid-c-arrays)
    const Planes& rest_rows, Planes& s) {
  // Byte 0 of the counters, with the first round key added, in lane 0 of
  // row 0: its low five bits number the blocks of the group.
  const std::uint32_t byte0 = keys[0][0] ^ (first & 0xFFU);
#pragma GCC unroll 8
  for (std::size_t b = 0; b < 8; ++b) {
    const std::uint32_t plane = -((byte0 >> b) & 1U) ^ (b < 5 ? kBlockBits[b] : 0U);
    s[b][0] = Vector{plane, 0, 0, 0};
  }
  SubBytes(s, 0);  // v, in lane 0
  // Column 0 after the first round, with its row r in lane r of row 0, so
  // that one pass of the circuit makes its second SubBytes.
  Vector v[8];  // NOLINT(*-avoid-c-arrays)
#pragma GCC unroll 8
  for (std::size_t b = 0; b < 8; ++b) {
    v[b] = lane0_everywhere(s[b][0]);
  }
  // MixColumns of that column, (v, x1, x2, x3), is the sum of the MixColumns
  // of (v, 0, 0, 0), made from v in every lane, and that of (0, x1, x2, x3),
  // which is the same in every block.
  constexpr Vector kDoubledLanes = first_column_lanes(2);
  constexpr Vector kPlainLanes = first_column_lanes(1);
#pragma GCC unroll 8
  for (std::size_t b = 0; b < 8; ++b) {
    Vector doubled = v[7];
    if (b > 0) {
      doubled = v[b - 1];
      if (b == 1 || b == 3 || b == 4) {
        doubled ^= v[7];
      }
    }
    s[b][0] = (doubled & kDoubledLanes) ^ (v[b] & kPlainLanes) ^ rest_column[b];
  }
  SubBytes(s, 0);
  // Back to rows: lane r of that row is lane 0 of row r.
#pragma GCC unroll 8
  for (std::size_t b = 0; b < 8; ++b) {
    const Vector column = s[b][0];
    s[b][0] = shuffle<0, 5, 6, 7>(column, rest_rows[b][0]);
    s[b][1] = shuffle<1, 5, 6, 7>(column, rest_rows[b][1]);
    s[b][2] = shuffle<2, 5, 6, 7>(column, rest_rows[b][2]);
    s[b][3] = shuffle<3, 5, 6, 7>(column, rest_rows[b][3]);
  }
  shift_rows_mix_columns_add_key(s, key_planes[1]);
#pragma GCC unroll 1
  for (std::size_t round = 3; round < 10; ++round) {
    sub_bytes<SubBytes>(s);
    shift_rows_mix_columns_add_key(s, key_planes[round - 1]);
  }
  sub_bytes<SubBytes>(s);
  shift_rows_add_key(s, key_planes[9]);
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

}  // namespace
}  // namespace mcpi::kernel
