// The program's random source: srand/rand with draws from 0 to 32767.
//
// What it is: AES-128 in counter mode. The seed, as a 64-bit little-endian
// integer, is the first half of the 128-bit key (the second half is zero);
// block n of the stream is the encryption of the counter n, and its 16 bytes
// give draws 8n to 8n + 7, the little-endian 16-bit halves with the top bit
// cleared. Draw n is thus a pure function of the seed and n.
//
// Why: AES is the most studied block cipher there is; any statistical flaw in
// its counter-mode output would be a break of AES. Each seed is another key,
// so the streams of neighbouring seconds are outputs of unrelated
// permutations: no window of one is a shift, a permutation or an offset copy
// of the other. The C library's rand() is not an option: its range here is
// 0..2^31-1, and its streams are tied to a 32-bit seed. Because draw n needs
// no earlier draw, whole batches are made at once, by the fastest kernel that
// this CPU runs (kernel.h: AES-NI, VAES, the ARMv8 Cryptography Extension,
// bit planes in vector registers, or plain C++); with AES instructions a run
// takes a few hundredths of a second.
//
// What it guarantees: every draw is uniform on 0..32767 and independent of
// the others, as far as AES is indistinguishable from a random permutation
// (for the 2^25 blocks of a run, its distance from truly random draws is far
// below anything measurable); the same seed gives the same draws on every
// machine, compiler and CPU; seeds that differ give unrelated streams.
//
// What it does not guarantee: a stream is a plain value, moved by srand,
// rand, rand_fill and the trial loop without a lock, so two threads must not
// draw from one stream at once; each may have its own. The choice of the
// kernel is safe from any thread: kernel::fastest() keeps it in a
// function-local static.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <span>

#include "aes128.h"
#include "kernel.h"

namespace mcpi {

inline constexpr int kRandMax = 32767;

// The round keys of a seed: the seed as 8 little-endian bytes, then 8 zeros.
constexpr aes128::RoundKeys keys_for_seed(std::uint64_t seed) {
  aes128::Block key{};
  for (std::size_t i = 0; i < 8; ++i) {
    key[i] = static_cast<std::uint8_t>(seed >> (8 * i));
  }
  return aes128::expand_key(key);
}

// The seed of a run started in the given second of the calendar clock: the
// second itself. A 64-bit time_t keeps the seconds after 2038-01-19 (past
// 2^31) apart, which a 32-bit one cannot hold. Where the C library has only
// a 32-bit one (cmake/TimeBits.cmake says so), a clock that wraps, as
// emscripten's does, still tells each second up to 2106-02-07 apart when it
// is read as unsigned.
constexpr std::uint64_t seed_of_second(std::time_t second) {
  if constexpr (sizeof(std::time_t) < sizeof(std::uint64_t)) {
    return static_cast<std::uint32_t>(second);
  } else {
    return static_cast<std::uint64_t>(second);
  }
}

// The draws of a block, and how many blocks rand() encrypts at once: the
// bitsliced kernel encrypts a group of 32 blocks in the time of one, and
// every kernel is faster on a batch than block by block.
inline constexpr std::size_t kDrawsPerBlock = 8;
inline constexpr std::size_t kReadAheadBlocks = 32;

// A stream that was never seeded is the stream of seed 1, just as the C
// library's rand() behaves as if srand(1) had been called.
inline constexpr aes128::RoundKeys kUnseededKeys = keys_for_seed(1);

// A stream of draws: the counter of its blocks, and the draws of the blocks
// before blocks.next that were encrypted ahead; the first `used` of those
// draws have been read.
struct Stream {
  kernel::BlockCounter blocks{kUnseededKeys};
  std::array<std::uint16_t, kReadAheadBlocks * kDrawsPerBlock> read_ahead{};
  std::size_t filled = 0;
  std::size_t used = 0;
};

// Restarts the stream at the first draw of the given seed, on the same kernel.
void srand(Stream& stream, std::uint64_t seed);

// The stream's next draw, from 0 to kRandMax inclusive.
int rand(Stream& stream);

// The stream's next draws.size() draws, the same as that many calls of rand().
void rand_fill(Stream& stream, std::span<std::uint16_t> draws);

// Where the stream's next draw is the first of a block, drops the draws read
// ahead, so that stream.blocks.next is that block, and returns true; the
// blocks past it are encrypted again when the stream gets there. Where the
// next draw is inside a block, it returns false and changes nothing.
bool align_to_blocks(Stream& stream);

}  // namespace mcpi
