# Cross build for a Linux architecture of cmake/platforms.txt with Debian's
# cross compiler for it, in the compiler's defaults (for armhf: ARMv7,
# VFPv3-D16, no NEON assumed). The preset names the architecture in the
# cache variable MCPI_ARCH; its row gives the processor, the triple (the
# prefix of the compilers' commands and the sysroot /usr/TRIPLE) and the
# emulator. Programs of the build (the tests, and the programs they start)
# run under qemu-user, which takes the CPU model from QEMU_CPU, as the test
# presets set it, so that one build is tested on several CPUs.
include(${CMAKE_CURRENT_LIST_DIR}/../Platforms.cmake)
# try_compile reads this file again in a project of its own, which is given
# only the cache variables listed here.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES MCPI_ARCH)
if(NOT MCPI_ARCH)
  message(FATAL_ERROR "cmake/toolchains/linux-cross.cmake needs MCPI_ARCH, the architecture in cmake/platforms.txt (-DMCPI_ARCH=aarch64)")
endif()
mcpi_platform_arch(${MCPI_ARCH} mcpi_row)
mcpi_platform_field("${mcpi_row}" 3 mcpi_toolchain)
mcpi_platform_field("${mcpi_row}" 1 mcpi_processor)
mcpi_platform_field("${mcpi_row}" 7 mcpi_triple)
if(NOT mcpi_toolchain STREQUAL "linux-cross")
  message(FATAL_ERROR "cmake/platforms.txt builds ${MCPI_ARCH} with ${mcpi_toolchain}.cmake, not with linux-cross.cmake")
endif()
if(NOT mcpi_triple)
  message(FATAL_ERROR "cmake/platforms.txt gives ${MCPI_ARCH} no TRIPLE, which names its cross compiler")
endif()

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${mcpi_processor})
set(CMAKE_C_COMPILER ${mcpi_triple}-gcc)  # GoogleTest's sources need C too
set(CMAKE_CXX_COMPILER ${mcpi_triple}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${mcpi_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
mcpi_platform_emulator(${MCPI_ARCH} CMAKE_CROSSCOMPILING_EMULATOR)
