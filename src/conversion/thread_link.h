// Taking one thread address apart: fields split at slashes, the server name
// and the thread key. Fields are spans of the piece itself; nothing is
// copied.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/limits.h"
#include "conversion/piece.h"
#include "conversion/text_span.h"

namespace kakolink {

// Significant digits a key is read to: one more than any key in range has,
// so that a longer run is known to be out of range whatever its digits.
inline constexpr std::size_t kMaxKeyDigits = 11;

// A thread key as written: its significant digits are its canonical text.
struct ThreadKey {
  TextSpan digits;  // no sign, no leading zeros (empty for zero); at most kMaxKeyDigits
  bool negative;    // a "-" sign stood before the digits
  bool runsToEnd;   // there are digits, and their run (zeros too) reaches the end of the text
};

// The fields kept from one thread address, pointing into the piece.
struct ThreadLink {
  TextSpan host;
  TextSpan board;
  TextSpan serverName;
  ThreadKey threadKey;
  bool keyReachesEnd;  // the key's digits run to the last byte of the line
};

// The digits a key is made of; a piece cut before one may cut a key.
inline bool isDigit(char c) { return static_cast<unsigned char>(c - '0') <= 9; }

// The white space a key may start with; a piece made only of it is blank.
inline bool isWhiteSpace(char c) {
  // Tab, LF, VT, FF and CR are the codes 9 to 13.
  return c == ' ' || static_cast<unsigned char>(c - '\t') <= '\r' - '\t';
}

// The first "."-separated label of `host` (at most 31 bytes, and 32
// readable from its start), leading dots skipped. The result is empty when
// `host` holds nothing but dots.
TextSpan extractServerName(TextSpan host);

// Reads a decimal key from the start of `text`: leading white space (space,
// tab, LF, VT, FF, CR), an optional sign, then digits up to the first
// non-digit. `text` has kDigitWindow readable bytes past its end.
ThreadKey parseThreadKey(TextSpan text);

// The value of `key`. False, leaving *value untouched, when the key is
// outside the signed 32-bit range in either direction.
bool threadKeyValue(const ThreadKey& key, std::int32_t* value);

// Fills `link` from fields 2 (host), 5 (board) and 6 (key) of `line`, the
// first bytes of `piece` (the piece up to a NUL, say). Returns false when
// the line is not a usable thread address: fewer than six fields, a host
// over 31 or a board over 15 bytes, or a host made only of dots.
bool parseThreadLink(const Piece& piece, TextSpan line, ThreadLink* link);

}  // namespace kakolink
