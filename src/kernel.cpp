// The table of the build's kernels, the rule that picks one, and the one
// place that calls it.
#include "kernel.h"
#include "kernel_entries.h"  // kEntries, from src/CMakeLists.txt

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

namespace mcpi::kernel {

namespace {

struct Table {
  std::array<Kernel, kEntries.size()> kernels;
  std::size_t size;
};

// The entries of the kernels built, slowest first.
Table built_by_rank() {
  Table table{};
  for (const Kernel* entry : kEntries) {
    if (entry->trials != nullptr) {
      table.kernels[table.size++] = *entry;
    }
  }
  std::stable_sort(table.kernels.begin(),
                   table.kernels.begin() + static_cast<std::ptrdiff_t>(table.size),
                   [](const Kernel& a, const Kernel& b) { return a.rank < b.rank; });
  return table;
}

}  // namespace

std::span<const Kernel> built() {
  static const Table table = built_by_rank();
  return {table.kernels.data(), table.size};
}

bool runs_here(const Kernel& kernel) { return cpu::has_all(cpu::detect(), kernel.needs); }

const Kernel& choose(cpu::Features cpu, std::span<const Kernel> kernels) {
  const Kernel* chosen = nullptr;
  for (const Kernel& k : kernels) {
    if (cpu::has_all(cpu, k.needs) && (chosen == nullptr || k.rank >= chosen->rank)) {
      chosen = &k;
    }
  }
  return chosen != nullptr ? *chosen : kernels.front();
}

const Kernel& fastest() {
  // Asking the CPU is slow (a trap in a virtual machine), so it is asked
  // once, and safely so should two threads ask at once. A pointer, as a
  // reference bound to the result of a call with temporary arguments is
  // what GCC's -Wdangling-reference warns of, even where it is safe.
  static const Kernel* const chosen = &choose(cpu::detect(), built());
  return *chosen;
}

void draw_blocks(BlockCounter& at, std::size_t count, std::uint16_t* out) {
  at.kernel->draws(at.keys, at.next, count, out);
  at.next += count;
}

std::int32_t trial_blocks(BlockCounter& at, std::size_t blocks) {
  if (blocks > kMaxTrialBlocks) {
    std::fprintf(stderr, "%s: %llu blocks, more than the %llu whose hits fit in int32_t\n",
                 __func__, static_cast<unsigned long long>(blocks),
                 static_cast<unsigned long long>(kMaxTrialBlocks));
    std::abort();
  }
  const std::int32_t hits = at.kernel->trials(at.keys, at.next, blocks);
  at.next += blocks;
  return hits;
}

}  // namespace mcpi::kernel
