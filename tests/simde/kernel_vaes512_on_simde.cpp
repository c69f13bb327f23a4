// src/kernel_vaes512.cpp compiled once more, on SIMDe's AVX-512 and the VAES
// shim of vaes512_on_simde.h, in the namespace mcpi::kernel::on_simde, so
// that tests/vaes512_test.cpp can test the kernel's logic on CPUs without
// AVX-512.
#define MCPI_VAES512_ON_SIMDE 1
#include "vaes512_on_simde.h"

// Then the kernel, whose intrinsics the shim has defined.
#include "../../src/kernel_vaes512.cpp"  // NOLINT(bugprone-suspicious-include): the same source, rebuilt
