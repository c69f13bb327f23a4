#pragma once

#include <cstdint>

namespace mcpi {

// The number of trials in one run: it bounds the trial loop, is printed in
// the report and divides every derived quantity.
inline constexpr std::int32_t kTrialCount = 100'000'000;

}  // namespace mcpi
