#include "conversion/decimal.h"

#include <bit>
#include <cstring>

// Eight digits are handled as the bytes of one 64-bit word, first digit in
// the lowest byte. That is text order only on a little-endian machine, so
// the word code is built there alone; big-endian machines, and builds made
// with KAKOLINK_PORTABLE, take one digit at a time. Both give the same
// results.
#if !defined(KAKOLINK_PORTABLE)
#define KAKOLINK_DECIMAL_SWAR 1
#else
#define KAKOLINK_DECIMAL_SWAR 0
#endif

namespace kakolink {
namespace {

constexpr bool kEightDigitWords =
    KAKOLINK_DECIMAL_SWAR && std::endian::native == std::endian::little;

constexpr std::uint32_t kTenToTheEighth = 100000000;
constexpr std::uint64_t kAsciiZeros = 0x3030303030303030;

// True when all eight bytes of `word` are digits '0'-'9': the high nibble of
// each is 3, and adding 6 leaves it 3. A carry out of one byte can only come
// from a byte that already fails, so the test is exact.
bool allDigits(std::uint64_t word) {
  constexpr std::uint64_t kHighNibbles = 0xF0F0F0F0F0F0F0F0;
  return ((word & kHighNibbles) | ((word + 0x0606060606060606) & kHighNibbles) >> 4) ==
         0x3333333333333333;
}

// The value of eight digit bytes, first digit lowest: neighbouring digits
// are combined into pairs, pairs into fours, fours into the eight.
std::uint64_t eightDigitsValue(std::uint64_t word) {
  word -= kAsciiZeros;
  word = (word * 10 + (word >> 8)) & 0x00FF00FF00FF00FF;
  word = (word * 100 + (word >> 16)) & 0x0000FFFF0000FFFF;
  return (word * 10000 + (word >> 32)) & 0xFFFFFFFF;
}

// The eight decimal digits of `value` (below 10^8), leading zeros included,
// as digit values 0-9 in the eight bytes of the result, first digit lowest.
// All lanes are split at once: halves of four digits, then pairs, then
// single digits, each division done by a multiply and shift that is exact
// over the lane's range.
std::uint64_t eightDigitValues(std::uint32_t value) {
  // Two 32-bit lanes of four digits each; the first four in the low lane.
  std::uint64_t x = value / 10000 | std::uint64_t{value % 10000} << 32;
  // h * 5243 >> 19 == h / 100 for every h below 43699.
  const std::uint64_t hundreds = (x * 5243 >> 19) & 0x0000007F0000007F;
  x = hundreds | (x - hundreds * 100) << 16;
  // q * 103 >> 10 == q / 10 for every q below 179.
  const std::uint64_t tens = (x * 103 >> 10) & 0x000F000F000F000F;
  return tens | (x - tens * 10) << 8;
}

void storeWord(char* out, std::uint64_t bytes) { std::memcpy(out, &bytes, sizeof bytes); }

// Writes the digits of `magnitude`, eight at a time where words allow.
std::size_t formatMagnitude(std::uint32_t magnitude, char* out) {
  if constexpr (kEightDigitWords) {
    std::size_t length = 0;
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
    storeWord(out, (values + kAsciiZeros) >> (8 * zeros));
    return 8 - static_cast<std::size_t>(zeros);
  } else {
    // Digits from the last, into a scratch buffer, then moved to the front.
    char digits[10];
    std::size_t count = 0;
    do {
      digits[sizeof digits - ++count] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
    std::memcpy(out, digits + sizeof digits - count, count);
    return count;
  }
}

}  // namespace

const char* decimalCode() { return kEightDigitWords ? "swar" : "portable"; }

std::size_t formatDecimal(std::int32_t value, char* out) {
  // Work on the magnitude in unsigned arithmetic: -2147483648 has no
  // positive 32-bit counterpart.
  std::uint32_t magnitude = static_cast<std::uint32_t>(value);
  if (value < 0) {
    *out++ = '-';
    return 1 + formatMagnitude(0u - magnitude, out);
  }
  return formatMagnitude(magnitude, out);
}

std::size_t readDigits(const char* data, std::size_t length, std::uint64_t* value) {
  if (length > kMaxReadDigits) length = kMaxReadDigits;
  std::uint64_t sum = 0;
  std::size_t count = 0;
  if constexpr (kEightDigitWords) {
    // Eight at a time while the text holds eight more bytes that are digits.
    for (std::uint64_t word; length - count >= 8; count += 8) {
      std::memcpy(&word, data + count, sizeof word);
      if (!allDigits(word)) break;
      sum = sum * kTenToTheEighth + eightDigitsValue(word);
    }
  }
  for (; count < length; ++count) {
    const unsigned digit = static_cast<unsigned char>(data[count]) - unsigned{'0'};
    if (digit > 9) break;
    sum = sum * 10 + digit;
  }
  *value = sum;
  return count;
}

}  // namespace kakolink
