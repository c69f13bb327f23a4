// draw-stream: writes the draws that the program makes for a given seed, for
// external test batteries and for checks of the random source.
//
//   draw-stream SEED COUNT           COUNT draws, each a 16-bit little-endian
//                                    unsigned integer
//   draw-stream --packed SEED COUNT  the same draws as one stream of 15 bits
//                                    each, most significant bit first; the
//                                    last byte is padded with zero bits
//
// SEED is the calendar second the program would have started in. COUNT `inf`
// writes until the reader closes the pipe or a write fails. `--` ends the
// options. The draws are bytes for a program to read: a terminal is refused.
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "random.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#elif defined(__EMSCRIPTEN__)
#include <emscripten/emscripten.h>
#else
#include <unistd.h>
#endif

namespace {

constexpr int kUsageStatus = 2;

constexpr const char* kHelp =
    "usage: draw-stream [--packed] [--] SEED COUNT\n"
    "Writes to standard output the draws that monte-carlo-pi makes when it\n"
    "starts in the calendar second SEED, for test batteries.\n"
    "\n"
    "  SEED       the second, in seconds since 1970-01-01 00:00:00 UTC, a whole\n"
    "             number from 0 to 18446744073709551615\n"
    "  COUNT      how many draws, a whole number from 0 to 18446744073709551615,\n"
    "             or inf for no end: the stream then stops only when the reader\n"
    "             closes the pipe or a write fails\n"
    "  --packed   each draw as 15 bits, most significant bit first, in one\n"
    "             continuous stream whose last byte is padded with zero bits;\n"
    "             without it, each draw is a 16-bit little-endian integer\n"
    "  --         ends the options: what follows is SEED and COUNT\n"
    "  -h, --help show this help\n"
    "\n"
    "Standard output must be a file or a pipe, not a terminal.\n"
    "When the reader closes the pipe (as head does), the next write raises\n"
    "SIGPIPE, which ends draw-stream as it ends other Unix tools: at once,\n"
    "without a message. Where SIGPIPE is ignored, and on Windows, that write\n"
    "fails instead, and draw-stream says why and exits with status 1.\n"
    "\n"
    "Exit status: 0 when every draw was written, 1 when a write failed,\n"
    "2 for a mistake in the arguments or a terminal to write to.\n";

constexpr std::string_view kWholeNumber = "a whole number from 0 to 18446744073709551615";

std::optional<std::uint64_t> parse_u64(std::string_view text) {
  std::uint64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end) {
    return std::nullopt;
  }
  return value;
}

// One line that names the argument and what is wrong with it.
int usage_error(const std::string& what) {
  std::fprintf(stderr, "draw-stream: %s; see draw-stream --help\n", what.c_str());
  return kUsageStatus;
}

bool output_is_a_terminal() {
#if defined(_WIN32)
  return _isatty(_fileno(stdout)) != 0;
#elif defined(__EMSCRIPTEN__)
  // emscripten's isatty says yes for every standard stream under Node.js, a
  // pipe's and a file's too: Node.js itself knows.
  return EM_ASM_INT({ return require('tty').isatty(1) ? 1 : 0; }) != 0;
#else
  return isatty(STDOUT_FILENO) != 0;
#endif
}

std::string quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// `error` is the errno of the failed call, read before any other call can
// change it; 0 where the C library gave none.
int cannot_write(int error) {
  if (error != 0) {
    std::fprintf(stderr, "draw-stream: cannot write: %s\n", std::strerror(error));
  } else {
    std::fputs("draw-stream: cannot write\n", stderr);
  }
  return 1;
}

int help() {
  errno = 0;
  if (std::fputs(kHelp, stdout) == EOF || std::fflush(stdout) != 0) {
    return cannot_write(errno);
  }
  return 0;
}

// Negative numbers are operands, and are reported as such, not as options.
bool is_option(std::string_view arg) {
  return arg.size() > 1 && arg[0] == '-' && (arg[1] < '0' || arg[1] > '9');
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

// Writes the draws of `seed`: `count` of them, or without end when empty.
int write_stream(std::uint64_t seed, std::optional<std::uint64_t> count, bool packed) {
#if defined(_WIN32)
  // Bytes, not text: in text mode each 0x0A byte would gain a 0x0D.
  errno = 0;
  if (_setmode(_fileno(stdout), _O_BINARY) == -1) {
    return cannot_write(errno);
  }
#endif
  mcpi::Stream stream;
  mcpi::srand(stream, seed);
  constexpr std::size_t kBatch = 1 << 16;
  std::array<std::uint16_t, kBatch> draws{};
  std::array<unsigned char, 2 * kBatch> bytes{};
  BitPacker packer;
  while (!count || *count > 0) {
    const std::size_t n = count && *count < kBatch ? static_cast<std::size_t>(*count) : kBatch;
    mcpi::rand_fill(stream, std::span(draws).first(n));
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
    errno = 0;
    if (std::fwrite(bytes.data(), 1, size, stdout) != size) {
      return cannot_write(errno);  // the disk is full, or the reader went away
    }
    if (count) {
      *count -= n;
    }
  }
  if (packer.bits > 0) {
    const auto last = static_cast<unsigned char>(packer.pending << (8U - packer.bits));
    errno = 0;
    if (std::fputc(last, stdout) == EOF) {
      return cannot_write(errno);
    }
  }
  errno = 0;
  if (std::fflush(stdout) != 0) {
    return cannot_write(errno);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  bool packed = false;
  bool options_ended = false;
  std::vector<std::string_view> operands;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (options_ended || !is_option(arg)) {
      operands.push_back(arg);
    } else if (arg == "--help" || arg == "-h") {
      return help();
    } else if (arg == "--") {
      options_ended = true;
    } else if (arg == "--packed") {
      packed = true;
    } else {
      return usage_error("unknown option " + quoted(arg));
    }
  }
  if (operands.empty()) {
    return usage_error("missing SEED and COUNT");
  }
  if (operands.size() == 1) {
    return usage_error("missing COUNT");
  }
  if (operands.size() > 2) {
    return usage_error("extra argument " + quoted(operands[2]));
  }
  const auto seed = parse_u64(operands[0]);
  if (!seed) {
    return usage_error("SEED " + quoted(operands[0]) + " is not " + std::string(kWholeNumber));
  }
  std::optional<std::uint64_t> count;
  if (operands[1] != "inf") {
    count = parse_u64(operands[1]);
    if (!count) {
      return usage_error("COUNT " + quoted(operands[1]) + " is not " + std::string(kWholeNumber) +
                         ", nor inf");
    }
  }
  if (output_is_a_terminal()) {
    return usage_error("standard output is a terminal: send the draws to a file or a pipe");
  }
  return write_stream(*seed, count, packed);
}
