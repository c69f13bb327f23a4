// AES-128 block encryption (FIPS-197), as the random source uses it: keys
// are expanded once per seed, and blocks are encrypted in counter mode.
//
// Two implementations give bit-identical results: a portable one (plain C++,
// any CPU and architecture) and one on the x86-64 AES-NI instructions, picked
// at run time when the CPU has them.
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

constexpr std::uint8_t gf_mul(std::uint8_t a, std::uint8_t b) {
  std::uint8_t product = 0;
  for (; b != 0; b = static_cast<std::uint8_t>(b >> 1), a = xtime(a)) {
    if ((b & 1U) != 0) {
      product ^= a;
    }
  }
  return product;
}

constexpr std::uint8_t rotl8(std::uint8_t x, int n) {
  return static_cast<std::uint8_t>((static_cast<unsigned>(x) << n) |
                                   (static_cast<unsigned>(x) >> (8 - n)));
}

// The S-box from its definition: inversion in GF(2^8), then the affine map.
constexpr std::array<std::uint8_t, 256> make_sbox() {
  std::array<std::uint8_t, 256> sbox{};
  for (int x = 0; x < 256; ++x) {
    // x^254 is the inverse of x (and 0 for 0): the product of x^2 ... x^128.
    std::uint8_t inverse = 1;
    auto power = static_cast<std::uint8_t>(x);
    for (int k = 1; k < 8; ++k) {
      power = gf_mul(power, power);
      inverse = gf_mul(inverse, power);
    }
    sbox[static_cast<std::size_t>(x)] =
        static_cast<std::uint8_t>(inverse ^ rotl8(inverse, 1) ^ rotl8(inverse, 2) ^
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

// Encrypts one block with the portable implementation.
Block encrypt(const RoundKeys& keys, const Block& plaintext);

// Counter mode cut into 15-bit draws: block b is the encryption of b as a
// 128-bit little-endian integer; its 16 bytes give 8 draws, the little-endian
// 16-bit halves with the top bit cleared. Writes 8 * count draws for blocks
// first, first + 1, ... to out.
void ctr_draws_portable(const RoundKeys& keys, std::uint64_t first, std::size_t count,
                        std::uint16_t* out);

// True when this build and this CPU run the AES-NI implementation.
bool has_aes_ni();

#if defined(MCPI_HAVE_AES_NI)
// The AES-NI implementation; callable only where has_aes_ni() is true.
void ctr_draws_aes_ni(const RoundKeys& keys, std::uint64_t first, std::size_t count,
                      std::uint16_t* out);
#endif

// The fastest implementation this CPU runs.
void ctr_draws(const RoundKeys& keys, std::uint64_t first, std::size_t count, std::uint16_t* out);

}  // namespace mcpi::aes128
