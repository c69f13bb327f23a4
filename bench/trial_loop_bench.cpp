// Times the trial loop of one whole run on each kernel that this CPU runs,
// against the same loop on the C library's rand() and against the bare AES
// blocks of a run, all in one run of the benchmark, and prints the ratios as
// a Markdown table. With --benchmark_repetitions=N the table takes the
// fastest of the N repetitions: on a shared machine the slow ones measure
// the neighbours.
//
// Each BM_Trials/<name> calls that kernel directly, whichever kernel this
// CPU would pick: BM_Trials/portable, BM_Trials/bitsliced and
// BM_Trials/bitsliced-avx are the paths of CPUs without AES instructions.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#if __has_include(<unistd.h>)
#include <unistd.h>
#endif

#include "bare_aes.h"
#include "kernel.h"
#include "random.h"
#include "trial_count.h"
#include "trial_loop.h"

namespace {

constexpr std::uint64_t kSeed = 1766361600;
constexpr auto kBlocks = static_cast<std::size_t>(mcpi::kTrialCount / 4);

// The baseline: the experiment written on the C library's generator, with
// its draws reduced to 0..32767.
std::int32_t c_library_trials(std::int32_t trials) {
  std::int32_t hits = 0;
  for (std::int32_t trial = 0; trial < trials; ++trial) {
    const double x = (std::rand() % 32768) / 32767.0;
    const double y = (std::rand() % 32768) / 32767.0;
    if (x * x + y * y < 1) {
      ++hits;
    }
  }
  return hits;
}

void BM_CLibraryRand(benchmark::State& state) {
  for (auto _ : state) {
    std::srand(static_cast<unsigned>(kSeed));
    benchmark::DoNotOptimize(c_library_trials(mcpi::kTrialCount));
  }
  state.SetItemsProcessed(state.iterations() * mcpi::kTrialCount);
}
BENCHMARK(BM_CLibraryRand)->Unit(benchmark::kMillisecond);

// What the program runs: the trial loop on the fastest kernel.
void BM_TrialLoop(benchmark::State& state) {
  for (auto _ : state) {
    mcpi::Stream stream;
    mcpi::srand(stream, kSeed);
    benchmark::DoNotOptimize(mcpi::run_trials(stream, mcpi::kTrialCount));
  }
  state.SetItemsProcessed(state.iterations() * mcpi::kTrialCount);
  state.SetLabel(std::string(mcpi::kernel::fastest().name));
}
BENCHMARK(BM_TrialLoop)->Unit(benchmark::kMillisecond);

// One kernel's trial loop over the blocks of a whole run.
void trials_on(benchmark::State& state, const mcpi::kernel::Kernel* kernel) {
  const auto keys = mcpi::keys_for_seed(kSeed);
  for (auto _ : state) {
    benchmark::DoNotOptimize(kernel->trials(keys, 0, kBlocks));
  }
  state.SetItemsProcessed(state.iterations() * mcpi::kTrialCount);
}

// The floor: the run's AES blocks alone, with their results folded together.
void bare_blocks_on(benchmark::State& state, mcpi::bench::BareBlocksFunction* bare) {
  const auto keys = mcpi::keys_for_seed(kSeed);
  for (auto _ : state) {
    benchmark::DoNotOptimize(bare(keys, kBlocks));
  }
  state.SetItemsProcessed(state.iterations() * mcpi::kTrialCount);
}

// Keeps the fastest time of each benchmark it reports, for the table.
class TimesReporter : public benchmark::ConsoleReporter {
 public:
  explicit TimesReporter(OutputOptions options) : ConsoleReporter(options) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
        const auto [it, added] = times_.emplace(run.benchmark_name(), run.GetAdjustedRealTime());
        if (!added && run.GetAdjustedRealTime() < it->second) {
          it->second = run.GetAdjustedRealTime();
        }
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  [[nodiscard]] const std::map<std::string, double>& times() const { return times_; }

 private:
  std::map<std::string, double> times_;
};

// Colour codes only when the output is a terminal, so that redirected output
// stays plain text.
benchmark::ConsoleReporter::OutputOptions console_options() {
#if __has_include(<unistd.h>)
  if (isatty(STDOUT_FILENO) != 0) {
    return benchmark::ConsoleReporter::OO_ColorTabular;
  }
#endif
  return benchmark::ConsoleReporter::OO_Tabular;
}

// The rate of the run's AES output, 16 bytes for each block, in MB/s, given
// the time in ms.
double megabytes_per_second(double milliseconds) {
  return static_cast<double>(kBlocks) * 16 / 1e6 / (milliseconds / 1e3);
}

// One row for each benchmark: the time, the AES output per second, the
// ratio to rand() and, for a kernel with a bare floor, the ratio to its bare
// blocks.
void print_table(const std::map<std::string, double>& times) {
  const auto baseline = times.find("BM_CLibraryRand");
  std::printf("\n| benchmark | time | AES output | ratio to rand() | time / bare blocks |\n");
  std::printf("|---|---|---|---|---|\n");
  for (const auto& [name, time] : times) {
    std::printf("| %s | %.1f ms |", name.c_str(), time);
    if (name == "BM_CLibraryRand") {
      std::printf(" |");
    } else {
      std::printf(" %.0f MB/s |", megabytes_per_second(time));
    }
    if (baseline != times.end() && time > 0) {
      std::printf(" %.2fx |", baseline->second / time);
    } else {
      std::printf(" |");
    }
    const auto bare = times.find("BM_BareBlocks/" + name.substr(name.find('/') + 1));
    if (name.rfind("BM_Trials/", 0) == 0 && bare != times.end() && bare->second > 0) {
      std::printf(" %.2fx |\n", time / bare->second);
    } else {
      std::printf(" |\n");
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  // A kernel or floor that this CPU cannot run is left out, with a line that
  // says so, such as the vaes512 ones on a CPU without AVX-512.
  for (const mcpi::kernel::Kernel& kernel : mcpi::kernel::built()) {
    if (mcpi::kernel::runs_here(kernel)) {
      benchmark::RegisterBenchmark((std::string("BM_Trials/") + std::string(kernel.name)).c_str(),
                                   trials_on, &kernel)
          ->Unit(benchmark::kMillisecond);
    } else {
      std::fprintf(stderr, "trial_loop_bench: BM_Trials/%.*s skipped: this CPU cannot run it\n",
                   static_cast<int>(kernel.name.size()), kernel.name.data());
    }
  }
  for (const mcpi::bench::BareBlocks& bare : mcpi::bench::bare_blocks()) {
    if (!bare.runs_here()) {
      std::fprintf(stderr, "trial_loop_bench: BM_BareBlocks/%s skipped: this CPU cannot run it\n",
                   bare.name);
    } else {
      benchmark::RegisterBenchmark((std::string("BM_BareBlocks/") + bare.name).c_str(),
                                   bare_blocks_on, bare.run)
          ->Unit(benchmark::kMillisecond);
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  TimesReporter reporter(console_options());
  benchmark::RunSpecifiedBenchmarks(&reporter);
  print_table(reporter.times());
  benchmark::Shutdown();
  return 0;
}
