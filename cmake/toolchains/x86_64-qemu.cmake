# The native x86-64 build, with its programs run under qemu-user as another
# x86-64 CPU: qemu-x86_64 takes the CPU model from QEMU_CPU, which the test
# presets set (Haswell for the whole suite; qemu64, Westmere and Sandy
# Bridge for the CPU checks), so that one build is tested on CPUs with
# fewer instructions than this one. Naming the system makes CMake treat the
# build as a cross build, the only kind it runs through the emulator.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-x86_64)
