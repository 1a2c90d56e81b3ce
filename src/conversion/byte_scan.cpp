#include "conversion/byte_scan.h"

// The scan is picked when the program is built: sixteen bytes at a time
// where the target has SSE2, one byte at a time elsewhere and in builds
// made with KAKOLINK_PORTABLE. Both give the same masks.
#if (defined(__SSE2__) || defined(_M_X64)) && !defined(KAKOLINK_PORTABLE)
#define KAKOLINK_BYTE_SCAN_SSE2 1
#include <emmintrin.h>
#else
#define KAKOLINK_BYTE_SCAN_SSE2 0
#endif

namespace kakolink {

const char* byteScanCode() { return KAKOLINK_BYTE_SCAN_SSE2 ? "sse2" : "portable"; }

#if KAKOLINK_BYTE_SCAN_SSE2

namespace {

__m128i load(const char* data) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(data)); }

// The sixteen bits of the bytes of `matches` that are all ones.
std::uint32_t bitsOf(__m128i matches) {
  return static_cast<std::uint32_t>(_mm_movemask_epi8(matches));
}

}  // namespace

ByteMasks scanWindow(const char* data) {
  const __m128i slash = _mm_set1_epi8('/');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i nul = _mm_setzero_si128();
  // Two halves of 32 bytes, each assembled in 32 bits, then joined.
  std::uint32_t slashes[2];
  std::uint32_t stops[2];
  for (std::size_t half = 0; half < 2; ++half) {
    const __m128i a = load(data + 32 * half);
    const __m128i b = load(data + 32 * half + 16);
    slashes[half] = bitsOf(_mm_cmpeq_epi8(a, slash)) | bitsOf(_mm_cmpeq_epi8(b, slash)) << 16;
    stops[half] = bitsOf(_mm_or_si128(_mm_cmpeq_epi8(a, lf), _mm_cmpeq_epi8(a, nul))) |
                  bitsOf(_mm_or_si128(_mm_cmpeq_epi8(b, lf), _mm_cmpeq_epi8(b, nul))) << 16;
  }
  return ByteMasks{slashes[0] | std::uint64_t{slashes[1]} << 32,
                   stops[0] | std::uint64_t{stops[1]} << 32};
}

ByteMasks scanWindowToLf(const char* data) {
  const __m128i slash = _mm_set1_epi8('/');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i nul = _mm_setzero_si128();
  ByteMasks masks{0, 0};
  for (std::size_t at = 0; at < kWindowBytes; at += 16) {
    const __m128i bytes = load(data + at);
    const __m128i lfs = _mm_cmpeq_epi8(bytes, lf);
    masks.slash |= std::uint64_t{bitsOf(_mm_cmpeq_epi8(bytes, slash))} << at;
    masks.stop |= std::uint64_t{bitsOf(_mm_or_si128(lfs, _mm_cmpeq_epi8(bytes, nul)))} << at;
    if (bitsOf(lfs) != 0) break;
  }
  return masks;
}

std::uint32_t dotsIn(const char* data) {
  const __m128i dot = _mm_set1_epi8('.');
  return bitsOf(_mm_cmpeq_epi8(load(data), dot)) | bitsOf(_mm_cmpeq_epi8(load(data + 16), dot))
                                                       << 16;
}

#else

ByteMasks scanWindow(const char* data) {
  ByteMasks masks{0, 0};
  for (std::size_t at = 0; at < kWindowBytes; ++at) {
    const std::uint64_t bit = std::uint64_t{1} << at;
    if (data[at] == '/') masks.slash |= bit;
    if (data[at] == '\n' || data[at] == '\0') masks.stop |= bit;
  }
  return masks;
}

ByteMasks scanWindowToLf(const char* data) {
  // One byte at a time, the chunk that holds the LF is finished too.
  ByteMasks masks{0, 0};
  bool seenLf = false;
  for (std::size_t at = 0; at < kWindowBytes && !(seenLf && at % 16 == 0); ++at) {
    const std::uint64_t bit = std::uint64_t{1} << at;
    if (data[at] == '/') masks.slash |= bit;
    if (data[at] == '\n' || data[at] == '\0') masks.stop |= bit;
    seenLf = seenLf || data[at] == '\n';
  }
  return masks;
}

std::uint32_t dotsIn(const char* data) {
  std::uint32_t dots = 0;
  for (std::size_t at = 0; at < kDotBytes; ++at) {
    if (data[at] == '.') dots |= std::uint32_t{1} << at;
  }
  return dots;
}

#endif

}  // namespace kakolink
