#include "aes128.h"

#include <bit>

namespace mcpi::aes128 {
namespace {

// Columns are handled as little-endian 32-bit words: row 0 in the low byte.
constexpr std::uint32_t load_column(const std::uint8_t* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8U |
         static_cast<std::uint32_t>(bytes[2]) << 16U | static_cast<std::uint32_t>(bytes[3]) << 24U;
}

// SubBytes and MixColumns of a byte in row 0, in one lookup; for a byte in
// another row the same entry is rotated by whole bytes.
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

// Column c of a full round, from the columns c, c + 1, c + 2 and c + 3 of
// its input, from which ShiftRows takes rows 0, 1, 2 and 3. The columns are
// passed one by one rather than indexed as (c + r) % 4, which keeps the state
// in registers at -O2 as well as at -O3.
constexpr std::uint32_t round_column(std::uint32_t a, std::uint32_t b, std::uint32_t c,
                                     std::uint32_t d, std::uint32_t key) {
  return kRoundTable[byte_of(a, 0)] ^ std::rotl(kRoundTable[byte_of(b, 1)], 8) ^
         std::rotl(kRoundTable[byte_of(c, 2)], 16) ^ std::rotl(kRoundTable[byte_of(d, 3)], 24) ^
         key;
}

// The same for the final round, which has no MixColumns.
constexpr std::uint32_t last_round_column(std::uint32_t a, std::uint32_t b, std::uint32_t c,
                                          std::uint32_t d, std::uint32_t key) {
  return (static_cast<std::uint32_t>(detail::kSbox[byte_of(a, 0)]) |
          static_cast<std::uint32_t>(detail::kSbox[byte_of(b, 1)]) << 8U |
          static_cast<std::uint32_t>(detail::kSbox[byte_of(c, 2)]) << 16U |
          static_cast<std::uint32_t>(detail::kSbox[byte_of(d, 3)]) << 24U) ^
         key;
}

State encrypt_columns(const KeyColumns& k, const State& in) {
  std::uint32_t s0 = in[0] ^ k[0];
  std::uint32_t s1 = in[1] ^ k[1];
  std::uint32_t s2 = in[2] ^ k[2];
  std::uint32_t s3 = in[3] ^ k[3];
  for (std::size_t round = 1; round < 10; ++round) {
    const std::uint32_t* key = &k[4 * round];
    const std::uint32_t t0 = round_column(s0, s1, s2, s3, key[0]);
    const std::uint32_t t1 = round_column(s1, s2, s3, s0, key[1]);
    const std::uint32_t t2 = round_column(s2, s3, s0, s1, key[2]);
    const std::uint32_t t3 = round_column(s3, s0, s1, s2, key[3]);
    s0 = t0;
    s1 = t1;
    s2 = t2;
    s3 = t3;
  }
  return {last_round_column(s0, s1, s2, s3, k[40]), last_round_column(s1, s2, s3, s0, k[41]),
          last_round_column(s2, s3, s0, s1, k[42]), last_round_column(s3, s0, s1, s2, k[43])};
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
