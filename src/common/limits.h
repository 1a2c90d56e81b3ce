// Built-in file names and the lengths that bound a piece, its fields and
// the blocks of the files.
#pragma once

#include <cstddef>

namespace kakolink {

inline constexpr char kInputFileName[] = "uho.txt";
inline constexpr char kOutputFileName[] = "yaranaika.txt";

// The longest piece of input: a line, or 127 bytes of a longer one.
inline constexpr std::size_t kMaxPieceLength = 127;

// The longest host and board a thread address may have.
inline constexpr std::size_t kMaxHostLength = 31;
inline constexpr std::size_t kMaxBoardLength = 15;

// Size of the raw blocks read from the input and written to the outputs.
inline constexpr std::size_t kFileBlockSize = std::size_t{128} * 1024;

}  // namespace kakolink
