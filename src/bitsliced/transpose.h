// The way back from a group's planes (planes.h) to draws: the planes are
// transposed into the bytes of each block, and those bytes are stored as
// draws or counted as hits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "bitsliced/planes.h"
#include "bitsliced/vector.h"
#include "hit_test.h"

namespace mcpi::kernel {
namespace {

// The way back, first to bytes: in each lane, byte k of row r of plane m
// becomes the byte of row r of block 4m + k, and the top bit of both draws
// is cleared.
MCPI_BITSLICED_INLINE void to_bytes(Planes& s) {
  // Bit 7 of rows 1 and 3 is the top bit of a draw.
  s[7][1] = Vector{};
  s[7][3] = Vector{};
  // In each row, bit 8k + m of plane b and bit 8k + b of plane m trade places.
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
// rows 2 and 3. In plane m, row 0 then holds the x of blocks 4m (in the low
// half) and 4m + 2, row 1 the x of blocks 4m + 1 and 4m + 3, and rows 2 and
// 3 the y of the same blocks.
MCPI_BITSLICED_INLINE void to_draws(Planes& s) {
  to_bytes(s);
#pragma GCC unroll 8
  for (Row& plane : s) {
    swap_bits<0x00FF00FF, 8>(plane[0], plane[1]);
    swap_bits<0x00FF00FF, 8>(plane[2], plane[3]);
  }
}

// Stores the draws of blocks lo .. hi - 1 of the encrypted group. The words
// of block 4m + k are the 32-bit lanes of row k of plane m, once the halves
// of rows 0 and 2, and those of rows 1 and 3, are exchanged too.
MCPI_BITSLICED_INLINE void store_draws(Planes& s, std::size_t lo, std::size_t hi,
                                       std::uint16_t* out) {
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
// same place in their rows, so the draws are stored as an array of x and an
// array of y, and the compiler turns the plain loop over them into vector
// multiplies.
MCPI_BITSLICED_INLINE std::int32_t count_hits(Planes& s) {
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

}  // namespace
}  // namespace mcpi::kernel
