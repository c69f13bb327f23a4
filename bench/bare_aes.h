// The floor of the trial loop, for the ratio in the benchmark: a run's
// counter blocks encrypted with the AES instructions alone and folded
// together by exclusive or, without the draws or the hit test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "aes128.h"

namespace mcpi::bench {

using BareBlocksFunction = std::uint64_t(const aes128::RoundKeys& keys, std::size_t blocks);

struct BareBlocks {
  const char* name;
  bool (*runs_here)();
  BareBlocksFunction* run;
};

// The bare loops of this build; empty where it has no AES instructions to
// measure.
std::span<const BareBlocks> bare_blocks();

}  // namespace mcpi::bench
