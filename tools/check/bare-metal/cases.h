// The cases that the bare-metal harness runs on the 512-bit VAES kernel and
// the values they must give, as expected.cpp writes them on the host from
// the portable kernel and harness.cpp reads them under Bochs: one blob of
// a Header, then its streams, cases and runs, then the expected draws.
#pragma once

#include <cstdint>

#include "aes128.h"

namespace bare {

inline constexpr std::uint64_t kMagic = 0x3235'3553'4541'5642;  // "BVAES512"

struct Header {
  std::uint64_t magic = kMagic;
  std::uint32_t streams = 0;
  std::uint32_t cases = 0;
  std::uint32_t runs = 0;
  std::uint32_t draws = 0;
};

// One seed's round keys.
struct Stream {
  std::uint64_t seed = 0;
  mcpi::aes128::RoundKeys keys{};
};

// draws and trials of `count` blocks from block `first`: the draws are
// those at `draws_at` of the blob's draws, the trials give `hits`.
struct Case {
  std::uint64_t first = 0;
  std::uint32_t stream = 0;
  std::uint32_t count = 0;
  std::uint32_t draws_at = 0;
  std::int32_t hits = 0;
};

// The trials of `blocks` blocks from `first`, in calls of `call` blocks as
// the program's trial loop makes them, add up to `hits`.
struct Run {
  std::uint64_t first = 0;
  std::uint64_t blocks = 0;
  std::uint32_t stream = 0;
  std::uint32_t call = 0;
  std::int64_t hits = 0;
};

static_assert(sizeof(Header) % 8 == 0 && sizeof(Stream) % 8 == 0 && sizeof(Case) % 8 == 0 &&
              sizeof(Run) % 8 == 0);

}  // namespace bare
