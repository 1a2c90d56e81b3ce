#include "conversion/decimal.h"

#include <bit>
#include <cstdint>

#include "conversion/byte_scan.h"

// The digit count is picked when the program is built: sixteen bytes are
// tested at once with SSE2 or NEON where the target has it, and elsewhere
// (and in builds made with KAKOLINK_PORTABLE) eight at once as the bytes of
// one 64-bit word, read in text order on either byte order. All count the
// same.
#if defined(KAKOLINK_PORTABLE)
#define KAKOLINK_DIGITS_SSE2 0
#define KAKOLINK_DIGITS_NEON 0
#elif defined(__SSE2__) || defined(_M_X64)
#define KAKOLINK_DIGITS_SSE2 1
#define KAKOLINK_DIGITS_NEON 0
#include <emmintrin.h>
#elif defined(__aarch64__) || defined(_M_ARM64)
#define KAKOLINK_DIGITS_SSE2 0
#define KAKOLINK_DIGITS_NEON 1
#include <arm_neon.h>
#else
#define KAKOLINK_DIGITS_SSE2 0
#define KAKOLINK_DIGITS_NEON 0
#endif
#if !KAKOLINK_DIGITS_SSE2 && !KAKOLINK_DIGITS_NEON
#include "conversion/word_bytes.h"
#endif

namespace kakolink {

#if KAKOLINK_DIGITS_SSE2

const char* decimalCode() { return "sse2"; }

std::size_t countDigits(const char* data, std::size_t limit) {
  // A byte is a digit when, less '0', it is at most 9 unsigned.
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
  const __m128i values = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
  const __m128i digits = _mm_cmpeq_epi8(_mm_min_epu8(values, _mm_set1_epi8(9)), values);
  // Bit 16 stands in for the byte after the window.
  const std::uint32_t stops = ~static_cast<std::uint32_t>(_mm_movemask_epi8(digits));
  const std::size_t count = lowestSetBit(stops);
  return count < limit ? count : limit;
}

#elif KAKOLINK_DIGITS_NEON

const char* decimalCode() { return "neon"; }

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

namespace {

// Bit 4 of each byte of the result is set where that byte of `word` is not
// a digit: its high nibble is not 3, or its low nibble is above 9. Each
// byte is worked out within itself (no sum reaches 0x100), so no carry
// crosses into the next.
std::uint64_t nonDigitBits(std::uint64_t word) {
  constexpr std::uint64_t kLowNibbles = 0x0F0F0F0F0F0F0F0F;
  const std::uint64_t x = word ^ 0x3030303030303030;                  // digits become 0-9
  const std::uint64_t high = ((x >> 4) & kLowNibbles) + kLowNibbles;  // bit 4: high nibble != 0
  const std::uint64_t low = (x & kLowNibbles) + 0x0606060606060606;   // bit 4: low nibble > 9
  return (high | low) & 0x1010101010101010;
}

// Leading digit bytes of the eight at `data`.
std::size_t digitsInWord(const char* data) {
  const std::uint64_t stops = nonDigitBits(loadTextOrder(data));
  return stops == 0 ? 8 : static_cast<std::size_t>(std::countr_zero(stops)) / 8;
}

}  // namespace

const char* decimalCode() { return "swar"; }

std::size_t countDigits(const char* data, std::size_t limit) {
  std::size_t count = digitsInWord(data);
  if (count == 8) count += digitsInWord(data + 8);
  return count < limit ? count : limit;
}

#endif

}  // namespace kakolink
