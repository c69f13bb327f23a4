// Times the trial loop of one whole run, on each kernel this CPU runs,
// against the same loop on the C library's rand() and against the bare AES
// blocks of a run, in one run, and prints the ratios.
//
// BM_Trials/portable is the portable kernel itself, the path of CPUs without
// AES instructions, whatever this CPU has.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "bare_aes.h"
#include "kernel.h"
#include "random.h"
#include "trial_count.h"
#include "trial_loop.h"

namespace {

constexpr std::uint64_t kSeed = 1766361600;
constexpr auto kBlocks = static_cast<std::size_t>(mcpi::kTrialCount / 4);

// The baseline: the experiment as written on the C library's generator, its
// draws reduced to 0..32767.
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
    mcpi::srand(kSeed);
    benchmark::DoNotOptimize(mcpi::run_trials(mcpi::kTrialCount));
  }
  state.SetItemsProcessed(state.iterations() * mcpi::kTrialCount);
  state.SetLabel(mcpi::kernel::fastest().name);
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

// The floor: the run's AES blocks alone, their results folded together.
void bare_blocks_on(benchmark::State& state, mcpi::bench::BareBlocksFunction* bare) {
  const auto keys = mcpi::keys_for_seed(kSeed);
  for (auto _ : state) {
    benchmark::DoNotOptimize(bare(keys, kBlocks));
  }
  state.SetItemsProcessed(state.iterations() * mcpi::kTrialCount);
}

// Keeps the times of the runs it reports, for the ratios.
class TimesReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      times_[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }

  [[nodiscard]] const std::map<std::string, double>& times() const { return times_; }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  for (const mcpi::kernel::Kernel& kernel : mcpi::kernel::built()) {
    if (kernel.runs_here()) {
      benchmark::RegisterBenchmark((std::string("BM_Trials/") + kernel.name).c_str(), trials_on,
                                   &kernel)
          ->Unit(benchmark::kMillisecond);
    }
  }
  for (const mcpi::bench::BareBlocks& bare : mcpi::bench::bare_blocks()) {
    if (bare.runs_here()) {
      benchmark::RegisterBenchmark((std::string("BM_BareBlocks/") + bare.name).c_str(),
                                   bare_blocks_on, bare.run)
          ->Unit(benchmark::kMillisecond);
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  TimesReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto& times = reporter.times();
  const auto baseline = times.find("BM_CLibraryRand");
  for (const auto& [name, time] : times) {
    if (baseline != times.end() && name != baseline->first && time > 0) {
      std::printf("%-24s %6.1fx as fast as BM_CLibraryRand\n", name.c_str(),
                  baseline->second / time);
    }
  }
  for (const auto& [name, time] : times) {
    const std::string kernel = name.substr(name.find('/') + 1);
    const auto bare = times.find("BM_BareBlocks/" + kernel);
    if (name.rfind("BM_Trials/", 0) == 0 && bare != times.end() && bare->second > 0) {
      std::printf("%-24s %6.2fx the time of its bare AES blocks\n", name.c_str(),
                  time / bare->second);
    }
  }
  benchmark::Shutdown();
  return 0;
}
