// monte-carlo-pi: estimates pi from 100,000,000 random points in the unit
// square, by the share that falls inside the quarter circle.
#include <cstdint>
#include <ctime>
#include <iostream>

#include "random.h"
#include "report.h"
#include "trial_count.h"
#include "trial_loop.h"

int main() {
  std::cout << "Uruchamiam obliczenia...\n";
  std::cout << "Liczba prob: " << mcpi::kTrialCount << "\n";

  mcpi::srand(static_cast<std::uint64_t>(std::time(nullptr)));
  const std::int32_t hits = mcpi::run_trials(mcpi::kTrialCount);
  std::cout << "Obliczenia zakonczone.\n";

  mcpi::write_result_report(std::cout, hits);

  // A report that did not reach its destination (full disk, closed stream)
  // must not end as a success.
  std::cout.flush();
  if (!std::cout) {
    std::cerr << "monte-carlo-pi: nie udalo sie zapisac raportu\n";
    return 1;
  }
  return 0;
}
