// Eight bytes at once in a 64-bit word, in plain C++: the portable
// counterpart of the vector scans. A word is always read in text order,
// its first byte in the lowest place, so every result below is the same on
// little- and big-endian machines.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace kakolink {

inline constexpr std::uint64_t kLowSevenBits = 0x7F7F7F7F7F7F7F7F;
inline constexpr std::uint64_t kEveryByte = 0x0101010101010101;

// The eight bytes at `data`, the first in the lowest place.
inline std::uint64_t loadTextOrder(const char* data) {
  std::uint64_t word;
  std::memcpy(&word, data, sizeof word);
  if constexpr (std::endian::native == std::endian::big) {
#if defined(__GNUC__)
    // The machine's byte-reversing load.
    word = __builtin_bswap64(word);
#else
    word = (word & 0x00FF00FF00FF00FF) << 8 | (word >> 8 & 0x00FF00FF00FF00FF);
    word = (word & 0x0000FFFF0000FFFF) << 16 | (word >> 16 & 0x0000FFFF0000FFFF);
    word = word << 32 | word >> 32;
#endif
  }
  return word;
}

// The high bit of each byte of `word` that is zero, and no other bit: no
// carry crosses from one byte into the next.
inline std::uint64_t zeroBytes(std::uint64_t word) {
  return ~(((word & kLowSevenBits) + kLowSevenBits) | word | kLowSevenBits);
}

// The high bit of each byte of `word` that is `c`.
inline std::uint64_t bytesEqual(std::uint64_t word, char c) {
  return zeroBytes(word ^ (kEveryByte * static_cast<unsigned char>(c)));
}

// The bytes of `word` that are not '/' (in *notSlash) and those that are
// neither LF nor zero (in *notStop), as the high bit of each byte; every
// other bit is set. The tests of zeroBytes, sharing their steps and
// leaving out their last: for a byte c below 0x80, the low seven bits of
// (word ^ c) are those of word ^ c, and its high bit is word's.
inline void markNotSlashesNorStops(std::uint64_t word, std::uint64_t* notSlash,
                                   std::uint64_t* notStop) {
  const std::uint64_t low = word & kLowSevenBits;
  const std::uint64_t high = word | kLowSevenBits;
  *notSlash = ((low ^ (kEveryByte * '/')) + kLowSevenBits) | high;
  *notStop = (((low ^ (kEveryByte * '\n')) + kLowSevenBits) & (low + kLowSevenBits)) | high;
}

// The eight high bits of `highBits` (bits 7, 15, ..., 63, nothing else) as
// bits 0 to 7, byte i's in bit i. The multiplier moves byte i's bit to bit
// 56 + i; no two products meet, so nothing carries.
inline std::uint64_t highBitsInOrder(std::uint64_t highBits) {
  return (highBits >> 7) * 0x0102040810204080 >> 56;
}

// Adds the high bits of one more word to `gathered`, where every other
// bit of the word is set: `gathered` starts with every bit set and holds
// the high bits of the words before, one bit lower per word, so that after
// eight words bit k of each byte is from word k. The shift brings in a set
// bit at the top, which the new word's high bit then decides.
inline std::uint64_t gatherHighBits(std::uint64_t gathered, std::uint64_t word) {
  return (gathered >> 1 | std::uint64_t{1} << 63) & word;
}

// The high bits of eight words, gathered by gatherHighBits, as one bit per
// byte: bit 8k + i of the result is the high bit of byte i of word k. The
// gathered bits are an 8-by-8 matrix, transposed in three steps of swaps.
inline std::uint64_t highBitsOfEight(std::uint64_t x) {
  std::uint64_t t = (x ^ (x >> 7)) & 0x00AA00AA00AA00AA;
  x ^= t ^ (t << 7);
  t = (x ^ (x >> 14)) & 0x0000CCCC0000CCCC;
  x ^= t ^ (t << 14);
  t = (x ^ (x >> 28)) & 0x00000000F0F0F0F0;
  return x ^ t ^ (t << 28);
}

}  // namespace kakolink
