#include "conversion/piece.h"

#include "conversion/block_index.h"

namespace kakolink {

Piece makePiece(TextSpan text, bool cutBeforeDigit) {
  // The piece and its slack are indexed as a block of two windows.
  std::uint64_t slash[2];
  std::uint64_t stop[2];
  blockIndexer().index(text.data, 2, slash, stop);
  Piece piece{
      text, {{slash[0], text.length > kWindowBytes ? slash[1] : 0}}, text.length, cutBeforeDigit};
  // An LF can only be a piece's last byte: the stops before it are NULs.
  const std::size_t body = text.length - (text.length > 0 && text.data[text.length - 1] == '\n');
  const std::uint64_t early = stop[0] & lowBits(body);
  const std::uint64_t late = body > kWindowBytes ? stop[1] & lowBits(body - kWindowBytes) : 0;
  if (early != 0) {
    piece.seen = lowestSetBit(early);
  } else if (late != 0) {
    piece.seen = kWindowBytes + lowestSetBit(late);
  }
  return piece;
}

}  // namespace kakolink
