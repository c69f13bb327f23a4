# The native x86-64 build, with its programs run under qemu-user as a Haswell
# CPU: AES-NI and AVX2 but no VAES, so that the suite holds the AES-NI kernel
# on a CPU where it is the fastest. Naming the system makes CMake treat the
# build as a cross build, the only kind it runs through the emulator.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_CXX_COMPILER g++)
# Without the features that qemu's TCG lacks, which it would otherwise warn
# about on the standard error of every program; they matter to none of ours.
set(CMAKE_CROSSCOMPILING_EMULATOR
  qemu-x86_64 -cpu Haswell,-pcid,-x2apic,-tsc-deadline,-hle,-invpcid,-rtm)
