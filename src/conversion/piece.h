// One piece of input as the conversion takes it: its text, the masks of
// its bytes from the block index, and what the reader saw after it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/limits.h"
#include "conversion/byte_scan.h"
#include "conversion/text_span.h"

namespace kakolink {

// Bytes past the end of a piece that the conversion and its scans may read,
// never write. Their contents do not matter.
inline constexpr std::size_t kPieceSlack = 2 * kWindowBytes;

// The '/' marks of the first two windows of a piece, bit i of a window
// for its byte i: bytes [0, 64) and [64, 128). The second is only
// meaningful when the piece is longer than 64 bytes; bits of bytes past the
// piece never are.
struct LineMasks {
  std::uint64_t slash[2];
};

struct Piece {
  TextSpan text;  // at most kMaxPieceLength bytes, kPieceSlack more readable
  LineMasks masks;
  std::size_t seen;     // bytes the conversion sees: up to the first NUL, or all
  bool cutBeforeDigit;  // cut at its full length, and a digit comes next
};

// A piece of `text`, which has kPieceSlack readable bytes past its end,
// with its masks and its first NUL from indexing it alone (for tests, the
// fuzzer and the benchmark of the conversion; the reader takes them from
// the block's index as it looks for the piece's end).
Piece makePiece(TextSpan text, bool cutBeforeDigit);

}  // namespace kakolink
