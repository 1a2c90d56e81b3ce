#include "conversion/decimal.h"

#include <cstring>

namespace kakolink {

std::size_t formatDecimal(std::int32_t value, char* out) {
  std::size_t length = 0;
  // Work on the magnitude in unsigned arithmetic: -2147483648 has no
  // positive 32-bit counterpart.
  std::uint32_t magnitude = static_cast<std::uint32_t>(value);
  if (value < 0) {
    out[length++] = '-';
    magnitude = 0u - magnitude;
  }
  char digits[kMaxDecimalLength];
  std::size_t count = 0;
  do {
    digits[sizeof digits - 1 - count++] =
        static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  std::memcpy(out + length, digits + sizeof digits - count, count);
  return length + count;
}

}  // namespace kakolink
