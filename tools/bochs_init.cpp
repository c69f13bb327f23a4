// The first process of the Linux that tools/bochs-vaes512 boots in Bochs on
// an emulated CPU with AVX-512 VAES: it reports what the CPU and the kernel
// give (the CPUID words and XCR0 that decide the kernel), runs the tests of
// the 512-bit VAES kernel, which-kernel, and the program with the clock set
// to the second given on the kernel's command line (mcpi.second=N), each
// from the initramfs, then ends the emulation. Every line goes to the
// console, the emulated serial port, which Bochs writes to a file.
#include <cpuid.h>
#include <fcntl.h>
#include <sys/io.h>
#include <sys/mount.h>
#include <sys/reboot.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Runs the program with its arguments, and says how it ended.
void run(const std::vector<std::string>& args) {
  std::printf("bochs-init: running");
  for (const std::string& a : args) {
    std::printf(" %s", a.c_str());
  }
  std::printf("\n");
  std::fflush(stdout);
  const pid_t child = fork();
  if (child == 0) {
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const std::string& a : args) {
      argv.push_back(const_cast<char*>(a.c_str()));  // NOLINT(*-const-cast): execv's signature
    }
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    std::perror("bochs-init: execv");
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  std::fflush(stdout);
  if (WIFEXITED(status)) {
    std::printf("bochs-init: %s exited with status %d\n", args[0].c_str(), WEXITSTATUS(status));
  } else {
    std::printf("bochs-init: %s died of signal %d\n", args[0].c_str(),
                WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  }
  std::fflush(stdout);
}

// The value of key=VALUE on the kernel's command line; empty where absent.
std::string kernel_parameter(const std::string& key) {
  std::ifstream in("/proc/cmdline");
  std::string word;
  while (in >> word) {
    if (word.rfind(key + "=", 0) == 0) {
      return word.substr(key.size() + 1);
    }
  }
  return {};
}

}  // namespace

int main() {
  mount("proc", "/proc", "proc", 0, nullptr);
  mount("devtmpfs", "/dev", "devtmpfs", 0, nullptr);
  const int console = open("/dev/console", O_RDWR);
  if (console >= 0) {
    dup2(console, 0);
    dup2(console, 1);
    dup2(console, 2);
  }

  unsigned a = 0;
  unsigned b = 0;
  unsigned c = 0;
  unsigned d = 0;
  __get_cpuid_count(1, 0, &a, &b, &c, &d);
  const unsigned leaf1_ecx = c;
  __get_cpuid_count(7, 0, &a, &b, &c, &d);
  std::uint64_t xcr0 = 0;
  if ((leaf1_ecx & (1U << 27U)) != 0) {
    unsigned low = 0;
    unsigned high = 0;
    __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    xcr0 = (std::uint64_t{high} << 32U) | low;
  }
  std::printf("bochs-init: CPUID.1:ECX %08x, CPUID.7.0:EBX %08x, ECX %08x; XCR0 %llx\n", leaf1_ecx,
              b, c, static_cast<unsigned long long>(xcr0));

  std::string filter = kernel_parameter("mcpi.tests");
  if (!filter.empty()) {
    run({"/mcpi_tests", "--gtest_filter=" + filter});
  }
  run({"/which-kernel"});
  const std::string second = kernel_parameter("mcpi.second");
  if (!second.empty()) {
    const timespec at = {static_cast<std::time_t>(std::stoll(second)), 0};
    if (clock_settime(CLOCK_REALTIME, &at) != 0) {
      std::perror("bochs-init: clock_settime");
    }
    run({"/monte-carlo-pi"});
  }
  std::printf("bochs-init: done\n");
  std::fflush(stdout);
  sync();
  // Bochs ends the emulation at "Shutdown" written to its port 0x8900,
  // whatever ACPI Linux found; elsewhere the OS powers off.
  constexpr unsigned short kBochsShutdownPort = 0x8900;
  if (ioperm(kBochsShutdownPort, 1, 1) == 0) {
    for (const char letter : std::string_view("Shutdown")) {
      outb(static_cast<unsigned char>(letter), kBochsShutdownPort);
    }
  }
  reboot(RB_POWER_OFF);
  return 0;
}
