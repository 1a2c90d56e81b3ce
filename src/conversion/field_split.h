// Walking the fields of a piece of text, at separators already found: runs
// of separators count as one, leading separators are skipped and no field
// is empty. All of it is bit operations on the separator masks.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "conversion/byte_scan.h"
#include "conversion/text_span.h"

namespace kakolink {

// Longest text a walk looks at: a whole piece.
inline constexpr std::size_t kMaxSplitLength = 127;

// Where a walk over the fields of a text stands.
struct FieldWalk {
  const char* text;
  std::uint64_t in[2];      // field bytes: the text's bytes that are not separators
  std::uint64_t starts[2];  // first bytes of the fields not yet walked past
};

// Starts a walk over `text` (at most kMaxSplitLength bytes) split at the
// bytes marked in `separators`: bit i of separators[i / 64] marks byte i;
// bits past the text are ignored.
inline FieldWalk startFieldWalk(TextSpan text, const std::uint64_t separators[2]) {
  const std::size_t length = text.length < kMaxSplitLength ? text.length : kMaxSplitLength;
  const std::uint64_t in0 = lowBits(length) & ~separators[0];
  const std::uint64_t in1 =
      (length > kWindowBytes ? lowBits(length - kWindowBytes) : 0) & ~separators[1];
  // A field starts at a field byte after one that is not.
  return FieldWalk{
      text.data, {in0, in1}, {in0 & ~(in0 << 1), in1 & ~(in1 << 1 | in0 >> (kWindowBytes - 1))}};
}

// Passes over the next field, if there is one.
inline void skipField(FieldWalk* walk) {
  if (walk->starts[0] != 0) {
    walk->starts[0] &= walk->starts[0] - 1;
  } else {
    walk->starts[1] &= walk->starts[1] - 1;
  }
}

// The start of the next field, walked past; nullptr when there is none
// left. Cheaper than nextField when the field's end does not matter.
inline const char* nextFieldStart(FieldWalk* walk) {
  constexpr std::size_t kWord = 64;
  if (walk->starts[0] != 0) return walk->text + std::countr_zero(walk->starts[0]);
  if (walk->starts[1] != 0) return walk->text + kWord + std::countr_zero(walk->starts[1]);
  return nullptr;
}

// The next field, walked past; {nullptr, 0} when there is none left.
inline TextSpan nextField(FieldWalk* walk) {
  constexpr std::size_t kWord = 64;
  std::size_t start;
  if (walk->starts[0] != 0) {
    start = static_cast<std::size_t>(std::countr_zero(walk->starts[0]));
    walk->starts[0] &= walk->starts[0] - 1;
  } else if (walk->starts[1] != 0) {
    start = kWord + static_cast<std::size_t>(std::countr_zero(walk->starts[1]));
    walk->starts[1] &= walk->starts[1] - 1;
  } else {
    return TextSpan{nullptr, 0};
  }
  // The field runs to the first byte that is not a field byte. The text is
  // shorter than 128 bytes, so its end is such a byte.
  std::size_t end;
  if (start < kWord && (~walk->in[0] >> start) != 0) {
    end = start + static_cast<std::size_t>(std::countr_zero(~walk->in[0] >> start));
  } else if (start < kWord) {
    end = kWord + static_cast<std::size_t>(std::countr_zero(~walk->in[1]));
  } else {
    end = start + static_cast<std::size_t>(std::countr_zero(~walk->in[1] >> (start - kWord)));
  }
  return TextSpan{walk->text + start, end - start};
}

}  // namespace kakolink
