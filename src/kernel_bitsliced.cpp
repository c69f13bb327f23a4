// The bitsliced kernel, for CPUs without AES instructions: AES-128 on 32
// counter blocks at once, on the compilers' generic vector types, so that one
// source becomes SSE2 on x86-64 and NEON on ARM. On x86-64 it is compiled a
// second time for AVX (the _avx entry points), whose three-operand
// instructions save the register copies that SSE2 needs. On 32-bit ARM the
// S-box and MixColumns are NEON assembly that a tool writes from this
// file's circuit (kernel_bitsliced_arm32.inc).
//
// A group is the 32 blocks whose counters differ only in their low five bits.
// Its state is 32 vectors of four 32-bit lanes, planes[b][r]: bit b of the
// bytes of row r, the bytes of column c in lane c, each block of the group in
// one bit of every lane. SubBytes is then a Boolean circuit on the eight
// planes of a row, ShiftRows a rotation of the lanes of a row, and MixColumns
// exclusive ors of whole rows: nothing in a group's rounds handles single
// bytes.
//
//                 lane 0     lane 1     lane 2     lane 3
//   planes[b][0]  s(0,0).b   s(0,1).b   s(0,2).b   s(0,3).b    s(r,c).b: bit b
//   planes[b][1]  s(1,0).b   s(1,1).b   s(1,2).b   s(1,3).b    of the byte in
//   planes[b][2]  s(2,0).b   s(2,1).b   s(2,2).b   s(2,3).b    row r, column c
//   planes[b][3]  s(3,0).b   s(3,1).b   s(3,2).b   s(3,3).b    of the state
//
//   bit of a lane   31 ... 25 24   23 ... 17 16   15 ...  9  8   7 ... 1 0
//   block           31 ...  7  3   30 ...  6  2   29 ...  5  1   28 ... 4 0
//
// (bit q holds block 4 (q % 8) + q / 8, so that byte k of a lane is blocks
// k, k + 4, ..., k + 28: the order in which the way back to bytes leaves
// them). The block's number is its counter, bytes 0 to 7 of the block:
//
//   counter   | byte 7 ... byte 1 | byte 0: bits 7 6 5 | bits 4 3 2 1 0 |
//             | the run           | the group in it    | the block in it |
//
// The counters of a run of 256 blocks (eight groups) differ only in byte 0,
// so all of their first two rounds but the path of byte 0 is worked out once
// per run, from bytes: counter-mode caching, as D. J. Bernstein and
// P. Schwabe, "New AES software speed records", INDOCRYPT 2008, LNCS 5365,
// describe it.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "hit_test.h"
#include "kernel.h"

// Wherever the compiler has vector types; on x86-64 also in AVX's form.
#if defined(MCPI_VECTOR_EXTENSIONS) && !defined(MCPI_NO_BITSLICED)
#define MCPI_HAVE_BITSLICED 1
#if defined(__x86_64__) || defined(_M_X64)
#define MCPI_HAVE_BITSLICED_AVX 1
#endif
#endif

#if defined(MCPI_HAVE_BITSLICED)

// 32-bit ARM builds for CPUs without NEON; the kernel runs only where
// kernel.cpp finds it.
#if defined(__arm__) && !defined(__ARM_NEON) && defined(__clang__)
#define MCPI_TARGET __attribute__((target("neon")))
#elif defined(__arm__) && !defined(__ARM_NEON)
#define MCPI_TARGET __attribute__((target("fpu=neon")))
#else
#define MCPI_TARGET
#endif

// On 32-bit ARM some of the kernel is NEON assembly, little-endian only:
// it numbers lanes as NEON's loads do, which is the vector types' order
// there alone. One-line shuffles for GCC (MCPI_ARM32_SHUFFLES), where it
// makes several instructions of one; the S-box circuit and MixColumns
// (MCPI_ARM32_ASM, see sub_bytes_arm32) where the compiler optimises:
// unoptimised, GCC cannot find registers for the circuit's nine pointers,
// and the C++ form serves.
#if defined(__arm__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#if !defined(__clang__)
#define MCPI_ARM32_SHUFFLES
#endif
#if defined(__OPTIMIZE__)
#define MCPI_ARM32_ASM
#endif
#endif

// The helpers are inlined into the entry points, so that the vectors stay in
// registers; the out-of-line S-box carries the entry points' target.
#define MCPI_INLINE [[gnu::always_inline]] inline
#define MCPI_LAMBDA_INLINE __attribute__((always_inline))

// The functions that run the loop start on a 64-byte boundary: the same
// instructions took a fifth longer where the linker happened to put them at
// another offset within a cache line (measured on Zen 3), which made their
// speed a matter of what else the binary holds.
#define MCPI_ALIGNED [[gnu::aligned(64)]]

namespace mcpi::kernel {
namespace {

using Vector = std::uint32_t __attribute__((vector_size(16)));

constexpr std::size_t kGroup = 32;
// A run: the eight groups whose counters differ only in byte 0, which share
// most of their first two rounds.
constexpr std::size_t kRun = 256;

// Bit q of a lane holds block 4 * (q % 8) + q / 8 of the group: the order in
// which the way back to bytes (to_bytes) puts four consecutive blocks into
// one vector. kBlockBits[i] is bit i of that block number, for every q.
constexpr std::array<std::uint32_t, 5> kBlockBits = {0xFF00FF00, 0xFFFF0000, 0xAAAAAAAA, 0xCCCCCCCC,
                                                     0xF0F0F0F0};

using Row = Vector[4];         // NOLINT(*-avoid-c-arrays): std::array drops the vector attributes
using Planes = Row[8];         // NOLINT(*-avoid-c-arrays): of rows, as above
using KeyPlanes = Planes[10];  // NOLINT(*-avoid-c-arrays): rounds 1 to 10

// Lane i of the result is lane I[i] of a, or lane I[i] - 4 of b. GCC has
// __builtin_shufflevector only from version 12; before it, __builtin_shuffle
// with a constant mask does the same.
template <int I0, int I1, int I2, int I3>
MCPI_INLINE Vector shuffle(Vector a, Vector b) {
#if __has_builtin(__builtin_shufflevector)
  return __builtin_shufflevector(a, b, I0, I1, I2, I3);
#else
  // GCC 11 takes the shared parts of a run for unset where encrypt_group
  // reads them through here: the false alarm silenced below, at its callers.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
  return __builtin_shuffle(a, b, Vector{I0, I1, I2, I3});
#pragma GCC diagnostic pop
#endif
}

// Lane c of the result is lane c + n of v (mod 4).
template <int N>
MCPI_INLINE Vector rotate_lanes(Vector v) {
  if constexpr (N == 0) {
    return v;
  } else {
    return shuffle<N, (N + 1) % 4, (N + 2) % 4, (N + 3) % 4>(v, v);
  }
}

// Lane 0 of v in every lane. NEON has it as one instruction (vdup), which
// GCC 12 for 32-bit ARM makes of no spelling of the shuffle: it looks up
// every lane in a table from memory instead (two vtbl). Clang makes the
// vdup of the shuffle itself, where NEON is the build's FPU.
MCPI_INLINE Vector lane0_everywhere(Vector v) {
#if defined(MCPI_ARM32_SHUFFLES)
  Vector out;
  __asm__("vdup.32 %q0, %e1[0]" : "=w"(out) : "w"(v));
  return out;
#else
  return shuffle<0, 0, 0, 0>(v, v);
#endif
}

// Row r of the planes of 16 bytes that are the same in every block of the
// group: each lane all ones or all zeros.
MCPI_INLINE void broadcast_row(const aes128::Block& bytes, std::size_t r, Planes& out) {
  const Vector row = {bytes[r], bytes[4 + r], bytes[8 + r], bytes[12 + r]};
#pragma GCC unroll 8
  for (std::size_t b = 0; b < 8; ++b) {
    out[b][r] = -((row >> b) & 1U);
  }
}

// The round keys after the first, in planes. The S-box circuit below leaves
// out the affine constant 0x63; it passes unchanged through ShiftRows and
// MixColumns (a column of equal bytes is its own MixColumns), so every round
// key after the first carries it instead.
MCPI_INLINE void key_planes(const aes128::RoundKeys& keys, KeyPlanes& out) {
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

// Where the S-box circuit finds the eight planes of one row, plane b at [b].
struct RowOf {
  Planes& s;
  std::size_t r;
  MCPI_INLINE Vector& operator[](std::size_t b) const { return s[b][r]; }
};

// The top linear layer of the S-box circuit below, on the eight planes of
// row r: its inputs u0 .. u7 (u0 is bit 7) and their sums y1 .. y21.
struct TopLayer {
  Vector u7, y1, y2, y3, y4, y5, y6, y7, y8, y9, y10, y11, y12, y13, y14, y15, y16, y17, y18, y19,
      y20, y21;
};

template <typename Row>
MCPI_INLINE TopLayer top_linear_layer(const Row& at) {
  const Vector u0 = at[7];
  const Vector u1 = at[6];
  const Vector u2 = at[5];
  const Vector u3 = at[4];
  const Vector u4 = at[3];
  const Vector u5 = at[2];
  const Vector u6 = at[1];
  const Vector u7 = at[0];
  TopLayer top;
  top.u7 = u7;
  top.y14 = u3 ^ u5;
  top.y13 = u0 ^ u6;
  top.y9 = u0 ^ u3;
  top.y8 = u0 ^ u5;
  const Vector t0 = u1 ^ u2;
  top.y1 = t0 ^ u7;
  top.y4 = top.y1 ^ u3;
  top.y12 = top.y13 ^ top.y14;
  top.y2 = top.y1 ^ u0;
  top.y5 = top.y1 ^ u6;
  top.y3 = top.y5 ^ top.y8;
  const Vector t1 = u4 ^ top.y12;
  top.y15 = t1 ^ u5;
  top.y20 = t1 ^ u1;
  top.y6 = top.y15 ^ u7;
  top.y10 = top.y15 ^ t0;
  top.y11 = top.y20 ^ top.y9;
  top.y7 = u7 ^ top.y11;
  top.y17 = top.y10 ^ top.y11;
  top.y19 = top.y10 ^ top.y8;
  top.y16 = t0 ^ top.y11;
  top.y21 = top.y13 ^ top.y16;
  top.y18 = u0 ^ top.y16;
  return top;
}

// SubBytes without its affine constant, on the eight planes of row r: the
// circuit of 115 gates (32 of them ands) of J. Boyar and R. Peralta, "A new
// combinational logic minimization technique with applications to
// cryptology", SEA 2010, LNCS 6049, whose names it keeps: a top linear
// layer, an inversion in GF(2^8) through GF(2^4), a bottom linear layer.
template <typename Row>
MCPI_INLINE void sub_bytes_circuit(const Row& at) {
  const auto [u7, y1, y2, y3, y4, y5, y6, y7, y8, y9, y10, y11, y12, y13, y14, y15, y16, y17, y18,
              y19, y20, y21] = top_linear_layer(at);

  // Inversion in GF(2^8), as products in GF(2^4).
  const Vector t2 = y12 & y15;
  const Vector t3 = y3 & y6;
  const Vector t4 = t3 ^ t2;
  const Vector t5 = y4 & u7;
  const Vector t6 = t5 ^ t2;
  const Vector t7 = y13 & y16;
  const Vector t8 = y5 & y1;
  const Vector t9 = t8 ^ t7;
  const Vector t10 = y2 & y7;
  const Vector t11 = t10 ^ t7;
  const Vector t12 = y9 & y11;
  const Vector t13 = y14 & y17;
  const Vector t14 = t13 ^ t12;
  const Vector t15 = y8 & y10;
  const Vector t16 = t15 ^ t12;
  const Vector t17 = t4 ^ t14;
  const Vector t18 = t6 ^ t16;
  const Vector t19 = t9 ^ t14;
  const Vector t20 = t11 ^ t16;
  const Vector t21 = t17 ^ y20;
  const Vector t22 = t18 ^ y19;
  const Vector t23 = t19 ^ y21;
  const Vector t24 = t20 ^ y18;

  const Vector t25 = t21 ^ t22;
  const Vector t26 = t21 & t23;
  const Vector t27 = t24 ^ t26;
  const Vector t28 = t25 & t27;
  const Vector t29 = t28 ^ t22;
  const Vector t30 = t23 ^ t24;
  const Vector t31 = t22 ^ t26;
  const Vector t32 = t31 & t30;
  const Vector t33 = t32 ^ t24;
  const Vector t34 = t23 ^ t33;
  const Vector t35 = t27 ^ t33;
  const Vector t36 = t24 & t35;
  const Vector t37 = t36 ^ t34;
  const Vector t38 = t27 ^ t36;
  const Vector t39 = t29 & t38;
  const Vector t40 = t25 ^ t39;

  const Vector t41 = t40 ^ t37;
  const Vector t42 = t29 ^ t33;
  const Vector t43 = t29 ^ t40;
  const Vector t44 = t33 ^ t37;
  const Vector t45 = t42 ^ t41;

  // The products below need most of the top layer's sums again. Held in
  // registers all along, they crowd out the inversion's values, which then
  // go to the stack and back on the circuit's longest path. Loading the
  // inputs again and repeating the sums costs twenty exclusive ors off that
  // path and measured faster; the fence keeps the compiler from reusing the
  // first loads and sums. AArch64's 32 vector registers hold them all, so
  // there the compiler may reuse them, and does. (32-bit ARM runs these
  // gates as assembly of their own allocation: see sub_bytes_arm32.)
#if !defined(__aarch64__)
  std::atomic_signal_fence(std::memory_order_seq_cst);
#endif
  const TopLayer again = top_linear_layer(at);
  const Vector z0 = t44 & again.y15;
  const Vector z1 = t37 & again.y6;
  const Vector z2 = t33 & again.u7;
  const Vector z3 = t43 & again.y16;
  const Vector z4 = t40 & again.y1;
  const Vector z5 = t29 & again.y7;
  const Vector z6 = t42 & again.y11;
  const Vector z7 = t45 & again.y17;
  const Vector z8 = t41 & again.y10;
  const Vector z9 = t44 & again.y12;
  const Vector z10 = t37 & again.y3;
  const Vector z11 = t33 & again.y4;
  const Vector z12 = t43 & again.y13;
  const Vector z13 = t40 & again.y5;
  const Vector z14 = t29 & again.y2;
  const Vector z15 = t42 & again.y9;
  const Vector z16 = t45 & again.y14;
  const Vector z17 = t41 & again.y8;

  // Bottom linear layer.
  const Vector t46 = z15 ^ z16;
  const Vector t47 = z10 ^ z11;
  const Vector t48 = z5 ^ z13;
  const Vector t49 = z9 ^ z10;
  const Vector t50 = z2 ^ z12;
  const Vector t51 = z2 ^ z5;
  const Vector t52 = z7 ^ z8;
  const Vector t53 = z0 ^ z3;
  const Vector t54 = z6 ^ z7;
  const Vector t55 = z16 ^ z17;
  const Vector t56 = z12 ^ t48;
  const Vector t57 = t50 ^ t53;
  const Vector t58 = z4 ^ t46;
  const Vector t59 = z3 ^ t54;
  const Vector t60 = t46 ^ t57;
  const Vector t61 = z14 ^ t57;
  const Vector t62 = t52 ^ t58;
  const Vector t63 = t49 ^ t58;
  const Vector t64 = z4 ^ t59;
  const Vector t65 = t61 ^ t62;
  const Vector t66 = z1 ^ t63;
  const Vector t67 = t64 ^ t65;
  const Vector s3 = t53 ^ t66;
  at[7] = t59 ^ t63;
  at[6] = t64 ^ s3;
  at[5] = t55 ^ t67;
  at[4] = s3;
  at[3] = t51 ^ t66;
  at[2] = t47 ^ t65;
  at[1] = t56 ^ t62;
  at[0] = t48 ^ t60;
}

// The circuit stays out of line: its temporaries fill the registers by
// themselves, and so it runs as fast at -O2 as at -O3. Each form of the
// kernel has its own copy, in its own instructions.
using SubBytesRow = void(Planes& s, std::size_t r);

#if defined(MCPI_ARM32_ASM)
// On 32-bit ARM, with 16 vector registers and no memory operands, GCC's
// allocation of the circuit moved 29 vectors a pass to the stack and back,
// each as two 64-bit instructions; and a round's MixColumns, whose planes
// are 64 contiguous bytes, went a vector at a time. Both are assembly
// there, written by tools/arm32-asm from the gates above, with an
// allocation of its own: with the NEON shuffles below, 1.10x the
// instructions of AArch64's build of this source, against 1.38x, and as
// fast as it on the Cortex-A57 model (counted and modelled by
// tools/kernel-counts). Inlined into the entry points, they take their
// target, and d8-d15 are saved once a call.
//
// The circuit's assembly uses all 32 of the d registers that every CPU with
// NEON has. Where the build's own FPU has 16 (armhf's vfpv3-d16), Clang
// keeps them out of its allocation even under the target attribute, and
// warns that they are clobbered: harmless, as it holds nothing there.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Winline-asm"
#endif
#include "kernel_bitsliced_arm32.inc"
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

MCPI_INLINE void sub_bytes_row(Planes& s, std::size_t r) {
  Vector* plane[8];  // NOLINT(*-avoid-c-arrays)
#pragma GCC unroll 8
  for (std::size_t b = 0; b < 8; ++b) {
    plane[b] = &s[b][r];
  }
  sub_bytes_arm32(plane);
}
#else
[[gnu::noinline]] MCPI_ALIGNED MCPI_TARGET void sub_bytes_row(Planes& s, std::size_t r) {
  sub_bytes_circuit(RowOf{s, r});
}
#endif

#if defined(MCPI_HAVE_BITSLICED_AVX)
[[gnu::noinline, gnu::target("avx")]] MCPI_ALIGNED void sub_bytes_row_avx(Planes& s,
                                                                          std::size_t r) {
  sub_bytes_circuit(RowOf{s, r});
}
#endif

template <SubBytesRow* SubBytes>
MCPI_INLINE void sub_bytes(Planes& s) {
#if defined(MCPI_ARM32_ASM)
  // The planes of a row by a pointer each, stepped to the next row apart
  // from the circuit's stores, which come last: a step by a store would
  // wait for its result, and so would the next row's loads.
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

// ShiftRows, MixColumns and AddRoundKey of one bit plane b: a column's row r
// becomes 2 a[r] + 3 a[r + 1] + a[r + 2] + a[r + 3], that is
// 2 t[r] + a[r + 1] + t[r + 2] with t[r] = a[r] + a[r + 1]. Doubling moves
// each bit one plane up and folds bit 7 into bits 0, 1, 3 and 4, so it needs
// the sums t of planes b - 1 (previous) and 7 (top).
template <std::size_t B>
MCPI_INLINE void mix_plane(Planes& s, const Planes& key, Row& previous, const Row& top) {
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
    const Vector mixed = doubled ^ a[(r + 1) % 4] ^ t[(r + 2) % 4];
    s[B][r] = mixed ^ key[B][r];
  }
#pragma GCC unroll 4
  for (std::size_t r = 0; r < 4; ++r) {
    previous[r] = t[r];
  }
}

MCPI_INLINE void shift_rows_mix_columns_add_key(Planes& s, const Planes& key) {
#if defined(MCPI_ARM32_ASM)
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

MCPI_INLINE void shift_rows_add_key(Planes& s, const Planes& key) {
#pragma GCC unroll 8
  for (std::size_t b = 0; b < 8; ++b) {
    s[b][0] ^= key[b][0];
    s[b][1] = rotate_lanes<1>(s[b][1]) ^ key[b][1];
    s[b][2] = rotate_lanes<2>(s[b][2]) ^ key[b][2];
    s[b][3] = rotate_lanes<3>(s[b][3]) ^ key[b][3];
  }
}

// What the eight groups of a run share. Their counters, with
// the first round key added, agree in every byte but byte 0, so after the
// first round the blocks differ in column 0 alone, and there only through
// v = S(byte 0): MixColumns makes the column (2v, v, v, 3v) + rest_column, of
// the three other bytes. The other columns, and their second SubBytes, are
// the same in every block: rest_rows, with lane 0 left clear.
MCPI_INLINE void shared_rounds(const aes128::RoundKeys& keys, std::uint64_t first,
                               Vector (&rest_column)[8],  // NOLINT(*-avoid-c-arrays)
                               Planes& rest_rows) {
  aes128::Block start = keys[0];
  for (std::size_t i = 0; i < 8; ++i) {
    start[i] ^= static_cast<std::uint8_t>(first >> (8 * i));
  }
  // SubBytes without 0x63 and ShiftRows, byte 0 left out; then MixColumns
  // and the second round key, which carries the 0x63.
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
// (their run starts as no run's number), which GCC cannot follow.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// The group of blocks first .. first + 31, first a multiple of 32, encrypted,
// from the parts that it shares with its run.
template <SubBytesRow* SubBytes>
MCPI_INLINE void encrypt_group(const aes128::RoundKeys& keys, const KeyPlanes& key_planes,
                               std::uint64_t first,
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
  // Column 0 after the first round, its row r in lane r of row 0, so that
  // one pass of the circuit makes its second SubBytes.
  Vector v[8];  // NOLINT(*-avoid-c-arrays)
#pragma GCC unroll 8
  for (std::size_t b = 0; b < 8; ++b) {
    v[b] = lane0_everywhere(s[b][0]);
  }
  constexpr Vector kDoubledLanes = {~0U, 0, 0, ~0U};  // 2v in rows 0 and 3
  constexpr Vector kPlainLanes = {0, ~0U, ~0U, ~0U};  // v in rows 1 to 3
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

// Exchanges the bits of b under Mask with those of a under Mask << Shift.
template <std::uint32_t Mask, unsigned Shift>
MCPI_INLINE void swap_bits(Vector& a, Vector& b) {
#if defined(MCPI_ARM32_SHUFFLES)
  // NEON exchanges the odd bytes or half-words of a with the even ones of
  // b in one instruction (vtrn), and shifts a nibble into place in another
  // (vsri, vsli), where GCC 12 makes six of the shifts and masks.
  if constexpr (Mask == 0x00FF00FF && Shift == 8) {
    __asm__("vtrn.8 %q0, %q1" : "+w"(a), "+w"(b));
    return;
  } else if constexpr (Mask == 0x0000FFFF && Shift == 16) {
    __asm__("vtrn.16 %q0, %q1" : "+w"(a), "+w"(b));
    return;
  } else if constexpr (Mask == 0x0F0F0F0F && Shift == 4) {
    const Vector b0 = b;
    __asm__("vsri.8 %q0, %q1, #4" : "+w"(b) : "w"(a));
    __asm__("vsli.8 %q0, %q1, #4" : "+w"(a) : "w"(b0));
    return;
  }
#endif
  const Vector t = ((a >> Shift) ^ b) & Mask;
  b ^= t;
  a ^= t << Shift;
}

// The way back, first to bytes: plane m's byte k of row r becomes the byte of
// row r of block 4m + k, in each lane; the top bit of both draws cleared.
MCPI_INLINE void to_bytes(Planes& s) {
  // Bit 7 of rows 1 and 3 is the top bit of a draw.
  s[7][1] = Vector{};
  s[7][3] = Vector{};
  // Per row, plane b's bit 8k + m and plane m's bit 8k + b trade places.
#pragma GCC unroll 4
  for (std::size_t r = 0; r < 4; ++r) {
#pragma GCC unroll 4
    for (std::size_t b = 0; b < 8; b += 2) {
      swap_bits<0x55555555, 1>(s[b][r], s[b + 1][r]);
    }
#pragma GCC unroll 4
    for (std::size_t b = 0; b < 8; b += 4) {
      swap_bits<0x33333333, 2>(s[b][r], s[b + 2][r]);
      swap_bits<0x33333333, 2>(s[b + 1][r], s[b + 3][r]);
    }
#pragma GCC unroll 4
    for (std::size_t b = 0; b < 4; ++b) {
      swap_bits<0x0F0F0F0F, 4>(s[b][r], s[b + 4][r]);
    }
  }
}

// Then to draws: rows 0 and 1 trade bytes 1 and 2 of each lane, and so do
// rows 2 and 3; in plane m, row 0 then holds x of blocks 4m (low half) and
// 4m + 2, row 1 x of blocks 4m + 1 and 4m + 3, rows 2 and 3 their y.
MCPI_INLINE void to_draws(Planes& s) {
  to_bytes(s);
#pragma GCC unroll 8
  for (Row& plane : s) {
    swap_bits<0x00FF00FF, 8>(plane[0], plane[1]);
    swap_bits<0x00FF00FF, 8>(plane[2], plane[3]);
  }
}

// The draws of blocks lo .. hi - 1 of the encrypted group: the words of
// block 4m + k, the 32-bit lanes of row k of plane m once the halves of rows
// 0 and 2 and of rows 1 and 3 are exchanged too.
MCPI_INLINE void store_draws(Planes& s, std::size_t lo, std::size_t hi, std::uint16_t* out) {
  to_draws(s);
#pragma GCC unroll 8
  for (Row& plane : s) {
    swap_bits<0x0000FFFF, 16>(plane[0], plane[2]);
    swap_bits<0x0000FFFF, 16>(plane[1], plane[3]);
  }
  for (std::size_t j = lo; j < hi; ++j) {
    Vector words = s[j / 4][j % 4];
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    words = (words << 16) | (words >> 16);  // the low draw first in memory
#endif
    std::memcpy(out + 8 * (j - lo), &words, sizeof words);
  }
}

// The hits of the whole encrypted group. The x and y of a trial lie at the
// same place of their rows, so the draws are stored as a row of x and a row
// of y, whose plain loop the compiler turns into vector multiplies.
MCPI_INLINE std::int32_t count_hits(Planes& s) {
  to_draws(s);
  std::uint16_t x[4 * kGroup];  // NOLINT(*-avoid-c-arrays)
  std::uint16_t y[4 * kGroup];  // NOLINT(*-avoid-c-arrays)
#pragma GCC unroll 8
  for (std::size_t m = 0; m < 8; ++m) {
    std::memcpy(x + 16 * m, &s[m][0], sizeof(Vector));
    std::memcpy(x + 16 * m + 8, &s[m][1], sizeof(Vector));
    std::memcpy(y + 16 * m, &s[m][2], sizeof(Vector));
    std::memcpy(y + 16 * m + 8, &s[m][3], sizeof(Vector));
  }
  std::int32_t hits = 0;
  for (std::size_t i = 0; i < 4 * kGroup; ++i) {
    hits += is_hit(x[i], y[i]) ? 1 : 0;
  }
  return hits;
}

// Encrypts the groups that blocks first .. first + blocks - 1 touch, in
// order, and hands each to use(s, lo, hi, hits): its planes s, of which
// blocks lo .. hi - 1 of the group are in the range, and the hits so far,
// which it may add to. Returns the hits.
template <SubBytesRow* SubBytes, typename Use>
MCPI_INLINE std::int32_t for_each_group(const aes128::RoundKeys& keys, std::uint64_t first,
                                        std::size_t blocks, Use&& use) {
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
MCPI_INLINE void draws_in_groups(const aes128::RoundKeys& keys, std::uint64_t first,
                                 std::size_t count, std::uint16_t* out) {
  for_each_group<SubBytes>(keys, first, count,
                           [&out](Planes& s, std::size_t lo, std::size_t hi, std::int32_t& /*hits*/)
                               MCPI_LAMBDA_INLINE {
                                 store_draws(s, lo, hi, out);
                                 out += 8 * (hi - lo);
                               });
}

template <SubBytesRow* SubBytes>
MCPI_INLINE std::int32_t trials_in_groups(const aes128::RoundKeys& keys, std::uint64_t first,
                                          std::size_t blocks) {
  return for_each_group<SubBytes>(
      keys, first, blocks,
      [](Planes& s, std::size_t lo, std::size_t hi, std::int32_t& hits) MCPI_LAMBDA_INLINE {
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

MCPI_ALIGNED MCPI_TARGET void draws_bitsliced(const aes128::RoundKeys& keys, std::uint64_t first,
                                              std::size_t count, std::uint16_t* out) {
  draws_in_groups<sub_bytes_row>(keys, first, count, out);
}

MCPI_ALIGNED MCPI_TARGET std::int32_t trials_bitsliced(const aes128::RoundKeys& keys,
                                                       std::uint64_t first, std::size_t blocks) {
  return trials_in_groups<sub_bytes_row>(keys, first, blocks);
}

#if defined(MCPI_HAVE_BITSLICED_AVX)
[[gnu::target("avx")]] MCPI_ALIGNED void draws_bitsliced_avx(const aes128::RoundKeys& keys,
                                                             std::uint64_t first, std::size_t count,
                                                             std::uint16_t* out) {
  draws_in_groups<sub_bytes_row_avx>(keys, first, count, out);
}

[[gnu::target("avx")]] MCPI_ALIGNED std::int32_t trials_bitsliced_avx(const aes128::RoundKeys& keys,
                                                                      std::uint64_t first,
                                                                      std::size_t blocks) {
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
#if defined(__arm__) && !defined(__ARM_NEON)
extern constinit const Kernel bitsliced{
    "bitsliced-neon", {.neon = true}, kBitslicedRank, draws_bitsliced, trials_bitsliced};
#else
extern constinit const Kernel bitsliced{
    "bitsliced", {}, kBitslicedRank, draws_bitsliced, trials_bitsliced};
#endif
#if defined(MCPI_HAVE_BITSLICED_AVX)
extern constinit const Kernel bitsliced_avx{
    "bitsliced-avx", {.avx = true}, 30, draws_bitsliced_avx, trials_bitsliced_avx};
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
