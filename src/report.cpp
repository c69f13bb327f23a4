#include "report.h"

#include <cmath>

#include "trial_count.h"

namespace mcpi {

void write_result_report(std::ostream& out, std::int32_t hits) {
  // In doubles throughout: 100 * hits overflows 32 bits, and 4 * hits / N in
  // integers would truncate to 3. Each factor comes before the division.
  const double h = hits;
  const double n = kTrialCount;
  const double hit_percentage = 100 * h / n;
  const double estimate = 4 * h / n;
  const double accuracy = 4 * std::sqrt(h) / n;
  const double error = 3.141592653589793 - estimate;

  out << "Liczba trafien: " << hits << " (" << hit_percentage << "%)\n";
  out << "Wynik obliczen Pi = " << estimate << "\n";
  out << "Dokladnosc: " << accuracy << "\n";
  out << "Blad obliczen: " << error << "\n";
  out << "OK.\n";
}

}  // namespace mcpi
