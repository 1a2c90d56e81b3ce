// One piece of input as the conversion takes it: its text, the '/' marks of
// its first 64 bytes, and what the reader saw of its edges.
#pragma once

#include <cstddef>
#include <cstdint>

#include "conversion/text_span.h"

namespace kakolink {

// Bytes past the end of a piece that the conversion may read, never write:
// a field is copied in whole blocks of up to 32 bytes, and a key's digits
// are read sixteen at a time. Their contents do not matter.
inline constexpr std::size_t kPieceSlack = 32;

struct Piece {
  TextSpan text;          // at most kMaxPieceLength bytes, kPieceSlack more readable
  std::uint64_t slashes;  // bit i set where byte i (i < 64) is '/'; bits past the text mean nothing
  std::size_t beforeNul;  // bytes before the first NUL: what the conversion sees
  // Cut at its full length before a digit, or before a byte that a read
  // error left unknown, with no NUL in it: a key that runs to its end would
  // run on in the input, or may.
  bool cutBeforeDigit;
};

}  // namespace kakolink
