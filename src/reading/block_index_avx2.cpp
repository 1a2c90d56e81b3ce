// The block index with AVX2, 32 bytes at a time. This file alone is built
// for AVX2; it runs only where the processor has it (see instruction_set.h).
#include <immintrin.h>

#include "common/bits.h"
#include "reading/block_index.h"

namespace kakolink {

// Turns each 64 bytes into one word of slash marks and one of stop marks, from two 32-byte
// compares. Ctrl-Z matches are only accumulated in the loop, and their offset is searched for once
// at the end.
std::size_t indexBlockAvx2(const char* data, std::size_t words, std::uint64_t* slash,
                           std::uint64_t* stop) {
  const __m256i slashByte = _mm256_set1_epi8('/');
  const __m256i lf = _mm256_set1_epi8('\n');
  const __m256i nul = _mm256_setzero_si256();
  const __m256i endByte = _mm256_set1_epi8(kCtrlZ);
  __m256i ends = _mm256_setzero_si256();
  // The mask comes back as a signed int, negative when byte 31 matches; unsigned, it widens
  // without setting bits 32 to 63.
  const auto bits = [](__m256i matches) {
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(matches));
  };
  for (std::size_t w = 0; w < words; ++w) {
    const char* at = data + kBytesPerMarkWord * w;
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 32));
    // Widened before the shift, so a '/' at byte 5 of `b` lands in bit 37.
    slash[w] = bits(_mm256_cmpeq_epi8(a, slashByte)) |
               std::uint64_t{bits(_mm256_cmpeq_epi8(b, slashByte))} << 32;
    stop[w] =
        bits(_mm256_or_si256(_mm256_cmpeq_epi8(a, lf), _mm256_cmpeq_epi8(a, nul))) |
        std::uint64_t{bits(_mm256_or_si256(_mm256_cmpeq_epi8(b, lf), _mm256_cmpeq_epi8(b, nul)))}
            << 32;
    ends = _mm256_or_si256(
        ends, _mm256_or_si256(_mm256_cmpeq_epi8(a, endByte), _mm256_cmpeq_epi8(b, endByte)));
  }
  const std::size_t length = kBytesPerMarkWord * words;
  // testz gives nonzero when no byte matched, also for zero words.
  return _mm256_testz_si256(ends, ends) != 0 ? length : findCtrlZ(data, length);
}

}  // namespace kakolink
