#include "conversion/byte_scan.h"

#include "conversion/word_bytes.h"

// The scan is picked when the program is built: sixteen bytes at a time
// with SSE2 on x86-64 or NEON on ARM64, eight in a 64-bit word elsewhere
// and in builds made with KAKOLINK_PORTABLE. All give the same bits.
#if defined(KAKOLINK_PORTABLE)
#define KAKOLINK_BYTE_SCAN_SSE2 0
#define KAKOLINK_BYTE_SCAN_NEON 0
#elif defined(__SSE2__) || defined(_M_X64)
#define KAKOLINK_BYTE_SCAN_SSE2 1
#define KAKOLINK_BYTE_SCAN_NEON 0
#include <emmintrin.h>
#elif defined(__aarch64__) || defined(_M_ARM64)
#define KAKOLINK_BYTE_SCAN_SSE2 0
#define KAKOLINK_BYTE_SCAN_NEON 1
#include <arm_neon.h>
#else
#define KAKOLINK_BYTE_SCAN_SSE2 0
#define KAKOLINK_BYTE_SCAN_NEON 0
#endif

namespace kakolink {

#if KAKOLINK_BYTE_SCAN_SSE2

const char* byteScanCode() { return "sse2"; }

std::uint32_t dotsIn(const char* data, std::size_t /*length*/) {
  const __m128i dot = _mm_set1_epi8('.');
  const auto bits = [dot](const char* at) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, dot)));
  };
  return bits(data) | bits(data + 16) << 16;
}

#elif KAKOLINK_BYTE_SCAN_NEON

const char* byteScanCode() { return "neon"; }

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

#else

const char* byteScanCode() { return "portable"; }

std::uint32_t dotsIn(const char* data, std::size_t length) {
  // Only the words that hold the text.
  std::uint32_t dots = 0;
  for (std::size_t part = 0; part < (length + 7) / 8; ++part) {
    const std::uint64_t found = bytesEqual(loadTextOrder(data + 8 * part), '.');
    dots |= static_cast<std::uint32_t>(highBitsInOrder(found)) << (8 * part);
  }
  return dots;
}

#endif

}  // namespace kakolink
