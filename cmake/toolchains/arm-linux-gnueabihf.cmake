# Cross build for 32-bit ARM Linux (Debian's armhf: ARMv7, VFPv3-D16, no NEON
# assumed) with Debian's g++-arm-linux-gnueabihf, in the compiler's defaults;
# programs of the build (the tests, and the programs they start) run under
# qemu-user. qemu-arm takes the CPU model from QEMU_CPU, which the test
# presets set, so that one build is tested on CPUs with NEON and without.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_C_COMPILER arm-linux-gnueabihf-gcc)  # GoogleTest's sources need C too
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)
set(CMAKE_FIND_ROOT_PATH /usr/arm-linux-gnueabihf)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The emulator, with its sysroot, from the platform table.
include(${CMAKE_CURRENT_LIST_DIR}/../Platforms.cmake)
mcpi_platform_emulator(armhf CMAKE_CROSSCOMPILING_EMULATOR)
