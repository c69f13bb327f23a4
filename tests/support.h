// Helpers shared by the test suites.
#pragma once

#include <array>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "aes128.h"
#include "kernel.h"
#include "process.h"
#include "random.h"

namespace mcpi::testing {

// The first `count` draws of the stream of `seed`.
inline std::vector<std::uint16_t> draws_of(std::uint64_t seed, std::size_t count) {
  mcpi::Stream stream;
  mcpi::srand(stream, seed);
  std::vector<std::uint16_t> draws(count);
  mcpi::rand_fill(stream, draws);
  return draws;
}

// The first `count` draws of the stream of `seed` from the portable kernel
// alone, past rand()'s buffer: draw n is block n / 8's draw n % 8.
inline std::vector<std::uint16_t> portable_draws(std::uint64_t seed, std::size_t count) {
  std::vector<std::uint16_t> draws(count + 7);
  kernel::draws_portable(mcpi::keys_for_seed(seed), 0, (count + 7) / 8, draws.data());
  draws.resize(count);
  return draws;
}

// Round keys under which counter block `block` encrypts to the 16 bytes whose
// little-endian 16-bit halves are `halves`: the keys of `seed` with the last
// round key changed, as the cipher only adds that one to its output
// (FIPS-197, 5.1). The kernels take any round keys, so that a test can put
// chosen pairs, such as those on the arc, anywhere in a stream.
inline aes128::RoundKeys keys_giving(std::uint64_t seed, std::uint64_t block,
                                     const std::array<std::uint16_t, 8>& halves) {
  aes128::RoundKeys keys = mcpi::keys_for_seed(seed);
  keys[10] = {};
  aes128::Block counter{};
  for (std::size_t i = 0; i < 8; ++i) {
    counter[i] = static_cast<std::uint8_t>(block >> (8 * i));
  }
  const aes128::Block out = aes128::encrypt(keys, counter);
  for (std::size_t i = 0; i < 8; ++i) {
    keys[10][2 * i] = static_cast<std::uint8_t>(out[2 * i] ^ (halves[i] & 0xFFU));
    keys[10][2 * i + 1] = static_cast<std::uint8_t>(out[2 * i + 1] ^ (halves[i] >> 8U));
  }
  return keys;
}

// The hit test as the experiment states it, in doubles, apart from is_hit.
inline bool is_hit_in_doubles(int r1, int r2) {
  const double x = r1 / 32767.0;
  const double y = r2 / 32767.0;
  return x * x + y * y < 1;
}

// The lines of a program's output, without their line ends, LF or CR LF.
inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    lines.push_back(line);
  }
  return lines;
}

// The hit count of a report's "Liczba trafien: H (P%)" line; empty when the
// line has another form.
inline std::optional<int> reported_hits(const std::string& line) {
  const std::string label = "Liczba trafien: ";
  const std::size_t digits_end = line.find(" (", label.size());
  if (line.rfind(label, 0) != 0 || digits_end == std::string::npos || digits_end == label.size()) {
    return std::nullopt;
  }
  const std::string digits = line.substr(label.size(), digits_end - label.size());
  if (digits.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  return std::stoi(digits);
}

// Runs `tool` with each of `arg_lists`, once with no standard output and once
// into a destination that takes no write (a full disk): each run must exit 1
// with one line, `prefix` and the system's reason. Where this system has no
// such destination, the closed output alone is checked and the test skipped.
inline void expect_failed_writes_say_why(const std::string& tool, const std::string& prefix,
                                         const std::vector<std::vector<std::string>>& arg_lists) {
  const std::string no_unwritable = why_no_unwritable_output();
  for (const Output output : {Output::kClosed, Output::kUnwritable}) {
    if (output == Output::kUnwritable && !no_unwritable.empty()) {
      GTEST_SKIP() << "closed output checked; unwritable output not: " << no_unwritable;
    }
    for (const auto& args : arg_lists) {
      std::string context;
      for (const auto& arg : args) {
        context += " '" + arg + "'";
      }
      context += output == Output::kClosed ? ", closed" : ", unwritable";
      const auto run = run_process(tool, args, output);
      EXPECT_EQ(run.exit_status, 1) << context;
      const auto lines = lines_of(run.err);
      if (lines.size() != 1 || lines[0].rfind(prefix, 0) != 0) {
        ADD_FAILURE() << context << ": " << run.err;
        continue;
      }
      const std::string reason = lines[0].substr(prefix.size());
#if defined(_WIN32)
      EXPECT_NE(reason, "") << context;
#else
      EXPECT_EQ(reason, std::strerror(output == Output::kClosed ? EBADF : ENOSPC)) << context;
#endif
    }
  }
}

}  // namespace mcpi::testing

namespace mcpi::kernel {

// Shows a kernel in test output by its name.
inline void PrintTo(const Kernel& kernel, std::ostream* out) { *out << kernel.name; }

}  // namespace mcpi::kernel

namespace mcpi::cpu {

// Shows a set of features in test output by the names of its flags.
inline void PrintTo(const Features& f, std::ostream* out) {
  const char* separator = "";
  *out << '{';
  for (const FeatureName& flag : kFeatureNames) {
    if (f.*flag.flag) {
      *out << separator << flag.name;
      separator = " ";
    }
  }
  *out << '}';
}

}  // namespace mcpi::cpu

namespace mcpi::testing {

// Tests of one kernel, each run for every kernel of the build; skipped for
// those this CPU cannot run, with the line "skipped: no " and what it lacks.
class KernelTest : public ::testing::TestWithParam<kernel::Kernel> {
 protected:
  void SetUp() override {
    if (!kernel::runs_here(GetParam())) {
      GTEST_SKIP() << "skipped: no " << GetParam().instructions << " for the " << GetParam().name
                   << " kernel";
    }
  }
};

// A test name for a kernel, its name without the characters gtest refuses.
inline std::string kernel_name(const ::testing::TestParamInfo<kernel::Kernel>& info) {
  std::string name(info.param.name);
  for (char& c : name) {
    c = (std::isalnum(static_cast<unsigned char>(c)) != 0) ? c : '_';
  }
  return name;
}

}  // namespace mcpi::testing
