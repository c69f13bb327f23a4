#include "aes128.h"

#include <bit>

namespace mcpi::aes128 {
namespace {

// Columns are handled as little-endian 32-bit words: row 0 in the low byte.
constexpr std::uint32_t load_column(const std::uint8_t* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8U |
         static_cast<std::uint32_t>(bytes[2]) << 16U | static_cast<std::uint32_t>(bytes[3]) << 24U;
}

// SubBytes and MixColumns of a row-0 byte in one lookup; the other rows are
// byte rotations of the same entry.
constexpr std::array<std::uint32_t, 256> make_round_table() {
  std::array<std::uint32_t, 256> table{};
  for (std::size_t x = 0; x < 256; ++x) {
    const std::uint8_t s = detail::kSbox[x];
    const std::uint8_t s2 = detail::xtime(s);
    const auto s3 = static_cast<std::uint8_t>(s2 ^ s);
    table[x] = static_cast<std::uint32_t>(s2) | static_cast<std::uint32_t>(s) << 8U |
               static_cast<std::uint32_t>(s) << 16U | static_cast<std::uint32_t>(s3) << 24U;
  }
  return table;
}

constexpr std::array<std::uint32_t, 256> kRoundTable = make_round_table();

constexpr std::uint8_t byte_of(std::uint32_t word, unsigned row) {
  return static_cast<std::uint8_t>(word >> (8U * row));
}

using State = std::array<std::uint32_t, 4>;

State encrypt_columns(const KeyColumns& k, State s) {
  for (std::size_t c = 0; c < 4; ++c) {
    s[c] ^= k[c];
  }
  for (std::size_t round = 1; round < 10; ++round) {
    State next{};
    for (std::size_t c = 0; c < 4; ++c) {  // ShiftRows picks row r from column c + r
      next[c] = kRoundTable[byte_of(s[c], 0)] ^
                std::rotl(kRoundTable[byte_of(s[(c + 1) % 4], 1)], 8) ^
                std::rotl(kRoundTable[byte_of(s[(c + 2) % 4], 2)], 16) ^
                std::rotl(kRoundTable[byte_of(s[(c + 3) % 4], 3)], 24) ^ k[4 * round + c];
    }
    s = next;
  }
  State last{};
  for (std::size_t c = 0; c < 4; ++c) {  // no MixColumns in the final round
    last[c] = (static_cast<std::uint32_t>(detail::kSbox[byte_of(s[c], 0)]) |
               static_cast<std::uint32_t>(detail::kSbox[byte_of(s[(c + 1) % 4], 1)]) << 8U |
               static_cast<std::uint32_t>(detail::kSbox[byte_of(s[(c + 2) % 4], 2)]) << 16U |
               static_cast<std::uint32_t>(detail::kSbox[byte_of(s[(c + 3) % 4], 3)]) << 24U) ^
              k[40 + c];
  }
  return last;
}

}  // namespace

Block encrypt(const RoundKeys& keys, const Block& plaintext) {
  State s{};
  for (std::size_t c = 0; c < 4; ++c) {
    s[c] = load_column(&plaintext[4 * c]);
  }
  s = encrypt_columns(key_columns(keys), s);
  Block out{};
  for (std::size_t i = 0; i < 16; ++i) {
    out[i] = byte_of(s[i / 4], static_cast<unsigned>(i % 4));
  }
  return out;
}

KeyColumns key_columns(const RoundKeys& keys) {
  KeyColumns columns{};
  for (std::size_t i = 0; i < columns.size(); ++i) {
    columns[i] = load_column(&keys[i / 4][4 * (i % 4)]);
  }
  return columns;
}

std::array<std::uint32_t, 4> encrypt_counter(const KeyColumns& keys, std::uint64_t n) {
  return encrypt_columns(
      keys, {static_cast<std::uint32_t>(n), static_cast<std::uint32_t>(n >> 32U), 0, 0});
}

}  // namespace mcpi::aes128
