// which-kernel: prints the name of the kernel that the program takes on this
// CPU, so that scripts can check the choice on each CPU (or emulated CPU
// model) they run it on.
#include <cstdio>

#include "kernel.h"

int main() {
  if (std::puts(mcpi::kernel::fastest().name) == EOF) {
    return 1;
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
