// The reference kernel: plain C++ on the portable cipher, for any CPU.
#include "hit_test.h"
#include "kernel.h"

namespace mcpi::kernel {

// Needs room for 8 * count values at out and writes exactly that many, in counter order; a count
// of 0 writes nothing.
void draws_portable(const aes128::RoundKeys& keys, std::uint64_t first, std::size_t count,
                    std::uint16_t* out) {
  const aes128::KeyColumns columns = aes128::key_columns(keys);
  for (std::size_t i = 0; i < count; ++i) {
    // Shifts, not memory reads, split the word, so the low draw comes first whatever the CPU's
    // byte order: 0x8001FFFF gives 0x7FFF, then 0x0001.
    for (const std::uint32_t word : aes128::encrypt_counter(columns, first + i)) {
      *out++ = static_cast<std::uint16_t>(word & 0x7FFFU);
      *out++ = static_cast<std::uint16_t>((word >> 16U) & 0x7FFFU);
    }
  }
}

std::int32_t trials_portable(const aes128::RoundKeys& keys, std::uint64_t first,
                             std::size_t blocks) {
  const aes128::KeyColumns columns = aes128::key_columns(keys);
  // At kMaxTrialBlocks, 536870911 blocks, the count reaches at most 2147483644, just within
  // int32_t.
  std::int32_t hits = 0;
  for (std::size_t i = 0; i < blocks; ++i) {
    for (const std::uint32_t word : aes128::encrypt_counter(columns, first + i)) {
      // The halves and masks must stay those of draws_portable, or counts and draws would
      // disagree. Unmasked 16-bit halves could also overflow the int sum in is_hit.
      hits += is_hit(static_cast<int>(word & 0x7FFFU), static_cast<int>((word >> 16U) & 0x7FFFU))
                  ? 1
                  : 0;
    }
  }
  return hits;
}

// Every CPU runs it; every other kernel outranks it where it is faster.
extern constinit const Kernel portable{.name = "portable",
                                       .label = "portable kernel",
                                       .instructions = "plain C++",
                                       .needs = {},
                                       .rank = 10,
                                       .draws = draws_portable,
                                       .trials = trials_portable};

}  // namespace mcpi::kernel
