#include "conversion/text_scan.h"

#include <bit>

#include "common/bits.h"
#include "common/instruction_set.h"

#if KAKOLINK_USE_SSE2
#include <emmintrin.h>
#elif KAKOLINK_USE_NEON
#include <arm_neon.h>
#endif

namespace kakolink {
namespace {

// The bytes of `word` that are '.', as the high bit of each byte: less
// '.' (by xor) they are zero, and the low seven bits of any other byte
// plus 0x7F reach the high bit. No sum crosses into the next byte.
std::uint64_t dotBytes(std::uint64_t word) {
  const std::uint64_t x = word ^ (kEveryByte * '.');
  return ~(((x & kLowSevenBits) + kLowSevenBits) | x) & kHighBits;
}

// The bytes of `word` that are no digit, as the high bit of each byte. Less
// '0' (by xor, as '0' is 0x30), a digit is a byte of 0 to 9: one whose low
// seven bits plus 0x76 stay below 0x80, and whose high bit is clear.
std::uint64_t nonDigitBytes(std::uint64_t word) {
  const std::uint64_t x = word ^ (kEveryByte * '0');
  return (((x & kLowSevenBits) + kEveryByte * 0x76) | x) & kHighBits;
}

// The high bits of the bytes of `highBits` (bits 7, 15, ..., 63, nothing
// else) as bits 0 to 7, byte i's in bit i. The multiplier moves byte i's
// bit to bit 56 + i; no two products meet, so nothing carries.
std::uint32_t highBitsInOrder(std::uint64_t highBits) {
  return static_cast<std::uint32_t>((highBits >> 7) * 0x0102040810204080 >> 56);
}

// Leading digit bytes of the eight at `data`.
std::size_t digitsInWord(const char* data) {
  // 64 / 8 when all eight are digits.
  return static_cast<std::size_t>(std::countr_zero(nonDigitBytes(loadTextOrder(data)))) / 8;
}

}  // namespace

std::uint32_t dotsInPortable(const char* data, std::size_t length) {
  // Only the words that hold the text.
  std::uint32_t dots = 0;
  for (std::size_t part = 0; part < (length + 7) / 8; ++part) {
    dots |= highBitsInOrder(dotBytes(loadTextOrder(data + 8 * part))) << (8 * part);
  }
  return dots;
}

std::size_t countDigitsPortable(const char* data, std::size_t limit) {
  std::size_t count = digitsInWord(data);
  if (count == 8) count += digitsInWord(data + 8);
  return count < limit ? count : limit;
}

#if KAKOLINK_USE_SSE2

const char* testing::textScanForm() { return "sse2"; }

std::uint32_t dotsIn(const char* data, std::size_t /*length*/) {
  const __m128i dot = _mm_set1_epi8('.');
  const auto bits = [dot](const char* at) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, dot)));
  };
  return bits(data) | bits(data + 16) << 16;
}

std::size_t countDigits(const char* data, std::size_t limit) {
  // A byte is a digit when, less '0', it is at most 9 unsigned.
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
  const __m128i values = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
  const __m128i digits = _mm_cmpeq_epi8(_mm_min_epu8(values, _mm_set1_epi8(9)), values);
  // Bit 16 stands in for the byte after the sixteen.
  const std::uint32_t stops = ~static_cast<std::uint32_t>(_mm_movemask_epi8(digits));
  const std::size_t count = lowestSetBit(stops);
  return count < limit ? count : limit;
}

#elif KAKOLINK_USE_NEON

const char* testing::textScanForm() { return "neon"; }

std::uint32_t dotsIn(const char* data, std::size_t /*length*/) {
  // Each byte keeps its own bit of its group of eight; pairwise additions
  // fold the groups into the four bytes of the result.
  const uint8x16_t weights = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
  const uint8x16_t dot = vdupq_n_u8('.');
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(data);
  const uint8x16_t a = vandq_u8(vceqq_u8(vld1q_u8(bytes), dot), weights);
  const uint8x16_t b = vandq_u8(vceqq_u8(vld1q_u8(bytes + 16), dot), weights);
  uint8x16_t sum = vpaddq_u8(a, b);
  sum = vpaddq_u8(sum, sum);
  sum = vpaddq_u8(sum, sum);
  return vgetq_lane_u32(vreinterpretq_u32_u8(sum), 0);
}

std::size_t countDigits(const char* data, std::size_t limit) {
  // A byte is a digit when, less '0', it is at most 9 unsigned.
  const uint8x16_t bytes = vld1q_u8(reinterpret_cast<const std::uint8_t*>(data));
  const uint8x16_t digits = vcleq_u8(vsubq_u8(bytes, vdupq_n_u8('0')), vdupq_n_u8(9));
  // Four bits per byte, in order: shifting each pair of bytes right by four
  // and keeping the low byte joins the high half of the first byte and the
  // low half of the second.
  const std::uint64_t nibbles =
      vget_lane_u64(vreinterpret_u64_u8(vshrn_n_u16(vreinterpretq_u16_u8(digits), 4)), 0);
  // All sixteen digits leave no zero bit: the count of zeros is then 64.
  const auto count = static_cast<std::size_t>(std::countr_zero(~nibbles)) / 4;
  return count < limit ? count : limit;
}

#else

const char* testing::textScanForm() { return "portable"; }

std::uint32_t dotsIn(const char* data, std::size_t length) { return dotsInPortable(data, length); }

std::size_t countDigits(const char* data, std::size_t limit) {
  return countDigitsPortable(data, limit);
}

#endif

}  // namespace kakolink
