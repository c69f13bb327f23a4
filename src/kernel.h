// The kernels: the two hot paths of the random source, each written for one
// instruction set, all giving the same bits.
//
//   draws   writes the draws of counter blocks first .. first + count - 1:
//           8 a block, its little-endian 16-bit halves with the top bit
//           cleared (random.h)
//   trials  counts the hits among the trials of those blocks, 4 a block:
//           each little-endian 32-bit word is one trial, x its low draw and
//           y its high one, as trial k takes draws 2k and 2k + 1; at most
//           kMaxTrialBlocks blocks, which trial_blocks() checks before it
//           calls one, so that the count fits in int32_t
//
// Each kernel file describes its kernel in one entry: its name, its label and
// the name of its instructions, what it needs of the CPU, its rank and its
// two functions; which-kernel --list prints the entries for the tools.
// kernel_portable.cpp is the reference, plain C++ for any CPU;
// kernel_bitsliced.cpp serves CPUs without AES instructions, in vector
// registers; kernel_aes_ni.cpp, kernel_vaes.cpp, kernel_vaes512.cpp and
// kernel_armv8.cpp use the AES instructions of their CPUs. A kernel file
// decides by itself, from what the compiler targets, whether it holds its
// kernel, so that a build for several architectures at once gives each
// its own; where it does not, its entry is empty.
// kernel.cpp lists the entries and takes the highest-ranked kernel that this
// CPU runs.
// docs/adding-a-kernel.md lists what a new kernel touches.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string_view>

#include "aes128.h"
#include "cpu_features.h"

// The kernels beyond the portable one need GCC's or Clang's vector types and
// target attributes. MCPI_NO_AES_INSTRUCTIONS (CMake's
// MCPI_AES_INSTRUCTIONS=OFF) leaves out those on AES instructions;
// MCPI_NO_BITSLICED, MCPI_NO_AES_NI and MCPI_NO_VAES512 those that CMake
// found this compiler cannot build.
#if defined(__GNUC__) || defined(__clang__)
#define MCPI_VECTOR_EXTENSIONS 1
#endif
// The intrinsics of x86-64's AES instructions, where the build has them.
#if defined(MCPI_VECTOR_EXTENSIONS) && (defined(__x86_64__) || defined(_M_X64)) && \
    !defined(MCPI_NO_AES_INSTRUCTIONS) && !defined(MCPI_NO_AES_NI)
#define MCPI_X86_AES_INTRINSICS 1
#endif
// And those of 512-bit VAES: GCC 8 and Clang 6 brought them; MCPI_NO_VAES512
// where CMake found this compiler cannot build them.
#if defined(MCPI_X86_AES_INTRINSICS) && !defined(MCPI_NO_VAES512) && \
    (defined(__clang__) ? __clang_major__ >= 6 : __GNUC__ >= 8)
#define MCPI_X86_VAES512_INTRINSICS 1
#endif

namespace mcpi::kernel {

using DrawsFunction = void(const aes128::RoundKeys& keys, std::uint64_t first, std::size_t count,
                           std::uint16_t* out);
using TrialsFunction = std::int32_t(const aes128::RoundKeys& keys, std::uint64_t first,
                                    std::size_t blocks);

struct Kernel {
  std::string_view name;  // as which-kernel prints it and the tests are named: "vaes512"
  // As the docs and the tools' tables say it: "512-bit VAES kernel".
  std::string_view label;
  // The instructions it is written in, as people know them: "AVX-512 VAES".
  std::string_view instructions;
  cpu::Features needs;  // what the CPU must have to run it
  // Its speed among the kernels of its architecture: of those a CPU runs,
  // the program takes the highest-ranked.
  int rank = 0;
  DrawsFunction* draws = nullptr;  // null in the entry of a kernel left out
  TrialsFunction* trials = nullptr;
};

// The most blocks a trials call takes: their 4 hits a block must fit in the
// int32_t it returns.
inline constexpr std::size_t kMaxTrialBlocks =
    static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max() / 4);

// The kernels of this build, slowest first.
std::span<const Kernel> built();

// Whether this CPU (and OS) has all that the kernel needs.
bool runs_here(const Kernel& kernel);

// The kernel the program takes on a CPU with these features: the
// highest-ranked of `kernels` whose needs the CPU has (the last of equals),
// or the first where none has them.
const Kernel& choose(cpu::Features cpu, std::span<const Kernel> kernels);

// choose() on this CPU and built(), asked on first use.
const Kernel& fastest();

// The round keys of one seed's stream and its next counter block: what a
// kernel works from, moved on by the blocks it encrypts; and the kernel that
// encrypts them, the fastest one unless a test or a tool sets another.
struct BlockCounter {
  aes128::RoundKeys keys;
  std::uint64_t next = 0;
  const Kernel* kernel = &fastest();
};

// The one place the program calls a kernel: the counter's kernel's draws of
// the next `count` blocks, and its hits of the trials of the next `blocks`
// blocks, each moving `at` past them. More blocks than a count holds
// (kMaxTrialBlocks) are a caller's fault: the program stops there, with a
// line naming the function and the count, rather than return a count that
// wrapped.
void draw_blocks(BlockCounter& at, std::size_t count, std::uint16_t* out);
std::int32_t trial_blocks(BlockCounter& at, std::size_t blocks);

// The reference kernel's functions, which tests and tools call by name.
DrawsFunction draws_portable;
TrialsFunction trials_portable;

}  // namespace mcpi::kernel
