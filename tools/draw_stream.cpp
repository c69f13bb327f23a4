// draw-stream: writes the draws the program makes for a given seed, for
// external test batteries and for checks of the random source.
//
//   draw-stream SEED COUNT           COUNT draws, each a 16-bit little-endian
//                                    unsigned integer
//   draw-stream --packed SEED COUNT  the same draws as one stream of 15 bits
//                                    each, most significant bit first; the
//                                    last byte is padded with zero bits
//
// SEED is the calendar second the program would have started in.
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "random.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

namespace {

constexpr int kUsageStatus = 2;

bool parse_u64(std::string_view text, std::uint64_t& value) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return !text.empty() && ec == std::errc() && ptr == end;
}

int usage() {
  std::fputs("usage: draw-stream [--packed] SEED COUNT\n", stderr);
  return kUsageStatus;
}

// Appends 15-bit values to a byte buffer, most significant bit first.
struct BitPacker {
  std::uint32_t pending = 0;  // bits not yet written, in the low `bits` bits
  unsigned bits = 0;
};

std::size_t pack(BitPacker& packer, const std::uint16_t* draws, std::size_t count,
                 unsigned char* out) {
  std::size_t bytes = 0;
  for (std::size_t i = 0; i < count; ++i) {
    packer.pending = (packer.pending << 15U) | draws[i];
    packer.bits += 15;
    while (packer.bits >= 8) {
      packer.bits -= 8;
      out[bytes++] = static_cast<unsigned char>(packer.pending >> packer.bits);
    }
    packer.pending &= (1U << packer.bits) - 1U;
  }
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  bool packed = false;
  int first = 1;
  if (argc > 1 && std::strcmp(argv[1], "--packed") == 0) {
    packed = true;
    first = 2;
  }
  std::uint64_t seed = 0;
  std::uint64_t count = 0;
  if (argc - first != 2 || !parse_u64(argv[first], seed) || !parse_u64(argv[first + 1], count)) {
    return usage();
  }

#if defined(_WIN32)
  // Bytes, not text: in text mode each 0x0A byte would gain a 0x0D.
  if (_setmode(_fileno(stdout), _O_BINARY) == -1) {
    return 1;
  }
#endif
  mcpi::srand(seed);
  constexpr std::size_t kBatch = 1 << 16;
  std::array<std::uint16_t, kBatch> draws{};
  std::array<unsigned char, 2 * kBatch> bytes{};
  BitPacker packer;
  while (count > 0) {
    const std::size_t n = count < kBatch ? static_cast<std::size_t>(count) : kBatch;
    mcpi::rand_fill(std::span(draws).first(n));
    std::size_t size = 0;
    if (packed) {
      size = pack(packer, draws.data(), n, bytes.data());
    } else {
      for (std::size_t i = 0; i < n; ++i) {
        bytes[2 * i] = static_cast<unsigned char>(draws[i] & 0xFFU);
        bytes[2 * i + 1] = static_cast<unsigned char>(draws[i] >> 8U);
      }
      size = 2 * n;
    }
    if (std::fwrite(bytes.data(), 1, size, stdout) != size) {
      return 1;  // the reader went away, or the disk is full
    }
    count -= n;
  }
  if (packer.bits > 0) {
    const auto last = static_cast<unsigned char>(packer.pending << (8U - packer.bits));
    if (std::fputc(last, stdout) == EOF) {
      return 1;
    }
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
