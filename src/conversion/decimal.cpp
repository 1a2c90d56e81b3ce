#include "conversion/decimal.h"

#include <bit>
#include <cstring>

namespace kakolink {
namespace {

// "00" to "99": two digits are written per division.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

constexpr std::uint32_t kPowersOfTen[] = {1,      10,      100,      1000,      10000,
                                          100000, 1000000, 10000000, 100000000, 1000000000};

std::size_t digitCount(std::uint32_t value) {
  // 1233 / 4096 is just above log10(2), so `guess` is the number of digits
  // or one less; the table of powers settles which.
  const auto guess = (static_cast<std::uint32_t>(std::bit_width(value)) * 1233) >> 12;
  const std::size_t count = guess + (value >= kPowersOfTen[guess] ? 1 : 0);
  return count == 0 ? 1 : count;
}

}  // namespace

std::size_t formatDecimal(std::int32_t value, char* out) {
  std::size_t length = 0;
  // Work on the magnitude in unsigned arithmetic: -2147483648 has no
  // positive 32-bit counterpart.
  std::uint32_t magnitude = static_cast<std::uint32_t>(value);
  if (value < 0) {
    out[length++] = '-';
    magnitude = 0u - magnitude;
  }
  length += digitCount(magnitude);
  char* p = out + length;
  while (magnitude >= 100) {
    p -= 2;
    std::memcpy(p, kDigitPairs + 2 * (magnitude % 100), 2);
    magnitude /= 100;
  }
  if (magnitude >= 10) {
    std::memcpy(p - 2, kDigitPairs + 2 * magnitude, 2);
  } else {
    p[-1] = static_cast<char>('0' + magnitude);
  }
  return length;
}

}  // namespace kakolink
