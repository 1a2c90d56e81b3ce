// Built-in file names and the lengths that bound a piece, its fields and
// the blocks of the files: each size is written here once, and every bound
// that rests on it is derived from it.
#pragma once

#include <cstddef>

namespace kakolink {

inline constexpr char kInputFileName[] = "uho.txt";
inline constexpr char kOutputFileName[] = "yaranaika.txt";

// The longest piece of input: a line, or 127 bytes of a longer one.
inline constexpr std::size_t kMaxPieceLength = 127;

// The longest host and board a thread address may have; a longer one makes
// the line odd.
inline constexpr std::size_t kMaxHostLength = 31;
inline constexpr std::size_t kMaxBoardLength = 15;

// A range of thread keys that convert: the keys of `digits` significant
// digits, whose two directories are their first `dir1Digits` and first
// `dir2Digits` digits.
struct KeyRange {
  std::size_t digits;
  std::size_t dir1Digits;
  std::size_t dir2Digits;
};

// Ten-digit keys up to kLargestKey, and nine-digit keys starting with 9.
inline constexpr KeyRange kTenDigitKeys = {10, 4, 5};
inline constexpr KeyRange kNineDigitKeys = {9, 2, 3};
inline constexpr char kLargestKey[] = "2147483647";
static_assert(sizeof kLargestKey - 1 == kTenDigitKeys.digits, "the largest key has ten digits");

// Significant digits a key is read to: one more than any key in range has,
// so that a longer run is known to be out of range whatever its digits.
inline constexpr std::size_t kMaxKeyDigits = kTenDigitKeys.digits + 1;

// Size of the raw blocks read from the input and written to the outputs.
inline constexpr std::size_t kFileBlockSize = std::size_t{128} * 1024;

}  // namespace kakolink
