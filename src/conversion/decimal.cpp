#include "conversion/decimal.h"

#include <cstring>

namespace kakolink {
namespace {

using decimal_internal::kAsciiZeros;
using decimal_internal::kTenToTheEighth;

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

}  // namespace

std::size_t readDigits(const char* data, std::size_t length, std::uint64_t* value) {
  if (length > kMaxReadDigits) length = kMaxReadDigits;
  std::uint64_t sum = 0;
  std::size_t count = 0;
  // Eight at a time while the text holds eight more bytes that are digits.
  for (std::uint64_t word; length - count >= 8; count += 8) {
    std::memcpy(&word, data + count, sizeof word);
    if (!allDigits(word)) break;
    sum = sum * kTenToTheEighth + eightDigitsValue(word);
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
