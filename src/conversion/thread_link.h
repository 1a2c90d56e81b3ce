// Taking one thread address apart: fields split at slashes, the server name
// and the thread key. Fields are spans of the piece itself; nothing is
// copied.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/limits.h"
#include "conversion/odd_reason.h"

namespace kakolink {

// A thread key as written: its significant digits are its canonical text.
struct ThreadKey {
  std::string_view digits;  // no sign, no leading zeros (empty for zero); at most kMaxKeyDigits
  bool negative;            // a "-" sign stood before the digits
  bool runsToEnd;  // there are digits, and their run (zeros too) reaches the end of the text
};

// The fields kept from one thread address, pointing into the piece.
struct ThreadLink {
  std::string_view host;
  std::string_view board;
  std::string_view serverName;
  ThreadKey threadKey;
};

// Fills `link` from fields 2 (host), 5 (board) and 6 (key) of `line`, a
// piece's text up to its first NUL, whose first 64 bytes' slashes `slashes`
// marks. Returns false when the line is not a usable thread address, with
// the reason in *reason: fewer than six fields, a host over kMaxHostLength
// bytes, else a board over kMaxBoardLength, else a host made only of dots.
bool parseThreadLink(std::string_view line, std::uint64_t slashes, ThreadLink* link,
                     OddReason* reason);

// The steps of parseThreadLink, each with a contract of its own that the
// tests hold it to. Each text they take lies in a piece, whose slack they
// may read past its end.

// Where the fields a thread address is read from lie, as offsets from the
// start of the line: field 2 (the host), field 5 (the board) and the start
// of field 6 (the key).
struct AddressFields {
  std::size_t hostStart;
  std::size_t hostEnd;
  std::size_t boardStart;
  std::size_t boardEnd;
  std::size_t keyStart;
};

// Finds fields 2, 5 and 6 of `line` split at '/': runs of slashes count as
// one, leading slashes are skipped and no field is empty. `slashes` marks
// the slashes of the line's first 64 bytes (bit i for byte i; bits from the
// line's length on are ignored). Returns false when the line has fewer than
// six fields.
bool findAddressFields(std::string_view line, std::uint64_t slashes, AddressFields* fields);

// The first "."-separated label of `host` (at most kMaxHostLength bytes),
// leading dots skipped. The result is empty when `host` holds nothing but
// dots.
std::string_view extractServerName(std::string_view host);

// Reads a decimal key from the start of `text`: leading white space (space,
// tab, LF, VT, FF, CR), an optional sign, then digits up to the first
// non-digit.
ThreadKey parseThreadKey(std::string_view text);

}  // namespace kakolink
