// Decimal numbers: reading a run of digits, and formatting 32-bit integers
// into a caller's buffer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kakolink {

// Longest text formatDecimal writes: a sign and ten digits.
inline constexpr std::size_t kMaxDecimalLength = 11;

// Writes `value` in decimal (no leading zeros, "-" when negative) to `out`,
// which has room for kMaxDecimalLength bytes. Returns the length of the
// text; no terminator is added, and the bytes after the text, up to
// kMaxDecimalLength, may be overwritten.
std::size_t formatDecimal(std::int32_t value, char* out);

// Longest run of digits readDigits takes: any more could overflow 64 bits.
inline constexpr std::size_t kMaxReadDigits = 19;

// Reads the decimal digits at the start of data[0, length), at most
// kMaxReadDigits of them, into *value. Returns how many were read; with
// none, *value is 0.
std::size_t readDigits(const char* data, std::size_t length, std::uint64_t* value);

// Which digit code this build holds: "swar" (eight digits in a word) or
// "portable" (one digit at a time).
const char* decimalCode();

}  // namespace kakolink
