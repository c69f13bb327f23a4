#pragma once

#include <cstdint>
#include <ostream>

namespace mcpi {

// Writes the result lines and the closing line of the report for the given
// number of hits among kTrialCount trials. Numbers use the stream's default
// formatting, which the program never changes.
void write_result_report(std::ostream& out, std::int32_t hits);

}  // namespace mcpi
