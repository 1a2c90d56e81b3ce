// Bits of bytes, shared by the reading and the conversion. A word of marks
// is a 64-bit word with one bit per byte of text: bit i for byte i. Words
// of eight bytes are read in text order, the first byte in the lowest
// place, so every result is the same on little- and big-endian machines.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kakolink {

// Bytes that one word of marks stands for: one per bit of a 64-bit word.
inline constexpr std::size_t kBytesPerMarkWord = 64;

// The marks of the first n bytes: all 64 from n = 64 on.
inline std::uint64_t lowBits(std::size_t n) {
  return n >= kBytesPerMarkWord ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
}

// The place of the lowest set bit of `bits`; 64 when there is none.
inline std::size_t lowestSetBit(std::uint64_t bits) {
  return static_cast<std::size_t>(std::countr_zero(bits));
}

// Bytes in a 64-bit word: every byte 0x01, every byte's low seven bits,
// every byte's high bit. kEveryByte * c is the byte c in every place.
inline constexpr std::uint64_t kEveryByte = 0x0101010101010101;
inline constexpr std::uint64_t kLowSevenBits = 0x7F7F7F7F7F7F7F7F;
inline constexpr std::uint64_t kHighBits = 0x8080808080808080;

// The eight bytes at `data`, the first in the lowest place.
inline std::uint64_t loadTextOrder(const char* data) {
  std::uint64_t word;
  std::memcpy(&word, data, sizeof word);
  if constexpr (std::endian::native == std::endian::big) {
    // Compilers turn these steps into the machine's byte-reversing load.
    word = (word & 0x00FF00FF00FF00FF) << 8 | (word >> 8 & 0x00FF00FF00FF00FF);
    word = (word & 0x0000FFFF0000FFFF) << 16 | (word >> 16 & 0x0000FFFF0000FFFF);
    word = word << 32 | word >> 32;
  }
  return word;
}

}  // namespace kakolink
