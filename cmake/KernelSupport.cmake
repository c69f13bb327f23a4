# Which of the kernels beyond the portable one this compiler can build: each
# is tried on the construct it rests on, and one the compiler cannot build is
# left out with a line that says so, while the rest are built. Each kernel is
# picked at run time, so a build without one still runs everywhere.
#   MCPI_COMPILER_BUILDS_BITSLICED  GNU vector extensions with a lane shuffle
#   MCPI_COMPILER_BUILDS_AES_NI     AES-NI and VAES by target attribute (x86-64)
#   MCPI_COMPILER_BUILDS_VAES512    512-bit VAES with AVX-512F and BW, masked
#                                   stores and compares, by target attribute
# MCPI_KERNELS_LEFT_OUT lists the definitions by which kernel.h leaves out
# those that failed.
include(CheckCXXSourceCompiles)

set(MCPI_COMPILER_BUILDS_BITSLICED OFF)
set(MCPI_COMPILER_BUILDS_AES_NI OFF)
set(MCPI_COMPILER_BUILDS_VAES512 OFF)
set(MCPI_KERNELS_LEFT_OUT "")
set(compiler "${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION}")

if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  check_cxx_source_compiles([[
using Vector = unsigned __attribute__((vector_size(16)));
Vector rotate(Vector v) {
#if __has_builtin(__builtin_shufflevector)
  return __builtin_shufflevector(v, v, 1, 2, 3, 0);
#else
  return __builtin_shuffle(v, v, Vector{1, 2, 3, 0});
#endif
}
int main() { return static_cast<int>(rotate(Vector{1, 2, 3, 4})[0]) - 2; }
]] MCPI_VECTOR_SHUFFLE_COMPILES)
  if(MCPI_VECTOR_SHUFFLE_COMPILES)
    set(MCPI_COMPILER_BUILDS_BITSLICED ON)
  else()
    message(STATUS "${compiler} has no lane shuffle of vectors: the bitsliced kernel is not built")
    list(APPEND MCPI_KERNELS_LEFT_OUT MCPI_NO_BITSLICED)
  endif()

  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
    check_cxx_source_compiles([[
#include <immintrin.h>
__attribute__((target("aes"))) __m128i round128(__m128i block, __m128i key) {
  return _mm_aesenc_si128(block, key);
}
__attribute__((target("aes,vaes,avx2"))) __m256i round256(__m256i block, __m256i key) {
  return _mm256_aesenc_epi128(block, key);
}
int main() { return 0; }
]] MCPI_AES_INTRINSICS_COMPILE)
    if(MCPI_AES_INTRINSICS_COMPILE)
      set(MCPI_COMPILER_BUILDS_AES_NI ON)
    else()
      message(STATUS "${compiler} has no AES-NI or VAES intrinsics by target attribute: "
        "the AES-NI and VAES kernels are not built")
      list(APPEND MCPI_KERNELS_LEFT_OUT MCPI_NO_AES_NI)
    endif()

    check_cxx_source_compiles([[
#include <immintrin.h>
#define TARGET __attribute__((target("avx512f,avx512bw,vaes")))
TARGET __m512i round512(__m512i block, __m512i key) {
  return _mm512_aesenclast_epi128(_mm512_aesenc_epi128(block, key), key);
}
TARGET void tail(void* out, __m512i v, unsigned blocks) {
  _mm512_mask_storeu_epi64(out, static_cast<__mmask8>((1U << (2 * blocks)) - 1), v);
}
TARGET __mmask16 hits(__m512i v) {
  return _mm512_cmpgt_epi32_mask(_mm512_set1_epi32(1073676289), _mm512_madd_epi16(v, v));
}
int main() { return 0; }
]] MCPI_VAES512_INTRINSICS_COMPILE)
    if(MCPI_VAES512_INTRINSICS_COMPILE)
      set(MCPI_COMPILER_BUILDS_VAES512 ON)
    else()
      message(STATUS "${compiler} has no 512-bit VAES or AVX-512BW intrinsics by target attribute: "
        "the 512-bit VAES kernel is not built")
      list(APPEND MCPI_KERNELS_LEFT_OUT MCPI_NO_VAES512)
    endif()
  endif()
endif()
unset(compiler)
