#include "report.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <sstream>
#include <string>

namespace {

struct ReportCase {
  std::int32_t hits;
  const char* lines;
};

// Shows a case in test output by its hit count.
void PrintTo(const ReportCase& c, std::ostream* out) { *out << c.hits << " hits"; }

class ResultReport : public testing::TestWithParam<ReportCase> {};

TEST_P(ResultReport, WritesTheResultLinesExactly) {
  std::ostringstream out;
  mcpi::write_result_report(out, GetParam().hits);
  EXPECT_EQ(out.str(), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(HitCounts, ResultReport,
                         testing::Values(
                             // Near pi: a positive error small enough for exponent notation.
                             ReportCase{78539816,
                                        "Liczba trafien: 78539816 (78.5398%)\n"
                                        "Wynik obliczen Pi = 3.14159\n"
                                        "Dokladnosc: 0.000354491\n"
                                        "Blad obliczen: 1.35898e-08\n"
                                        "OK.\n"},
                             // Trailing zeros dropped; a small negative error.
                             ReportCase{78540000,
                                        "Liczba trafien: 78540000 (78.54%)\n"
                                        "Wynik obliczen Pi = 3.1416\n"
                                        "Dokladnosc: 0.000354491\n"
                                        "Blad obliczen: -7.34641e-06\n"
                                        "OK.\n"},
                             // Counts where the order of the operations decides the last
                             // digit, as the double of the exact value lies on one side of a
                             // decimal half and that of another order on the other. The
                             // share: H / N * 100 would print 78.5397.
                             ReportCase{78539650,
                                        "Liczba trafien: 78539650 (78.5396%)\n"
                                        "Wynik obliczen Pi = 3.14159\n"
                                        "Dokladnosc: 0.00035449\n"
                                        "Blad obliczen: 6.65359e-06\n"
                                        "OK.\n"},
                             // H * (100 / N) would print 78.5399.
                             ReportCase{78539950,
                                        "Liczba trafien: 78539950 (78.54%)\n"
                                        "Wynik obliczen Pi = 3.1416\n"
                                        "Dokladnosc: 0.000354491\n"
                                        "Blad obliczen: -5.34641e-06\n"
                                        "OK.\n"},
                             // The estimate: H * (4 / N) would print 3.14162.
                             ReportCase{78540375,
                                        "Liczba trafien: 78540375 (78.5404%)\n"
                                        "Wynik obliczen Pi = 3.14161\n"
                                        "Dokladnosc: 0.000354492\n"
                                        "Blad obliczen: -2.23464e-05\n"
                                        "OK.\n"},
                             // 4 * H / N is the decimal 3.141595, whose double lies just above
                             // it; the estimate taken from the share, (100 * H / N) / 25,
                             // would print 3.14159. No order of the accuracy's or the error's
                             // operations (sqrt(H) * (4 / N), 4 * sqrt(H / N) / sqrt(N),
                             // (pi * N - 4 * H) / N, ...) prints another digit for any count
                             // from 0 to N; report_search.py compares every line of a range of
                             // counts with a computation of its own.
                             ReportCase{78539875,
                                        "Liczba trafien: 78539875 (78.5399%)\n"
                                        "Wynik obliczen Pi = 3.1416\n"
                                        "Dokladnosc: 0.000354491\n"
                                        "Blad obliczen: -2.34641e-06\n"
                                        "OK.\n"},
                             ReportCase{0,
                                        "Liczba trafien: 0 (0%)\n"
                                        "Wynik obliczen Pi = 0\n"
                                        "Dokladnosc: 0\n"
                                        "Blad obliczen: 3.14159\n"
                                        "OK.\n"},
                             // Every trial a hit: 100 * H alone would overflow 32 bits.
                             ReportCase{100000000,
                                        "Liczba trafien: 100000000 (100%)\n"
                                        "Wynik obliczen Pi = 4\n"
                                        "Dokladnosc: 0.0004\n"
                                        "Blad obliczen: -0.858407\n"
                                        "OK.\n"},
                             // Counts at which single precision prints otherwise in more than
                             // the error line: the share as 78.5301% (as a float product and
                             // quotient may give) or 78.5201%, the estimate as 3.14081, the
                             // accuracy as 0.000354446.
                             ReportCase{78530049,
                                        "Liczba trafien: 78530049 (78.53%)\n"
                                        "Wynik obliczen Pi = 3.1412\n"
                                        "Dokladnosc: 0.000354469\n"
                                        "Blad obliczen: 0.000390694\n"
                                        "OK.\n"},
                             ReportCase{78520044,
                                        "Liczba trafien: 78520044 (78.52%)\n"
                                        "Wynik obliczen Pi = 3.1408\n"
                                        "Dokladnosc: 0.000354446\n"
                                        "Blad obliczen: 0.000790894\n"
                                        "OK.\n"},
                             ReportCase{78520124,
                                        "Liczba trafien: 78520124 (78.5201%)\n"
                                        "Wynik obliczen Pi = 3.1408\n"
                                        "Dokladnosc: 0.000354446\n"
                                        "Blad obliczen: 0.000787694\n"
                                        "OK.\n"},
                             ReportCase{78520201,
                                        "Liczba trafien: 78520201 (78.5202%)\n"
                                        "Wynik obliczen Pi = 3.14081\n"
                                        "Dokladnosc: 0.000354447\n"
                                        "Blad obliczen: 0.000784614\n"
                                        "OK.\n"},
                             // Small counts: exponent notation for the share and the accuracy.
                             ReportCase{1,
                                        "Liczba trafien: 1 (1e-06%)\n"
                                        "Wynik obliczen Pi = 4e-08\n"
                                        "Dokladnosc: 4e-08\n"
                                        "Blad obliczen: 3.14159\n"
                                        "OK.\n"}),
                         [](const testing::TestParamInfo<ReportCase>& param_info) {
                           return "Hits" + std::to_string(param_info.param.hits);
                         });

}  // namespace
