#include "conversion/piece.h"

namespace kakolink {

Piece makePiece(TextSpan text, bool cutBeforeDigit) {
  Piece piece{text, {}, cutBeforeDigit};
  piece.masks.window[0] = scanWindow(text.data);
  piece.masks.window[1] =
      text.length > kWindowBytes ? scanWindow(text.data + kWindowBytes) : ByteMasks{0, 0};
  return piece;
}

}  // namespace kakolink
