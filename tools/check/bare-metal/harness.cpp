// The bare-metal test of the 512-bit VAES kernel's compiled code under
// Bochs: boot.S enters 64-bit mode and calls bare_main, which turns on the
// AVX-512 state (CR4.OSXSAVE, XCR0), runs every case of the blob that
// expected.cpp wrote on the host through the kernel's own entry, and prints
// each failure, the runs' hits and a closing "N passed, N failed" to Bochs's
// port 0xE9. An exception prints its vector and address and ends the run.
#include <cstddef>
#include <cstdint>

#include "cases.h"
#include "cpu_features.h"
#include "kernel.h"

namespace mcpi::kernel {
extern const Kernel vaes512;  // kernel_vaes512.cpp
}  // namespace mcpi::kernel

extern "C" {
extern const unsigned char bare_cases[];  // boot.S: the blob
[[noreturn]] void bare_shutdown();
void bare_main();
void bare_exception(const std::uint64_t* frame);
[[noreturn]] void __stack_chk_fail();  // NOLINT(bugprone-reserved-identifier): GCC's name
}

// The XCR0 that bare_main sets: x87, SSE, AVX, the opmask registers and
// both halves of the ZMM state. The script plants a fault by building with
// another value.
#ifndef BARE_XCR0
#define BARE_XCR0 0xE7
#endif

namespace {

void put(char c) { __asm__ volatile("outb %0, $0xe9" : : "a"(c)); }

void put(const char* s) {
  while (*s != '\0') {
    put(*s++);
  }
}

void put_dec(std::uint64_t v) {
  char digits[20];  // NOLINT(*-avoid-c-arrays)
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  while (n > 0) {
    put(digits[--n]);
  }
}

void put_signed(std::int64_t v) {
  if (v < 0) {
    put('-');
    put_dec(0 - static_cast<std::uint64_t>(v));
  } else {
    put_dec(static_cast<std::uint64_t>(v));
  }
}

void put_hex(std::uint64_t v) {
  put("0x");
  int shift = 60;
  while (shift > 0 && (v >> static_cast<unsigned>(shift)) == 0) {
    shift -= 4;
  }
  for (; shift >= 0; shift -= 4) {
    put("0123456789abcdef"[(v >> static_cast<unsigned>(shift)) & 0xFU]);
  }
}

struct Cpuid {
  std::uint32_t eax, ebx, ecx, edx;
};

Cpuid cpuid(std::uint32_t leaf, std::uint32_t subleaf) {
  Cpuid r{};
  __asm__ volatile("cpuid"
                   : "=a"(r.eax), "=b"(r.ebx), "=c"(r.ecx), "=d"(r.edx)
                   : "a"(leaf), "c"(subleaf));
  return r;
}

std::uint64_t xgetbv() {
  std::uint32_t low = 0;
  std::uint32_t high = 0;
  __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  return (std::uint64_t{high} << 32U) | low;
}

template <typename T>
const T* at(const unsigned char*& p, std::size_t n) {
  const T* first = reinterpret_cast<const T*>(p);  // NOLINT(*-reinterpret-cast): the blob's layout
  p += n * sizeof(T);
  return first;
}

struct Tally {
  std::uint64_t passed = 0;
  std::uint64_t failed = 0;

  void count(bool ok) { ok ? ++passed : ++failed; }
};

void describe(const char* what, const bare::Stream& stream, std::uint64_t first, std::uint64_t n) {
  put("FAILED ");
  put(what);
  put(": seed ");
  put_dec(stream.seed);
  put(", block ");
  put_dec(first);
  put(", ");
  put_dec(n);
  put(" blocks: ");
}

// Draws past the end stay this; each case's buffer starts off by its index
// in 16-bit words, so that the stores meet every alignment.
constexpr std::uint16_t kUntouched = 0xA5A5;
constexpr std::size_t kGuard = 16;
alignas(64) std::uint16_t buffer[8 * 128 + 64 + kGuard];  // NOLINT(*-avoid-c-arrays)

bool check_draws(const bare::Case& c, const bare::Stream& stream, const std::uint16_t* expected,
                 std::size_t index) {
  std::uint16_t* out = buffer + index % 32;
  const std::size_t words = 8 * std::size_t{c.count};
  for (std::size_t w = 0; w < words + kGuard; ++w) {
    out[w] = kUntouched;
  }
  mcpi::kernel::vaes512.draws(stream.keys, c.first, c.count, out);
  for (std::size_t w = 0; w < words + kGuard; ++w) {
    const std::uint16_t want = w < words ? expected[w] : kUntouched;
    if (out[w] != want) {
      describe("draws", stream, c.first, c.count);
      put(w < words ? "draw " : "written past the end at draw ");
      put_dec(w);
      put(" is ");
      put_hex(out[w]);
      put(", expected ");
      put_hex(want);
      put('\n');
      return false;
    }
  }
  return true;
}

bool check_trials(const bare::Case& c, const bare::Stream& stream) {
  const std::int32_t hits = mcpi::kernel::vaes512.trials(stream.keys, c.first, c.count);
  if (hits != c.hits) {
    describe("trials", stream, c.first, c.count);
    put_signed(hits);
    put(" hits, expected ");
    put_signed(c.hits);
    put('\n');
    return false;
  }
  return true;
}

bool check_run(const bare::Run& run, const bare::Stream& stream) {
  std::int64_t hits = 0;
  for (std::uint64_t done = 0; done < run.blocks; done += run.call) {
    const std::uint64_t left = run.blocks - done;
    hits += mcpi::kernel::vaes512.trials(stream.keys, run.first + done,
                                         left < run.call ? left : run.call);
  }
  put(hits == run.hits ? "run: seed " : "FAILED run: seed ");
  put_dec(stream.seed);
  put(", ");
  put_dec(run.blocks);
  put(" blocks from ");
  put_dec(run.first);
  put(" in calls of ");
  put_dec(run.call);
  put(": ");
  put_signed(hits);
  put(" hits, expected ");
  put_signed(run.hits);
  put('\n');
  return hits == run.hits;
}

bool named_vaes512(const mcpi::kernel::Kernel& k) {
  const char* want = "vaes512";
  std::size_t i = 0;
  for (; want[i] != '\0'; ++i) {
    if (i >= k.name.size() || k.name[i] != want[i]) {
      return false;
    }
  }
  return i == k.name.size();
}

}  // namespace

extern "C" void bare_main() {
  put("bare-metal: in 64-bit mode\n");
  const Cpuid leaf1 = cpuid(1, 0);
  const Cpuid leaf7 = cpuid(7, 0);
  const Cpuid leafd = cpuid(0xD, 0);
  put("bare-metal: CPUID.1:ECX ");
  put_hex(leaf1.ecx);
  put(", CPUID.7.0:EBX ");
  put_hex(leaf7.ebx);
  put(", ECX ");
  put_hex(leaf7.ecx);
  put(", CPUID.D.0:EAX (XCR0 bits it takes) ");
  put_hex(leafd.eax);
  put('\n');
  constexpr std::uint32_t kXsave = 1U << 26U;  // CPUID.1:ECX
  if ((leaf1.ecx & kXsave) == 0) {
    put("FAILED: this CPU has no XSAVE\n");
    return;
  }
  std::uint64_t cr4 = 0;
  __asm__ volatile("mov %%cr4, %0" : "=r"(cr4));
  cr4 |= 1U << 18U;  // OSXSAVE
  __asm__ volatile("mov %0, %%cr4" : : "r"(cr4));
  const std::uint64_t xcr0 = BARE_XCR0;
  __asm__ volatile("xsetbv"
                   :
                   : "c"(0), "a"(static_cast<std::uint32_t>(xcr0)),
                     "d"(static_cast<std::uint32_t>(xcr0 >> 32U)));
  const mcpi::cpu::X86Registers registers{cpuid(1, 0).ecx, leaf7.ebx, leaf7.ecx, xgetbv()};
  put("bare-metal: XCR0 set to ");
  put_hex(xcr0);
  put(", read back ");
  put_hex(registers.xcr0);
  put('\n');
  const bool runs =
      mcpi::cpu::has_all(mcpi::cpu::x86_features(registers), mcpi::kernel::vaes512.needs);
  put("bare-metal: by the program's rule the kernel runs here: ");
  put(runs ? "yes\n" : "no\n");
  if (!named_vaes512(mcpi::kernel::vaes512) || mcpi::kernel::vaes512.draws == nullptr) {
    put("FAILED: the object holds no vaes512 kernel\n");
    return;
  }

  const unsigned char* p = bare_cases;
  const bare::Header& header = *at<bare::Header>(p, 1);
  if (header.magic != bare::kMagic) {
    put("FAILED: the cases' blob is not there\n");
    return;
  }
  const auto* streams = at<bare::Stream>(p, header.streams);
  const auto* cases = at<bare::Case>(p, header.cases);
  const auto* runs_of = at<bare::Run>(p, header.runs);
  const auto* draws = at<std::uint16_t>(p, header.draws);

  Tally tally;
  for (std::size_t i = 0; i < header.cases; ++i) {
    const bare::Case& c = cases[i];
    tally.count(check_draws(c, streams[c.stream], draws + c.draws_at, i));
    tally.count(check_trials(c, streams[c.stream]));
  }
  put("bare-metal: ");
  put_dec(header.cases);
  put(" cases of draws and trials done, ");
  put_dec(tally.failed);
  put(" failed\n");
  for (std::size_t i = 0; i < header.runs; ++i) {
    tally.count(check_run(runs_of[i], streams[runs_of[i].stream]));
  }
  put("bare-metal: ");
  put_dec(tally.passed);
  put(" passed, ");
  put_dec(tally.failed);
  put(" failed\n");
}

extern "C" void bare_exception(const std::uint64_t* frame) {
  put("FAILED: CPU exception ");
  put_dec(frame[0]);
  put(" (error code ");
  put_hex(frame[1]);
  put(") at ");
  put_hex(frame[2]);
  put('\n');
}

extern "C" void __stack_chk_fail() {
  put("FAILED: the stack protector found the stack overwritten\n");
  bare_shutdown();
}
