# Whether the ARMv8 AES intrinsics are declared for a function that targets
# the extension by attribute alone. Clang before 16, and the AppleClang
# releases built on it (whose own version numbers are not LLVM's), declare
# them only where the whole file targets it: MCPI_ARMV8_AES_NEEDS_MARCH is
# then true, and the AArch64 kernel's file is built with -march=armv8-a+crypto.
# The kernel still runs only where the CPU has the extension. GCC takes the
# attribute.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64|ARM64)$")
  include(CheckCXXSourceCompiles)
  check_cxx_source_compiles([[
#include <arm_neon.h>
__attribute__((target("aes"))) uint8x16_t round(uint8x16_t block, uint8x16_t key) {
  return vaesmcq_u8(vaeseq_u8(block, key));
}
int main() { return vgetq_lane_u8(round(vdupq_n_u8(1), vdupq_n_u8(2)), 0) == 0; }
]] MCPI_ARMV8_AES_BY_ATTRIBUTE)
  if(MCPI_ARMV8_AES_BY_ATTRIBUTE)
    set(MCPI_ARMV8_AES_NEEDS_MARCH OFF)
  else()
    set(MCPI_ARMV8_AES_NEEDS_MARCH ON)
  endif()
else()
  set(MCPI_ARMV8_AES_NEEDS_MARCH OFF)
endif()
