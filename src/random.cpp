#include "random.h"

#include <array>
#include <cstddef>

#include "kernel.h"

namespace mcpi {
namespace {

constexpr std::size_t kDrawsPerBlock = 8;

// The stream position: keys of the seed, the next block to encrypt, and the
// unread rest of the last block.
struct Stream {
  aes128::RoundKeys keys;
  std::uint64_t next_block;
  std::array<std::uint16_t, kDrawsPerBlock> block;
  std::size_t used;
};

// Unseeded, the source behaves as after srand(1), like the C library's.
constinit Stream stream{keys_for_seed(1), 0, {}, kDrawsPerBlock};

}  // namespace

void srand(std::uint64_t seed) { stream = {keys_for_seed(seed), 0, {}, kDrawsPerBlock}; }

int rand() {
  if (stream.used == kDrawsPerBlock) {
    kernel::fastest().draws(stream.keys, stream.next_block++, 1, stream.block.data());
    stream.used = 0;
  }
  return stream.block[stream.used++];
}

void rand_fill(std::span<std::uint16_t> draws) {
  std::size_t i = 0;
  for (; i < draws.size() && stream.used != kDrawsPerBlock; ++i) {
    draws[i] = static_cast<std::uint16_t>(rand());
  }
  const std::size_t blocks = (draws.size() - i) / kDrawsPerBlock;
  kernel::fastest().draws(stream.keys, stream.next_block, blocks, draws.data() + i);
  stream.next_block += blocks;
  for (i += blocks * kDrawsPerBlock; i < draws.size(); ++i) {
    draws[i] = static_cast<std::uint16_t>(rand());
  }
}

std::optional<detail::BlockRange> detail::take_blocks(std::uint64_t count) {
  if (stream.used != kDrawsPerBlock) {
    return std::nullopt;
  }
  const BlockRange range{&stream.keys, stream.next_block};
  stream.next_block += count;
  return range;
}

}  // namespace mcpi
