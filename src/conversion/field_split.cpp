#include "conversion/field_split.h"

#include <bit>
#include <cstdint>
#include <cstring>

// The separator search is picked when the program is built: sixteen bytes
// at a time where the target has SSE2, one byte at a time elsewhere and in
// builds made with KAKOLINK_PORTABLE. Both give the same bits.
#if (defined(__SSE2__) || defined(_M_X64)) && !defined(KAKOLINK_PORTABLE)
#define KAKOLINK_FIELD_SPLIT_SSE2 1
#include <emmintrin.h>
#else
#define KAKOLINK_FIELD_SPLIT_SSE2 0
#endif

namespace kakolink {
namespace {

constexpr std::size_t kWord = 64;

// One bit per byte of a text of up to 128 bytes: bit i of word[i / 64]
// stands for byte i.
struct BitSet128 {
  std::uint64_t word[2];
};

#if KAKOLINK_FIELD_SPLIT_SSE2

constexpr std::size_t kChunk = 16;

// Sets `bits` (those of a chunk of sixteen bytes) at position `at`.
void placeChunk(BitSet128* set, std::uint64_t bits, std::size_t at) {
  if (at < kWord) {
    set->word[0] |= bits << at;
  } else {
    set->word[1] |= bits << (at - kWord);
  }
}

// The bits of the bytes of data[0, length) that equal `separator`, found
// sixteen bytes at a time with SSE2.
BitSet128 separatorBits(const char* data, std::size_t length, char separator) {
  const __m128i wanted = _mm_set1_epi8(separator);
  const auto match = [wanted](const char* chunk) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chunk));
    return std::uint64_t{
        static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted)))};
  };
  BitSet128 set{{0, 0}};
  std::size_t at = 0;
  for (; length - at >= kChunk; at += kChunk) placeChunk(&set, match(data + at), at);
  if (at == length) return set;
  if (length >= kChunk) {
    // The last, partial chunk is read as the sixteen bytes that end the
    // text, overlapping the chunk before; the overlap is shifted out.
    placeChunk(&set, match(data + length - kChunk) >> (kChunk - (length - at)), at);
    return set;
  }
  // A text shorter than a chunk is read from a zero-filled copy; nothing
  // past the text is touched.
  char copy[kChunk] = {};
  std::memcpy(copy, data, length);
  set.word[0] = match(copy) & ((std::uint64_t{1} << length) - 1);
  return set;
}

#else

// The bits of the bytes of data[0, length) that equal `separator`, one byte
// at a time: the same result on every processor and byte order.
BitSet128 separatorBits(const char* data, std::size_t length, char separator) {
  BitSet128 set{{0, 0}};
  for (std::size_t at = 0; at < length; ++at) {
    set.word[at / kWord] |= std::uint64_t{data[at] == separator} << (at % kWord);
  }
  return set;
}

#endif

// Removes the lowest set bit and returns its position, or returns `none`
// when no bit is set.
std::size_t takeLowest(BitSet128* set, std::size_t none) {
  std::uint64_t& low = set->word[0];
  std::uint64_t& high = set->word[1];
  if (low != 0) {
    const auto bit = static_cast<std::size_t>(std::countr_zero(low));
    low &= low - 1;
    return bit;
  }
  if (high != 0) {
    const auto bit = static_cast<std::size_t>(std::countr_zero(high));
    high &= high - 1;
    return kWord + bit;
  }
  return none;
}

}  // namespace

const char* fieldSplitCode() { return KAKOLINK_FIELD_SPLIT_SSE2 ? "sse2" : "portable"; }

std::size_t splitFields(TextSpan text, char separator, TextSpan* fields, std::size_t capacity) {
  const std::size_t length = text.length < kMaxSplitLength ? text.length : kMaxSplitLength;
  const BitSet128 separators = separatorBits(text.data, length, separator);
  // Field bytes are the text's bytes that are not separators.
  const auto below = [](std::size_t n) {
    return n >= kWord ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
  };
  const std::uint64_t in0 = below(length) & ~separators.word[0];
  const std::uint64_t in1 = (length > kWord ? below(length - kWord) : 0) & ~separators.word[1];
  // An edge is a byte that differs from the one before it in being a field
  // byte. Edges alternate: the first byte of a field, the byte after its
  // end. A field that ends with the text has its closing edge just past
  // the text; at the very last position, 128, there is no bit for it, and
  // the end of the text stands in.
  BitSet128 edges{{in0 ^ in0 << 1, in1 ^ (in1 << 1 | in0 >> (kWord - 1))}};
  std::size_t count = 0;
  while (count < capacity) {
    const std::size_t start = takeLowest(&edges, length);
    if (start == length) break;
    const std::size_t end = takeLowest(&edges, length);
    fields[count++] = TextSpan{text.data + start, end - start};
  }
  return count;
}

}  // namespace kakolink
