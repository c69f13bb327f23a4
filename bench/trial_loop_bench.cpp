// Times the program's trial loop against the same loop on the C library's
// rand(), in one run, and prints how many times faster the program's is.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "random.h"
#include "trial_count.h"
#include "trial_loop.h"

namespace {

constexpr std::uint64_t kSeed = 1766361600;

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

void BM_TrialLoop(benchmark::State& state) {
  for (auto _ : state) {
    mcpi::srand(kSeed);
    benchmark::DoNotOptimize(mcpi::run_trials(mcpi::kTrialCount));
  }
  state.SetItemsProcessed(state.iterations() * mcpi::kTrialCount);
}

// The plain loop on rand(), the path of CPUs without the AES instructions.
void BM_TrialLoopPortable(benchmark::State& state) {
  for (auto _ : state) {
    mcpi::srand(kSeed);
    benchmark::DoNotOptimize(mcpi::run_trials_portable(mcpi::kTrialCount));
  }
  state.SetItemsProcessed(state.iterations() * mcpi::kTrialCount);
}

BENCHMARK(BM_CLibraryRand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrialLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrialLoopPortable)->Unit(benchmark::kMillisecond);

// Keeps the times of the runs it reports, for the ratio.
class TimesReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      times_[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }

  [[nodiscard]] double time_of(const std::string& name) const {
    const auto it = times_.find(name);
    return it == times_.end() ? 0.0 : it->second;
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  TimesReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double baseline = reporter.time_of("BM_CLibraryRand");
  for (const char* name : {"BM_TrialLoop", "BM_TrialLoopPortable"}) {
    const double time = reporter.time_of(name);
    if (baseline > 0 && time > 0) {
      std::printf("%s: %.1fx as fast as BM_CLibraryRand\n", name, baseline / time);
    }
  }
  benchmark::Shutdown();
  return 0;
}
