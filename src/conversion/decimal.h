// Plain decimal formatting of 32-bit integers into a caller's buffer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kakolink {

// Longest text formatDecimal writes: a sign and ten digits.
inline constexpr std::size_t kMaxDecimalLength = 11;

// Writes `value` in decimal (no leading zeros, "-" when negative) to `out`,
// which has room for kMaxDecimalLength bytes. Returns the number of bytes
// written; no terminator is added.
std::size_t formatDecimal(std::int32_t value, char* out);

}  // namespace kakolink
