// The floor of the trial loop: a run's counter blocks encrypted with the
// AES instructions alone and folded together by exclusive or, with nothing
// of the draws or the hit test, for the ratio in the benchmark.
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

// Those built here; empty where there are no AES instructions to measure.
std::span<const BareBlocks> bare_blocks();

}  // namespace mcpi::bench
