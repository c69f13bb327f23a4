# The native x86-64 build, with its programs run under qemu-user as another
# x86-64 CPU: qemu-x86_64 takes the CPU model from QEMU_CPU, which the test
# presets set from the models of cmake/platforms.txt, so that one build is
# tested on CPUs with fewer instructions than this one. Naming the system
# makes CMake treat the build as a cross build, the only kind it runs
# through the emulator.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_CXX_COMPILER g++)
include(${CMAKE_CURRENT_LIST_DIR}/../Platforms.cmake)
mcpi_platform_emulator(x86-64 CMAKE_CROSSCOMPILING_EMULATOR)
