#include "reading/block_index.h"

#include <cstring>

#include "common/bits.h"
#include "common/instruction_set.h"

#if KAKOLINK_USE_SSE2
#include <emmintrin.h>
#elif KAKOLINK_USE_NEON
#include <arm_neon.h>
#endif

namespace kakolink {

std::size_t findCtrlZ(const char* data, std::size_t length) {
  const void* found = std::memchr(data, kCtrlZ, length);
  return found == nullptr ? length
                          : static_cast<std::size_t>(static_cast<const char*>(found) - data);
}

namespace {

// The bytes of `word` that are not '/' (in *notSlash) and those that are
// neither LF nor zero (in *notStop), as the high bit of each byte; every
// other bit is set. No carry crosses from one byte into the next: for a
// byte c below 0x80, the low seven bits of (word ^ c) plus 0x7F reach the
// high bit unless they are zero, and the high bit of the word itself is
// or-ed in.
void markNotSlashesNorStops(std::uint64_t word, std::uint64_t* notSlash, std::uint64_t* notStop) {
  const std::uint64_t low = word & kLowSevenBits;
  const std::uint64_t high = word | kLowSevenBits;
  *notSlash = ((low ^ (kEveryByte * '/')) + kLowSevenBits) | high;
  *notStop = (((low ^ (kEveryByte * '\n')) + kLowSevenBits) & (low + kLowSevenBits)) | high;
}

// Adds the high bits of one more word to `gathered`, where every other
// bit of the word is set: `gathered` starts with every bit set and holds
// the high bits of the words before, one bit lower per word, so that after
// eight words bit k of each byte is from word k. The shift brings in a set
// bit at the top, which the new word's high bit then decides.
std::uint64_t gatherHighBits(std::uint64_t gathered, std::uint64_t word) {
  return (gathered >> 1 | std::uint64_t{1} << 63) & word;
}

// The high bits of eight words, gathered by gatherHighBits, as one bit per
// byte: bit 8k + i of the result is the high bit of byte i of word k. The
// gathered bits are an 8-by-8 matrix, transposed in three steps of swaps.
std::uint64_t highBitsOfEight(std::uint64_t x) {
  std::uint64_t t = (x ^ (x >> 7)) & 0x00AA00AA00AA00AA;
  x ^= t ^ (t << 7);
  t = (x ^ (x >> 14)) & 0x0000CCCC0000CCCC;
  x ^= t ^ (t << 14);
  t = (x ^ (x >> 28)) & 0x00000000F0F0F0F0;
  return x ^ t ^ (t << 28);
}

// Eight bytes at a time, each 64-bit word read in text order whatever the
// machine's byte order. The Ctrl-Z is left to the C library's search,
// which is faster at it than a word at a time is.
std::size_t indexBlockPortable(const char* data, std::size_t words, std::uint64_t* slash,
                               std::uint64_t* stop) {
  for (std::size_t w = 0; w < words; ++w) {
    std::uint64_t notSlashes = ~std::uint64_t{0};
    std::uint64_t notStops = ~std::uint64_t{0};
    for (std::size_t part = 0; part < 8; ++part) {
      std::uint64_t notSlash;
      std::uint64_t notStop;
      markNotSlashesNorStops(loadTextOrder(data + kBytesPerMarkWord * w + 8 * part), &notSlash,
                             &notStop);
      notSlashes = gatherHighBits(notSlashes, notSlash);
      notStops = gatherHighBits(notStops, notStop);
    }
    // The transposition moves bits without changing them: the marks are
    // the complement of the transposed complements.
    slash[w] = ~highBitsOfEight(notSlashes);
    stop[w] = ~highBitsOfEight(notStops);
  }
  return findCtrlZ(data, kBytesPerMarkWord * words);
}

#if KAKOLINK_USE_SSE2

std::size_t indexBlockSse2(const char* data, std::size_t words, std::uint64_t* slash,
                           std::uint64_t* stop) {
  const __m128i slashByte = _mm_set1_epi8('/');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i nul = _mm_setzero_si128();
  const __m128i endByte = _mm_set1_epi8(kCtrlZ);
  __m128i ends = _mm_setzero_si128();
  for (std::size_t w = 0; w < words; ++w) {
    // Two halves of 32 bytes, each assembled in 32 bits, then joined.
    std::uint32_t slashes[2];
    std::uint32_t stops[2];
    for (std::size_t half = 0; half < 2; ++half) {
      const char* at = data + kBytesPerMarkWord * w + 32 * half;
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16));
      const auto bits = [](__m128i matches) {
        return static_cast<std::uint32_t>(_mm_movemask_epi8(matches));
      };
      slashes[half] = bits(_mm_cmpeq_epi8(a, slashByte)) | bits(_mm_cmpeq_epi8(b, slashByte)) << 16;
      stops[half] = bits(_mm_or_si128(_mm_cmpeq_epi8(a, lf), _mm_cmpeq_epi8(a, nul))) |
                    bits(_mm_or_si128(_mm_cmpeq_epi8(b, lf), _mm_cmpeq_epi8(b, nul))) << 16;
      ends =
          _mm_or_si128(ends, _mm_or_si128(_mm_cmpeq_epi8(a, endByte), _mm_cmpeq_epi8(b, endByte)));
    }
    slash[w] = slashes[0] | std::uint64_t{slashes[1]} << 32;
    stop[w] = stops[0] | std::uint64_t{stops[1]} << 32;
  }
  return _mm_movemask_epi8(ends) == 0 ? kBytesPerMarkWord * words
                                      : findCtrlZ(data, kBytesPerMarkWord * words);
}

#endif

#if KAKOLINK_USE_NEON

// One bit per byte of four vectors of 0x00/0xFF bytes, byte i of `c0` in
// bit i: each byte keeps its own bit of its group of eight, and pairwise
// additions fold the groups into bytes.
std::uint64_t bitsOf(uint8x16_t c0, uint8x16_t c1, uint8x16_t c2, uint8x16_t c3) {
  const uint8x16_t weights = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
  uint8x16_t sum0 = vpaddq_u8(vandq_u8(c0, weights), vandq_u8(c1, weights));
  const uint8x16_t sum1 = vpaddq_u8(vandq_u8(c2, weights), vandq_u8(c3, weights));
  sum0 = vpaddq_u8(sum0, sum1);
  sum0 = vpaddq_u8(sum0, sum0);
  return vgetq_lane_u64(vreinterpretq_u64_u8(sum0), 0);
}

std::size_t indexBlockNeon(const char* data, std::size_t words, std::uint64_t* slash,
                           std::uint64_t* stop) {
  const uint8x16_t slashByte = vdupq_n_u8('/');
  const uint8x16_t lf = vdupq_n_u8('\n');
  const uint8x16_t endByte = vdupq_n_u8(kCtrlZ);
  uint8x16_t ends = vdupq_n_u8(0);
  for (std::size_t w = 0; w < words; ++w) {
    const auto* at = reinterpret_cast<const std::uint8_t*>(data + kBytesPerMarkWord * w);
    const uint8x16_t b0 = vld1q_u8(at);
    const uint8x16_t b1 = vld1q_u8(at + 16);
    const uint8x16_t b2 = vld1q_u8(at + 32);
    const uint8x16_t b3 = vld1q_u8(at + 48);
    slash[w] = bitsOf(vceqq_u8(b0, slashByte), vceqq_u8(b1, slashByte), vceqq_u8(b2, slashByte),
                      vceqq_u8(b3, slashByte));
    // A byte stops a line when it is LF or zero.
    const auto stops = [lf](uint8x16_t b) { return vorrq_u8(vceqq_u8(b, lf), vceqzq_u8(b)); };
    stop[w] = bitsOf(stops(b0), stops(b1), stops(b2), stops(b3));
    ends = vorrq_u8(ends, vorrq_u8(vorrq_u8(vceqq_u8(b0, endByte), vceqq_u8(b1, endByte)),
                                   vorrq_u8(vceqq_u8(b2, endByte), vceqq_u8(b3, endByte))));
  }
  return vmaxvq_u8(ends) == 0 ? kBytesPerMarkWord * words
                              : findCtrlZ(data, kBytesPerMarkWord * words);
}

#endif

// The vector pass the program was built with, before any choice at
// start-up.
constexpr BlockIndexer kBuilt =
#if KAKOLINK_USE_SSE2
    {"sse2", indexBlockSse2};
#elif KAKOLINK_USE_NEON
    {"neon", indexBlockNeon};
#else
    {"portable", indexBlockPortable};
#endif

#if KAKOLINK_HAS_AVX2_TWIN
constexpr BlockIndexer kAvx2 = {"avx2", indexBlockAvx2};

bool processorHasAvx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}
#endif

BlockIndexer chooseIndexer() {
#if KAKOLINK_HAS_AVX2_TWIN && !defined(KAKOLINK_PIN_SSE2)
  if (processorHasAvx2()) return kAvx2;
#endif
  return kBuilt;
}

// Chosen once, when the program starts: before main, so that no guard of
// a first call (and no C++ runtime library for it) is needed.
const BlockIndexer gChosenIndexer = chooseIndexer();

}  // namespace

const BlockIndexer& blockIndexer() { return gChosenIndexer; }

std::size_t testing::builtIndexers(BuiltIndexer (&out)[kMaxIndexers]) {
  std::size_t count = 0;
  out[count++] = BuiltIndexer{{"portable", indexBlockPortable}, true};
  if (kBuilt.index != indexBlockPortable) out[count++] = BuiltIndexer{kBuilt, true};
#if KAKOLINK_HAS_AVX2_TWIN
  out[count++] = BuiltIndexer{kAvx2, processorHasAvx2()};
#endif
  return count;
}

}  // namespace kakolink
