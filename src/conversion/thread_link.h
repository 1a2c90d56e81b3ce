// Taking one thread address apart: fields split at slashes, the server name
// and the thread key.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/limits.h"
#include "conversion/field_split.h"

namespace kakolink {

// The fields kept from one thread address. Texts are NUL-terminated and
// their lengths are stored beside them.
struct ThreadLink {
  char host[kHostCapacity];
  std::size_t hostLength;
  char board[kBoardCapacity];
  std::size_t boardLength;
  char serverName[kHostCapacity];
  std::size_t serverNameLength;
  std::int32_t threadKey;
  bool keyReachesEnd;  // the key's digits run to the last character of the line
};

// The white space a key may start with; a piece made only of it is blank.
inline bool isWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The first "."-separated label of `host`, leading dots skipped. The result
// is empty when `host` holds nothing but dots.
TextSpan extractServerName(TextSpan host);

// Reads a decimal key: leading white space (space, tab, LF, VT, FF, CR), an
// optional sign, then digits up to the first non-digit; no digits read as 0.
// Returns false, leaving *key untouched, when the digits exceed the signed
// 32-bit range (in either direction), so that an overlong key never turns
// into another, valid-looking one. When `digitsToEnd` is given, it tells
// whether there are digits and they run to the end of `text`.
bool parseThreadKey(TextSpan text, std::int32_t* key, bool* digitsToEnd = nullptr);

// Fills `link` from fields 2 (host), 5 (board) and 6 (key) of `line`.
// Returns false when the line is not a usable thread address: fewer than six
// fields, a host over 31 or a board over 15 characters, a host made only of
// dots, or a key out of the 32-bit range.
bool parseThreadLink(TextSpan line, ThreadLink* link);

}  // namespace kakolink
