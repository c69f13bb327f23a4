#include "random.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "kernel.h"

namespace mcpi {
namespace {

constexpr std::size_t kDrawsPerBlock = 8;
// rand() refills this many blocks at once: the bitsliced kernel encrypts a
// group of 32 blocks in the time of one, and every kernel is faster on a
// batch than block by block.
constexpr std::size_t kBufferBlocks = 32;

// The stream position: keys of the seed, the first block not yet encrypted,
// and the draws of the blocks before it that were encrypted ahead, of which
// the first `used` are read.
struct Stream {
  aes128::RoundKeys keys;
  std::uint64_t next_block;
  std::array<std::uint16_t, kBufferBlocks * kDrawsPerBlock> buffer;
  std::size_t filled;
  std::size_t used;
};

// Unseeded, the source behaves as after srand(1), like the C library's.
constinit Stream stream{keys_for_seed(1), 0, {}, 0, 0};

void refill() {
  kernel::fastest().draws(stream.keys, stream.next_block, kBufferBlocks, stream.buffer.data());
  stream.next_block += kBufferBlocks;
  stream.filled = stream.buffer.size();
  stream.used = 0;
}

}  // namespace

void srand(std::uint64_t seed) { stream = {keys_for_seed(seed), 0, {}, 0, 0}; }

int rand() {
  if (stream.used == stream.filled) {
    refill();
  }
  return stream.buffer[stream.used++];
}

void rand_fill(std::span<std::uint16_t> draws) {
  // The buffered draws first; after them the stream stands on a block
  // boundary, next_block, unless the fill ends before.
  const std::size_t buffered = std::min(draws.size(), stream.filled - stream.used);
  std::copy_n(stream.buffer.begin() + static_cast<std::ptrdiff_t>(stream.used), buffered,
              draws.begin());
  stream.used += buffered;
  std::size_t i = buffered;
  if (i == draws.size()) {
    return;
  }
  const std::size_t blocks = (draws.size() - i) / kDrawsPerBlock;
  kernel::fastest().draws(stream.keys, stream.next_block, blocks, draws.data() + i);
  stream.next_block += blocks;
  for (i += blocks * kDrawsPerBlock; i < draws.size(); ++i) {
    draws[i] = static_cast<std::uint16_t>(rand());
  }
}

std::optional<detail::BlockRange> detail::take_blocks(std::uint64_t count) {
  if (stream.used % kDrawsPerBlock != 0) {
    return std::nullopt;
  }
  // The range starts at the first unread buffered block, or at next_block
  // when all are read. The buffer is dropped: what of it lies past the
  // range is encrypted again when the stream gets there.
  const std::uint64_t first = stream.next_block - (stream.filled - stream.used) / kDrawsPerBlock;
  stream.filled = 0;
  stream.used = 0;
  stream.next_block = first + count;
  return BlockRange{&stream.keys, first};
}

}  // namespace mcpi
