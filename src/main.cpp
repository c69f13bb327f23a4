// monte-carlo-pi: estimates pi from 100,000,000 random points in the unit
// square, by the share that falls inside the quarter circle.
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <iostream>

#include "random.h"
#include "report.h"
#include "trial_count.h"
#include "trial_loop.h"

int main() {
  std::cout << "Uruchamiam obliczenia...\n";
  std::cout << "Liczba prob: " << mcpi::kTrialCount << "\n";

  mcpi::Stream stream;
  mcpi::srand(stream, mcpi::seed_of_second(std::time(nullptr)));
  const std::int32_t hits = mcpi::run_trials(stream, mcpi::kTrialCount);
  std::cout << "Obliczenia zakonczone.\n";

  mcpi::write_result_report(std::cout, hits);

  // A report that did not reach its destination (full disk, closed stream)
  // must not end as a success. The report fits the stream's buffer, which
  // goes out here unless the stream writes through (a terminal), so this
  // write's errno is the reason.
  errno = 0;
  std::cout.flush();
  if (!std::cout) {
    const int reason = errno;
    std::cerr << "monte-carlo-pi: nie udalo sie zapisac raportu";
    if (reason != 0) {
      std::cerr << ": " << std::strerror(reason);
    }
    std::cerr << "\n";
    return 1;
  }
  return 0;
}
