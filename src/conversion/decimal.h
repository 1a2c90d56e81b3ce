// Decimal numbers: reading a run of digits, and formatting 32-bit integers
// into a caller's buffer.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kakolink {

// Longest text formatDecimal writes: a sign and ten digits.
inline constexpr std::size_t kMaxDecimalLength = 11;

// Writes `value` in decimal (no leading zeros, "-" when negative) to `out`,
// which has room for kMaxDecimalLength bytes. Returns the length of the
// text; no terminator is added, and the bytes after the text, up to
// kMaxDecimalLength, may be overwritten. Inline: a record holds three
// numbers, and the call would cost as much as the formatting.
inline std::size_t formatDecimal(std::int32_t value, char* out);

// Longest run of digits readDigits takes: any more could overflow 64 bits.
inline constexpr std::size_t kMaxReadDigits = 19;

// Reads the decimal digits at the start of data[0, length), at most
// kMaxReadDigits of them, into *value. Returns how many were read; with
// none, *value is 0.
std::size_t readDigits(const char* data, std::size_t length, std::uint64_t* value);

namespace decimal_internal {

// Eight digits are handled as the bytes of one 64-bit word, first digit in
// the lowest byte: that is text order only on a little-endian machine,
// which every target of this program is.
static_assert(std::endian::native == std::endian::little);

inline constexpr std::uint32_t kTenToTheEighth = 100000000;
inline constexpr std::uint64_t kAsciiZeros = 0x3030303030303030;

// The eight decimal digits of `value` (below 10^8), leading zeros included,
// as digit values 0-9 in the eight bytes of the result, first digit lowest.
// All lanes are split at once: halves of four digits, then pairs, then
// single digits, each division done by a multiply and shift that is exact
// over the lane's range.
inline std::uint64_t eightDigitValues(std::uint32_t value) {
  // Two 32-bit lanes of four digits each; the first four in the low lane.
  std::uint64_t x = value / 10000 | std::uint64_t{value % 10000} << 32;
  // h * 5243 >> 19 == h / 100 for every h below 43699.
  const std::uint64_t hundreds = (x * 5243 >> 19) & 0x0000007F0000007F;
  x = hundreds | (x - hundreds * 100) << 16;
  // q * 103 >> 10 == q / 10 for every q below 179.
  const std::uint64_t tens = (x * 103 >> 10) & 0x000F000F000F000F;
  return tens | (x - tens * 10) << 8;
}

inline void storeWord(char* out, std::uint64_t bytes) { std::memcpy(out, &bytes, sizeof bytes); }

}  // namespace decimal_internal

inline std::size_t formatDecimal(std::int32_t value, char* out) {
  using namespace decimal_internal;
  std::size_t length = 0;
  // Work on the magnitude in unsigned arithmetic: -2147483648 has no
  // positive 32-bit counterpart.
  std::uint32_t magnitude = static_cast<std::uint32_t>(value);
  if (value < 0) {
    out[length++] = '-';
    magnitude = 0u - magnitude;
  }
  if (magnitude >= kTenToTheEighth) {
    // Nine or ten digits: the leading one or two (at most 42), then eight.
    const std::uint32_t lead = magnitude / kTenToTheEighth;
    if (lead >= 10) out[length++] = static_cast<char>('0' + lead / 10);
    out[length++] = static_cast<char>('0' + lead % 10);
    storeWord(out + length, eightDigitValues(magnitude % kTenToTheEighth) + kAsciiZeros);
    return length + 8;
  }
  // Leading zeros are the zero bytes at the low end; shifting them out
  // leaves the significant digits first. Zero itself keeps one digit.
  const std::uint64_t values = eightDigitValues(magnitude);
  const int zeros = values == 0 ? 7 : std::countr_zero(values) / 8;
  storeWord(out + length, (values + kAsciiZeros) >> (8 * zeros));
  return length + 8 - static_cast<std::size_t>(zeros);
}

}  // namespace kakolink
