// Finding the bytes a line is taken apart at, 64 bytes at a time: one pass
// gives the field separators and the bytes that stop a line (its LF, or a
// NUL that ends what the conversion sees).
#pragma once

#include <cstddef>
#include <cstdint>

namespace kakolink {

// Bytes of one window scanned at once.
inline constexpr std::size_t kWindowBytes = 64;

// The bits of the first n bytes of a window: all 64 from n = 64 on.
inline std::uint64_t lowBits(std::size_t n) {
  return n >= kWindowBytes ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
}

// One bit per byte of a window of 64 bytes: bit i stands for byte i.
struct ByteMasks {
  std::uint64_t slash;  // '/'
  std::uint64_t stop;   // '\n' or '\0'
};

// The masks of data[0, 64), which must all be readable; the caller ignores
// the bits of bytes past the text it means.
ByteMasks scanWindow(const char* data);

// The masks of data[0, 64) as scanWindow gives them, but exact only up to
// the end of the first 16-byte chunk that holds a '\n' (all of them when
// none does); the bits after that chunk are 0. For finding where a line
// ends, when most lines end soon. data[0, 64) must be readable.
ByteMasks scanWindowToLf(const char* data);

// Bytes dotsIn looks at.
inline constexpr std::size_t kDotBytes = 32;

// One bit per '.' in data[0, 32), which must all be readable: bit i stands
// for byte i.
std::uint32_t dotsIn(const char* data);

// Which scan this build holds: "sse2" or "portable".
const char* byteScanCode();

}  // namespace kakolink
