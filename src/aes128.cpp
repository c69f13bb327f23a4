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

State encrypt_columns(const RoundKeys& keys, State s) {
  for (std::size_t c = 0; c < 4; ++c) {
    s[c] ^= load_column(&keys[0][4 * c]);
  }
  for (std::size_t round = 1; round < 10; ++round) {
    State next{};
    for (std::size_t c = 0; c < 4; ++c) {  // ShiftRows picks row r from column c + r
      next[c] =
          kRoundTable[byte_of(s[c], 0)] ^ std::rotl(kRoundTable[byte_of(s[(c + 1) % 4], 1)], 8) ^
          std::rotl(kRoundTable[byte_of(s[(c + 2) % 4], 2)], 16) ^
          std::rotl(kRoundTable[byte_of(s[(c + 3) % 4], 3)], 24) ^ load_column(&keys[round][4 * c]);
    }
    s = next;
  }
  State last{};
  for (std::size_t c = 0; c < 4; ++c) {  // no MixColumns in the final round
    last[c] = (static_cast<std::uint32_t>(detail::kSbox[byte_of(s[c], 0)]) |
               static_cast<std::uint32_t>(detail::kSbox[byte_of(s[(c + 1) % 4], 1)]) << 8U |
               static_cast<std::uint32_t>(detail::kSbox[byte_of(s[(c + 2) % 4], 2)]) << 16U |
               static_cast<std::uint32_t>(detail::kSbox[byte_of(s[(c + 3) % 4], 3)]) << 24U) ^
              load_column(&keys[10][4 * c]);
  }
  return last;
}

}  // namespace

Block encrypt(const RoundKeys& keys, const Block& plaintext) {
  State s{};
  for (std::size_t c = 0; c < 4; ++c) {
    s[c] = load_column(&plaintext[4 * c]);
  }
  s = encrypt_columns(keys, s);
  Block out{};
  for (std::size_t i = 0; i < 16; ++i) {
    out[i] = byte_of(s[i / 4], static_cast<unsigned>(i % 4));
  }
  return out;
}

void ctr_draws_portable(const RoundKeys& keys, std::uint64_t first, std::size_t count,
                        std::uint16_t* out) {
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint64_t block = first + i;
    const State s = encrypt_columns(
        keys, {static_cast<std::uint32_t>(block), static_cast<std::uint32_t>(block >> 32U), 0, 0});
    for (const std::uint32_t column : s) {
      *out++ = static_cast<std::uint16_t>(column & 0x7FFFU);
      *out++ = static_cast<std::uint16_t>((column >> 16U) & 0x7FFFU);
    }
  }
}

#if !defined(MCPI_HAVE_AES_NI)
bool has_aes_ni() { return false; }
#endif

void ctr_draws(const RoundKeys& keys, std::uint64_t first, std::size_t count, std::uint16_t* out) {
#if defined(MCPI_HAVE_AES_NI)
  if (has_aes_ni()) {
    ctr_draws_aes_ni(keys, first, count, out);
    return;
  }
#endif
  ctr_draws_portable(keys, first, count, out);
}

}  // namespace mcpi::aes128
