// AES-128 block encryption (FIPS-197) in plain C++, as the random source uses
// it: keys are expanded once per seed, and counter blocks are encrypted. This
// is the reference that every kernel (kernel.h) is held to.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace mcpi::aes128 {

using Block = std::array<std::uint8_t, 16>;
// The eleven round keys, as the key schedule lays them out byte by byte.
using RoundKeys = std::array<Block, 11>;

namespace detail {

constexpr std::uint8_t xtime(std::uint8_t a) {
  return static_cast<std::uint8_t>((static_cast<unsigned>(a) << 1U) ^
                                   ((a & 0x80U) != 0 ? 0x1BU : 0U));
}

constexpr std::uint8_t rotl8(std::uint8_t x, int n) {
  return static_cast<std::uint8_t>((static_cast<unsigned>(x) << n) |
                                   (static_cast<unsigned>(x) >> (8 - n)));
}

// The S-box from its definition: inversion in GF(2^8), then the affine map.
// The inverse comes from the field's logarithms to the base 3, whose powers
// run through every nonzero element: 1 / 3^i = 3^(255 - i). That keeps the
// work at compile time to a few thousand steps.
constexpr std::array<std::uint8_t, 256> make_sbox() {
  std::array<std::uint8_t, 256> power_of_3{};
  std::array<std::uint8_t, 256> log_3{};
  std::uint8_t p = 1;
  for (std::size_t i = 0; i < 255; ++i) {
    power_of_3[i] = p;
    log_3[p] = static_cast<std::uint8_t>(i);
    p = static_cast<std::uint8_t>(p ^ xtime(p));  // p * 3
  }
  std::array<std::uint8_t, 256> sbox{};
  for (std::size_t x = 0; x < 256; ++x) {
    const std::uint8_t inverse = x == 0 ? 0 : power_of_3[(255U - log_3[x]) % 255U];
    sbox[x] = static_cast<std::uint8_t>(inverse ^ rotl8(inverse, 1) ^ rotl8(inverse, 2) ^
                                        rotl8(inverse, 3) ^ rotl8(inverse, 4) ^ 0x63U);
  }
  return sbox;
}

inline constexpr std::array<std::uint8_t, 256> kSbox = make_sbox();

}  // namespace detail

constexpr RoundKeys expand_key(const Block& key) {
  constexpr std::array<std::uint8_t, 10> kRcon = {0x01, 0x02, 0x04, 0x08, 0x10,
                                                  0x20, 0x40, 0x80, 0x1B, 0x36};
  std::array<std::uint8_t, 176> w{};
  for (std::size_t i = 0; i < 16; ++i) {
    w[i] = key[i];
  }
  for (std::size_t i = 16; i < 176; i += 4) {
    std::array<std::uint8_t, 4> t = {w[i - 4], w[i - 3], w[i - 2], w[i - 1]};
    if (i % 16 == 0) {  // RotWord, SubWord, Rcon
      t = {static_cast<std::uint8_t>(detail::kSbox[t[1]] ^ kRcon[i / 16 - 1]), detail::kSbox[t[2]],
           detail::kSbox[t[3]], detail::kSbox[t[0]]};
    }
    for (std::size_t j = 0; j < 4; ++j) {
      w[i + j] = static_cast<std::uint8_t>(w[i + j - 16] ^ t[j]);
    }
  }
  RoundKeys keys{};
  for (std::size_t i = 0; i < 176; ++i) {
    keys[i / 16][i % 16] = w[i];
  }
  return keys;
}

// Encrypts one block.
Block encrypt(const RoundKeys& keys, const Block& plaintext);

// The round keys as the cipher uses them, four 32-bit words for each key:
// bytes 4c .. 4c + 3 of a round key are its little-endian word c, whatever
// the byte order of the machine.
using KeyColumns = std::array<std::uint32_t, 44>;
KeyColumns key_columns(const RoundKeys& keys);

// Encrypts counter block n, the 128-bit little-endian integer n, and returns
// the ciphertext as four words laid out like those of KeyColumns.
std::array<std::uint32_t, 4> encrypt_counter(const KeyColumns& keys, std::uint64_t n);

}  // namespace mcpi::aes128
