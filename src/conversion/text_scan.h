// The two scans the conversion makes of a field's bytes: the dots of a
// host, and the digits of a key. Each is picked as instruction_set.h says,
// sixteen bytes at a time with SSE2 or NEON, eight in a 64-bit word in the
// portable form; every form gives the same results.
//
// The vector forms are kept for what they save: with SSE2, 5.6% of the
// program's CPU time on the benchmark's 2M-line input against the portable
// scans (paired whole-process runs, four times 100 pairs in each order)
// and 15% of its instructions; with NEON, which runs here only under
// emulation and so is not timed, 13% of its instructions.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kakolink {

// Bytes that dotsIn reads, and the most it marks.
inline constexpr std::size_t kDotBytes = 32;

// One bit per '.' in data[0, length), length at most kDotBytes: bit i
// stands for byte i. The bits of bytes from `length` on are unspecified.
// Reads data[0, kDotBytes), whatever `length` is.
std::uint32_t dotsIn(const char* data, std::size_t length);

// Bytes that countDigits reads, and the most digits it counts.
inline constexpr std::size_t kDigitBytes = 16;

// The number of decimal digits '0'-'9' at the start of `data`, at most
// `limit` (at most kDigitBytes). Reads data[0, kDigitBytes), whatever
// `limit` is.
std::size_t countDigits(const char* data, std::size_t limit);

// The portable forms, which the vector forms are held against; dotsIn and
// countDigits are these where the build has no vector form.
std::uint32_t dotsInPortable(const char* data, std::size_t length);
std::size_t countDigitsPortable(const char* data, std::size_t limit);

namespace testing {

// The form that dotsIn and countDigits take in this build, "sse2", "neon"
// or "portable", which the tests hold against what the build asked for.
const char* textScanForm();

}  // namespace testing

}  // namespace kakolink
