// The kernels: the two hot paths of the random source, each written for one
// instruction set, all giving the same bits.
//
//   draws   writes the draws of counter blocks first .. first + count - 1:
//           8 a block, its little-endian 16-bit halves with the top bit
//           cleared (random.h)
//   trials  counts the hits among the trials of those blocks, 4 a block:
//           each little-endian 32-bit word is one trial, x its low draw and
//           y its high one, as trial k takes draws 2k and 2k + 1; at most
//           kMaxTrialBlocks blocks, so that the count fits in int32_t, and
//           more stop the program (check_trial_blocks) before any work
//
// kernel_portable.cpp is the reference, plain C++ for any CPU.
// kernel_bitsliced.cpp serves CPUs without AES instructions, in vector
// registers; kernel_aes_ni.cpp, kernel_vaes.cpp and kernel_armv8.cpp use the
// AES instructions of their CPUs. The MCPI_HAVE_ macros below decide which
// are built, from what the compiler targets, so that a build for several
// architectures at once gives each its own; kernel.cpp ranks them and picks
// the fastest that this CPU runs. docs/adding-a-kernel.md lists what a new
// kernel touches.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <span>

#include "aes128.h"
#include "cpu_features.h"

// The kernels of this build. Each kernel file includes this header and
// compiles to nothing where its macro is not defined. The kernels other than
// the portable one need GCC's or Clang's vector types and target attributes;
// MCPI_NO_AES_INSTRUCTIONS (CMake's MCPI_AES_INSTRUCTIONS=OFF) leaves out
// those on AES instructions; MCPI_NO_BITSLICED and MCPI_NO_AES_NI those that
// CMake found this compiler cannot build.
#if defined(__GNUC__) || defined(__clang__)
#if !defined(MCPI_NO_BITSLICED)
#define MCPI_HAVE_BITSLICED 1
#if defined(__x86_64__) || defined(_M_X64)
#define MCPI_HAVE_BITSLICED_AVX 1  // the same kernel in AVX's three-operand instructions
#endif
#endif
#if !defined(MCPI_NO_AES_INSTRUCTIONS) && !defined(MCPI_NO_AES_NI) && \
    (defined(__x86_64__) || defined(_M_X64))
#define MCPI_HAVE_AES_NI 1  // the AES-NI and VAES kernels
#endif
#if !defined(MCPI_NO_AES_INSTRUCTIONS) && defined(__aarch64__) && \
    __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define MCPI_HAVE_ARMV8_AES 1
#endif
#endif

namespace mcpi::kernel {

using DrawsFunction = void(const aes128::RoundKeys& keys, std::uint64_t first, std::size_t count,
                           std::uint16_t* out);
using TrialsFunction = std::int32_t(const aes128::RoundKeys& keys, std::uint64_t first,
                                    std::size_t blocks);

struct Kernel {
  const char* name;
  cpu::Features needs;  // what the CPU must have to run it
  bool (*runs_here)();  // whether this CPU (and OS) has all of needs
  DrawsFunction* draws;
  TrialsFunction* trials;
};

// The most blocks a trials call takes: their 4 hits a block must fit in the
// int32_t it returns.
inline constexpr std::size_t kMaxTrialBlocks =
    static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max() / 4);

// The first step of every kernel's trials: more blocks than its count holds
// are a caller's fault, so the program stops there, naming the function,
// rather than return a count that wrapped.
inline void check_trial_blocks(const char* function, std::size_t blocks) {
  if (blocks > kMaxTrialBlocks) {
    std::fprintf(stderr, "%s: %llu blocks, more than the %llu whose hits fit in int32_t\n",
                 function, static_cast<unsigned long long>(blocks),
                 static_cast<unsigned long long>(kMaxTrialBlocks));
    std::abort();
  }
}

// The kernels of this build, slowest first.
std::span<const Kernel> built();

// The kernel the program takes on a CPU with these features: the last of
// `kernels` whose needs the CPU has, or the first where none has them.
const Kernel& choose(const cpu::Features& cpu, std::span<const Kernel> kernels);

// choose() on this CPU and built(), asked on first use.
const Kernel& fastest();

DrawsFunction draws_portable;
TrialsFunction trials_portable;

#if defined(MCPI_HAVE_BITSLICED)
DrawsFunction draws_bitsliced;
TrialsFunction trials_bitsliced;
#endif

#if defined(MCPI_HAVE_BITSLICED_AVX)
DrawsFunction draws_bitsliced_avx;
TrialsFunction trials_bitsliced_avx;
#endif

#if defined(MCPI_HAVE_AES_NI)
DrawsFunction draws_aes_ni;
TrialsFunction trials_aes_ni;
DrawsFunction draws_vaes;
TrialsFunction trials_vaes;
#endif

#if defined(MCPI_HAVE_ARMV8_AES)
DrawsFunction draws_armv8;
TrialsFunction trials_armv8;
#endif

}  // namespace mcpi::kernel
