// Runs of decimal digits.
#pragma once

#include <cstddef>

namespace kakolink {

// Bytes countDigits may read, and the most digits it counts.
inline constexpr std::size_t kDigitWindow = 16;

// The number of decimal digits '0'-'9' at the start of `data`, at most
// `limit` (at most kDigitWindow). data[0, kDigitWindow) must be readable,
// whatever `limit` is.
std::size_t countDigits(const char* data, std::size_t limit);

// Which digit code this build holds: "sse2" or "neon" (sixteen bytes at
// once), or "swar" (eight digits in a 64-bit word).
const char* decimalCode();

}  // namespace kakolink
