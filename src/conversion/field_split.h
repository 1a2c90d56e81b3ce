// Finding the fields of a thread address at separators already found: runs
// of separators count as one, leading separators are skipped and no field
// is empty. All of it is bit operations on the separator marks, in one
// 64-bit word for a text of up to 64 bytes, in a 128-bit one for a longer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "conversion/byte_scan.h"

namespace kakolink {

// Longest text a walk looks at: a whole piece.
inline constexpr std::size_t kMaxSplitLength = 127;

// Where the fields a thread address is read from lie, as offsets from the
// start of the text: field 2 (the host), field 5 (the board) and the start
// of field 6 (the key).
struct AddressFields {
  std::size_t hostStart;
  std::size_t hostEnd;
  std::size_t boardStart;
  std::size_t boardEnd;
  std::size_t keyStart;
};

namespace fieldbits {

inline std::size_t lowest(std::uint64_t bits) { return lowestSetBit(bits); }

inline std::size_t lowest(TwoWindows bits) {
  const auto low = static_cast<std::uint64_t>(bits);
  return low != 0 ? lowestSetBit(low)
                  : kWindowBytes + lowestSetBit(static_cast<std::uint64_t>(bits >> kWindowBytes));
}

template <typename Marks>
Marks dropLowest(Marks bits) {
  return bits & (bits - 1);
}

}  // namespace fieldbits

// Finds fields 2, 5 and 6 of the first `length` bytes of a text split at
// the bytes marked in `separators` (bit i for byte i; bits from `length`
// on are ignored). Marks is std::uint64_t for a length of up to 64 and
// TwoWindows for up to kMaxSplitLength. Returns false when the text has
// fewer than six fields.
template <typename Marks>
bool findAddressFields(Marks separators, std::size_t length, AddressFields* fields) {
  constexpr std::size_t kBits = 8 * sizeof(Marks);
  const Marks all = ~Marks{0};
  const Marks inText = length >= kBits ? all : (Marks{1} << length) - 1;
  const Marks in = inText & ~separators;  // the field bytes
  // The edges of the fields: each field's first byte, and the first byte
  // after it, in turn. Dropping the lowest edge twice passes over a field.
  using fieldbits::dropLowest;
  const Marks host = dropLowest(dropLowest(in ^ in << 1));  // past the scheme
  const Marks hostEnd = dropLowest(host);
  const Marks board = dropLowest(dropLowest(dropLowest(dropLowest(dropLowest(hostEnd)))));
  const Marks boardEnd = dropLowest(board);
  const Marks key = dropLowest(boardEnd);
  // The sixth field's start is an edge only when it has one: then every
  // field before it has both of its edges as well.
  if (key == 0) return false;
  fields->hostStart = fieldbits::lowest(host);
  fields->hostEnd = fieldbits::lowest(hostEnd);
  fields->boardStart = fieldbits::lowest(board);
  fields->boardEnd = fieldbits::lowest(boardEnd);
  fields->keyStart = fieldbits::lowest(key);
  return true;
}

}  // namespace kakolink
