// Built-in file names and capacities shared by the driver and the conversion.
#pragma once

#include <cstddef>

namespace kakolink {

inline constexpr char kInputFileName[] = "uho.txt";
inline constexpr char kOutputFileName[] = "yaranaika.txt";

// One piece of input: at most 127 characters plus a terminator.
inline constexpr std::size_t kReadBufferSize = 128;
inline constexpr std::size_t kMaxPieceLength = kReadBufferSize - 1;

// Capacities of the fields kept from a thread address, terminator included.
inline constexpr std::size_t kHostCapacity = 32;
inline constexpr std::size_t kBoardCapacity = 16;

// Size of the raw blocks read from the input and written to the outputs.
inline constexpr std::size_t kFileBlockSize = std::size_t{128} * 1024;

}  // namespace kakolink
