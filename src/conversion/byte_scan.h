// Bits of bytes: the windows that the block index (block_index.h) marks
// bytes in, and the one small scan the conversion makes of a field, for
// the dots of a host.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kakolink {

// Bytes of one window of a mask: one bit per byte, bit i for byte i.
inline constexpr std::size_t kWindowBytes = 64;

// Two windows of a mask as one number, the first in the low half: shifts
// across the two are then single operations. Every compiler the program is
// built with has it (as an extension, hence the keyword).
#if !defined(__SIZEOF_INT128__)
#error "masks of two windows need a 128-bit unsigned integer"
#endif
__extension__ typedef unsigned __int128 TwoWindows;

// The bits of the first n bytes of a window: all 64 from n = 64 on.
inline std::uint64_t lowBits(std::size_t n) {
  return n >= kWindowBytes ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
}

// The place of the lowest set bit of `bits`, which is not zero: one
// instruction, with no test for zero as std::countr_zero makes. On x86-64
// the instruction is written out, as the compiler's own form widens its
// 32-bit result (and clears the register first) at every use.
inline std::size_t lowestSetBit(std::uint64_t bits) {
#if defined(__x86_64__)
  std::uint64_t place;
  asm("bsfq %1, %0" : "=r"(place) : "rm"(bits) : "cc");
  return place;
#else
  return static_cast<unsigned>(__builtin_ctzll(bits));
#endif
}

// Bytes dotsIn looks at.
inline constexpr std::size_t kDotBytes = 32;

// One bit per '.' in data[0, length), length at most 32: bit i stands for
// byte i. The bits of bytes from `length` on are unspecified. data[0, 32)
// must be readable, whatever `length` is.
std::uint32_t dotsIn(const char* data, std::size_t length);

// Which dot scan this build holds: "sse2", "neon" or "portable".
const char* byteScanCode();

}  // namespace kakolink
