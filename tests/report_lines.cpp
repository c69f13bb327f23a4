// report-lines: the result lines of the report for every hit count from LOW
// to HIGH, one count on each line: the count, then the four result lines
// and the closing line, each after a tab and without its line end, so that
// report_search.py can compare them with a computation of its own. A test
// helper, never installed.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <string_view>

#include "report.h"
#include "trial_count.h"

namespace {

bool parse_count(std::string_view text, std::int32_t& count) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
  return !text.empty() && error == std::errc() && end == text.data() + text.size() && count >= 0 &&
         count <= mcpi::kTrialCount;
}

}  // namespace

int main(int argc, char** argv) {
  std::int32_t low = 0;
  std::int32_t high = 0;
  if (argc != 3 || !parse_count(argv[1], low) || !parse_count(argv[2], high) || low > high) {
    std::fputs("usage: report-lines LOW HIGH, hit counts from 0 to 100000000\n", stderr);
    return 2;
  }
  std::string all;
  for (std::int32_t hits = low; hits <= high; ++hits) {
    std::ostringstream out;
    mcpi::write_result_report(out, hits);
    all += std::to_string(hits) + "\t";
    for (const char c : out.str()) {
      all += c == '\n' ? '\t' : c;
    }
    all.back() = '\n';
  }
  return std::fputs(all.c_str(), stdout) != EOF && std::fflush(stdout) == 0 ? 0 : 1;
}
