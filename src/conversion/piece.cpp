#include "conversion/piece.h"

#include "conversion/block_index.h"

namespace kakolink {

Piece makePiece(TextSpan text, bool cutBeforeDigit) {
  // The piece and its slack are indexed as a block of two windows.
  std::uint64_t slash[2];
  std::uint64_t stop[2];
  blockIndexer().index(text.data, 2, slash, stop);
  Piece piece{text, {}, cutBeforeDigit};
  piece.masks.window[0] = ByteMasks{slash[0], stop[0]};
  piece.masks.window[1] =
      text.length > kWindowBytes ? ByteMasks{slash[1], stop[1]} : ByteMasks{0, 0};
  return piece;
}

}  // namespace kakolink
