// The bitsliced kernel's state. A group is the 32 blocks whose counters
// differ only in their low five bits. Its state is 32 vectors of four 32-bit
// lanes, planes[b][r], each holding bit b of the bytes of row r, with the
// byte of column c in lane c and each block of the group in one bit of every
// lane. SubBytes is then a Boolean circuit on the eight planes of a row,
// ShiftRows is a rotation of the lanes of a row, and MixColumns is exclusive
// ors of whole rows: nothing in a group's rounds handles single bytes.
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
// (bit q holds block 4 (q % 8) + q / 8, so that byte k of a lane holds
// blocks k, k + 4, ..., k + 28: the order in which the way back to bytes
// leaves them). A block's number is its counter, bytes 0 to 7 of the block:
//
//   counter   | byte 7 ... byte 1 | byte 0: bits 7 6 5 | bits 4 3 2 1 0 |
//             | the run           | the group in it    | the block in it |
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "bitsliced/vector.h"

namespace mcpi::kernel {
namespace {

constexpr std::size_t kGroup = 32;
// A run: the eight groups whose counters differ only in byte 0, which share
// most of their first two rounds.
constexpr std::size_t kRun = 256;

// Bit q of a lane holds block 4 * (q % 8) + q / 8 of the group: the order in
// which the way back to bytes (to_bytes) puts four consecutive blocks into
// one vector. Bit q of kBlockBits[i] is bit i of that block number.
constexpr std::array<std::uint32_t, 5> kBlockBits = {0xFF00FF00, 0xFFFF0000, 0xAAAAAAAA, 0xCCCCCCCC,
                                                     0xF0F0F0F0};

using Row = Vector[4];         // NOLINT(*-avoid-c-arrays): std::array drops the vector attributes
using Planes = Row[8];         // NOLINT(*-avoid-c-arrays): an array of rows, for the same reason
using KeyPlanes = Planes[10];  // NOLINT(*-avoid-c-arrays): rounds 1 to 10

}  // namespace
}  // namespace mcpi::kernel
