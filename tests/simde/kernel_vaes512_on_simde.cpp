// src/kernel_vaes512.cpp once more, on SIMDe's AVX-512 and the VAES shim of
// vaes512_on_simde.h, in the namespace mcpi::kernel::on_simde: the kernel's
// logic for tests/vaes512_test.cpp on CPUs without AVX-512.
#define MCPI_VAES512_ON_SIMDE 1
#include "vaes512_on_simde.h"

// Then the kernel, whose intrinsics the shim has defined.
#include "../../src/kernel_vaes512.cpp"  // NOLINT(bugprone-suspicious-include): the same source, rebuilt
