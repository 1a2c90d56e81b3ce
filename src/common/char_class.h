// The classes of bytes that the reading and the conversion tell apart.
#pragma once

namespace kakolink {

// The digits '0' to '9': those of a key, which a piece cut before one may
// cut.
inline bool isDigit(char c) { return static_cast<unsigned char>(c - '0') <= 9; }

// The white space a key may start with; a piece made only of it is blank.
inline bool isWhiteSpace(char c) {
  // Tab, LF, VT, FF and CR are the codes 9 to 13.
  return c == ' ' || static_cast<unsigned char>(c - '\t') <= '\r' - '\t';
}

}  // namespace kakolink
