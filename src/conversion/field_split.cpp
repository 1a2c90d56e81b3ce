#include "conversion/field_split.h"

#include <bit>
#include <cstdint>
#include <cstring>

// Separators are found sixteen bytes at a time with SSE2, which every
// x86-64 processor has, the only kind this program is built for.
#include <emmintrin.h>

namespace kakolink {
namespace {

constexpr std::size_t kChunk = 16;
constexpr std::size_t kWord = 64;

// The bits of the bytes of data[0, length) that equal `separator`, bit i
// for byte i; `length` is at most 64.
std::uint64_t separatorBits(const char* data, std::size_t length, char separator) {
  const __m128i wanted = _mm_set1_epi8(separator);
  const auto match = [wanted](const char* chunk) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chunk));
    return std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted)))};
  };
  std::uint64_t bits = 0;
  std::size_t at = 0;
  for (; length - at >= kChunk; at += kChunk) bits |= match(data + at) << at;
  if (at == length) return bits;
  if (length >= kChunk) {
    // The last, partial chunk is read as the sixteen bytes that end the
    // text, overlapping the chunk before; the overlap is shifted out.
    return bits | match(data + length - kChunk) >> (kChunk - (length - at)) << at;
  }
  // A text shorter than a chunk is read from a zero-filled copy; nothing
  // past the text is touched.
  char copy[kChunk] = {};
  std::memcpy(copy, data, length);
  return match(copy) & ((std::uint64_t{1} << length) - 1);
}

}  // namespace

std::size_t splitFields(TextSpan text, char separator, TextSpan* fields,
                        std::size_t capacity) {
  const std::size_t length = text.length < kMaxSplitLength ? text.length : kMaxSplitLength;
  std::size_t count = 0;
  const auto take = [&](const char* start, const char* end) {
    fields[count++] = TextSpan{start, static_cast<std::size_t>(end - start)};
    return count == capacity;
  };
  const char* open = nullptr;  // start of a field that runs on past `base`
  std::uint64_t carry = 0;     // 1 when the byte before `base` is a field byte
  for (std::size_t base = 0; base < length && count < capacity; base += kWord) {
    const char* const word = text.data + base;
    const std::size_t n = length - base < kWord ? length - base : kWord;
    const std::uint64_t inText = n == kWord ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
    const std::uint64_t fieldBytes = inText & ~separatorBits(word, n, separator);
    // An edge is a byte that differs from the one before it in being a
    // field byte: edges alternate between the start of a field and the
    // byte after its end. A field ending with the text has its closing edge
    // just past the text, in this word unless the word is full.
    std::uint64_t edges = fieldBytes ^ (fieldBytes << 1 | carry);
    carry = fieldBytes >> (kWord - 1);
    const auto takeEdge = [&edges, word] {
      const char* at = word + std::countr_zero(edges);
      edges &= edges - 1;
      return at;
    };
    if (open != nullptr) {
      if (edges == 0) continue;
      if (take(open, takeEdge())) return count;
      open = nullptr;
    }
    while (edges != 0) {
      const char* start = takeEdge();
      if (edges == 0) {
        open = start;
        break;
      }
      if (take(start, takeEdge())) return count;
    }
  }
  if (open != nullptr && count < capacity) take(open, text.data + length);
  return count;
}

}  // namespace kakolink
