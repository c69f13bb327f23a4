// Blocks of the random source's stream computed outside the project, with
// OpenSSL's AES, so that a fault shared by every kernel (in the key, the
// counter or their byte order) still shows. The key is the seed as 8
// little-endian bytes and 8 zero bytes, the plaintext the block number as 16
// little-endian bytes; for seed 1797811200 and block 65537:
//
//   printf '01000100000000000000000000000000' | xxd -r -p |
//     openssl enc -aes-128-ecb -nopad -K 006c286b000000000000000000000000 | xxd -p
//
// The seeds have all-different bytes, and the blocks reach past 2^16 and
// past 2^32 (the counter's upper half).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace mcpi::testing {

struct KnownBlock {
  std::uint64_t seed;
  std::uint64_t block;
  std::string_view ciphertext;  // hex, byte 0 first
};

inline constexpr std::array<KnownBlock, 9> kKnownBlocks = {{
    {1797811200, 0, "042cf1b62af9116f277879ee5fb1479a"},
    {1797811200, 0x10001, "2ac9eecaf1c1419908764b0b01698531"},
    {1797811200, 0x123456789, "30d14fa499f0c0e1fa57e834f1d9aad3"},
    {0x0123456789ABCDEF, 0, "2e7ec3f16170ba878b4d4e3c01cf08d1"},
    {0x0123456789ABCDEF, 0x10001, "8106c7feaf97a84497f51dbd57a07771"},
    {0x0123456789ABCDEF, 0x123456789, "93340864e9b484de6ef2c68cdb92bd86"},
    {0xFFFFFFFFFFFFFFFF, 0, "84be19e053635f09f2665e7bae85b42d"},
    {0xFFFFFFFFFFFFFFFF, 0x10001, "b21e4c04c0325ff13223da3d28021415"},
    {0xFFFFFFFFFFFFFFFF, 0x123456789, "a59a400f654a770421af12fa2e570b0f"},
}};

// The eight draws of a block as the stream defines them: the little-endian
// 16-bit halves of the ciphertext, with the top bit cleared.
inline std::array<std::uint16_t, 8> draws_of_ciphertext(std::string_view hex) {
  const auto nibble = [](char c) {
    return static_cast<unsigned>(c <= '9' ? c - '0' : c - 'a' + 10);
  };
  const auto byte = [&](std::size_t i) {
    return nibble(hex[2 * i]) << 4U | nibble(hex[2 * i + 1]);
  };
  std::array<std::uint16_t, 8> draws{};
  for (std::size_t i = 0; i < 8; ++i) {
    draws[i] = static_cast<std::uint16_t>((byte(2 * i) | byte(2 * i + 1) << 8U) & 0x7FFFU);
  }
  return draws;
}

}  // namespace mcpi::testing
