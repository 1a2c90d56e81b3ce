// One piece of input, as the reader (stage 2) hands it to the conversion:
// its text, the '/' marks of its first 64 bytes, and what the reader saw of
// its edges.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/limits.h"

namespace kakolink {

// Bytes past the end of a piece that the conversion may read, never write;
// their contents do not matter. Each read past a piece's end says, where it
// is made, that it stays within them.
inline constexpr std::size_t kPieceSlack = 32;

struct Piece {
  std::string_view text;  // at most kMaxPieceLength bytes, and kPieceSlack more readable
  std::uint64_t slashes;  // bit i set where byte i (i < 64) is '/'; bits past the text mean nothing
  std::size_t beforeNul;  // bytes before the first NUL: what the conversion sees
  // Cut at its full length before a digit, or before a byte that a read
  // error left unknown, with no NUL in it: a key that runs to its end would
  // run on in the input, or may.
  bool cutBeforeDigit;
};

}  // namespace kakolink
