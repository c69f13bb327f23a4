#include "random.h"

#include <algorithm>
#include <cstddef>

namespace mcpi {
namespace {

void read_ahead(Stream& stream) {
  kernel::draw_blocks(stream.blocks, kReadAheadBlocks, stream.read_ahead.data());
  stream.filled = stream.read_ahead.size();
  stream.used = 0;
}

}  // namespace

void srand(Stream& stream, std::uint64_t seed) {
  stream = {{keys_for_seed(seed), 0, stream.blocks.kernel}};
}

int rand(Stream& stream) {
  if (stream.used == stream.filled) {
    read_ahead(stream);
  }
  return stream.read_ahead[stream.used++];
}

void rand_fill(Stream& stream, std::span<std::uint16_t> draws) {
  // The draws read ahead go first; after them the stream stands on a block
  // boundary, blocks.next, unless the fill ends before that.
  const std::size_t buffered = std::min(draws.size(), stream.filled - stream.used);
  std::copy_n(stream.read_ahead.begin() + static_cast<std::ptrdiff_t>(stream.used), buffered,
              draws.begin());
  stream.used += buffered;
  std::size_t i = buffered;
  if (i == draws.size()) {
    return;
  }
  const std::size_t blocks = (draws.size() - i) / kDrawsPerBlock;
  kernel::draw_blocks(stream.blocks, blocks, draws.data() + i);
  for (i += blocks * kDrawsPerBlock; i < draws.size(); ++i) {
    draws[i] = static_cast<std::uint16_t>(rand(stream));
  }
}

bool align_to_blocks(Stream& stream) {
  if (stream.used % kDrawsPerBlock != 0) {
    return false;
  }
  stream.blocks.next -= (stream.filled - stream.used) / kDrawsPerBlock;
  stream.filled = 0;
  stream.used = 0;
  return true;
}

}  // namespace mcpi
