# Cross build for aarch64 Linux with Debian's g++-aarch64-linux-gnu; programs of
# the build (the tests, and the programs they start) run under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)  # GoogleTest's sources need C too
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The emulator, with its sysroot, from the platform table.
include(${CMAKE_CURRENT_LIST_DIR}/../Platforms.cmake)
mcpi_platform_emulator(aarch64 CMAKE_CROSSCOMPILING_EMULATOR)
