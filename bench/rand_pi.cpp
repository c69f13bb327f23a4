// The program as it would be if it drew from the C library's rand(): the
// same run and report, with each draw taken as rand() % 32768. It is the
// whole-process baseline of tools/measure/whole-process-times.
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <iostream>

#include "hit_test.h"
#include "report.h"
#include "trial_count.h"

int main() {
  std::cout << "Uruchamiam obliczenia...\n";
  std::cout << "Liczba prob: " << mcpi::kTrialCount << "\n";
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  std::int32_t hits = 0;
  for (std::int32_t trial = 0; trial < mcpi::kTrialCount; ++trial) {
    const int r1 = std::rand() % 32768;
    const int r2 = std::rand() % 32768;
    hits += mcpi::is_hit(r1, r2) ? 1 : 0;
  }
  std::cout << "Obliczenia zakonczone.\n";
  mcpi::write_result_report(std::cout, hits);
  return std::cout.flush() ? 0 : 1;
}
