// monte-carlo-pi: estimates pi from 100,000,000 random points in the unit
// square, by the share that falls inside the quarter circle.
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <iostream>
#include <optional>
#include <string>

#include "random.h"
#include "report.h"
#include "trial_count.h"
#include "trial_loop.h"

namespace {

// Runs `write` on std::cout and keeps the errno of the first write that
// fails, read at once: whatever runs after the failure may change errno.
template <typename Write>
void checked(const Write& write, std::optional<int>& error) {
  errno = 0;
  write();
  if (!error && !std::cout) {
    error = errno;
  }
}

}  // namespace

int main() {
  std::optional<int> write_error;
  checked([] { std::cout << "Uruchamiam obliczenia...\n"; }, write_error);
  checked([] { std::cout << "Liczba prob: " << mcpi::kTrialCount << "\n"; }, write_error);

  mcpi::srand(static_cast<std::uint64_t>(std::time(nullptr)));
  const std::int32_t hits = mcpi::run_trials(mcpi::kTrialCount);
  checked([] { std::cout << "Obliczenia zakonczone.\n"; }, write_error);

  checked([hits] { mcpi::write_result_report(std::cout, hits); }, write_error);

  // A report that did not reach its destination (full disk, closed stream)
  // must not end as a success.
  checked([] { std::cout.flush(); }, write_error);
  if (write_error) {
    std::string line = "monte-carlo-pi: nie udalo sie zapisac raportu";
    if (*write_error != 0) {
      line += ": ";
      line += std::strerror(*write_error);
    }
    std::cerr << line << "\n";
    return 1;
  }
  return 0;
}
