// Stage 1 of reading: one pass over a whole block of input marks, one bit
// per byte, the bytes that pieces and fields are cut at: '/' and the bytes
// that stop a line (LF, and NUL, which ends what the conversion sees). It
// also finds the first 0x1A, where the input ends. Stage 2 (the reader in
// text_input.cpp, the field walk in field_split.h) cuts pieces and fields
// from these bits without looking at the bytes again.
//
// The pass is the fastest the processor has: picked when the program is
// built (SSE2 on x86-64, NEON on ARM64, eight bytes in a 64-bit word
// elsewhere), and on x86-64 once more at start-up (AVX2 where the processor
// has it). Every implementation marks the same bits.
#pragma once

#include <cstddef>
#include <cstdint>

#include "conversion/byte_scan.h"

namespace kakolink {

// Marks data[0, 64 * words), which must all be readable: bit i of slash[w]
// and of stop[w] stands for byte 64 * w + i, set in slash[w] for '/' and in
// stop[w] for '\n' or '\0'. Returns the offset of the first 0x1A byte
// there, or 64 * words when there is none.
using IndexBlockFunction = std::size_t (*)(const char* data, std::size_t words,
                                           std::uint64_t* slash, std::uint64_t* stop);

struct BlockIndexer {
  const char* name;  // "avx2", "sse2", "neon" or "portable"
  IndexBlockFunction index;
};

// The 64 marks of bytes [at, at + 64) of an indexed block, from the two
// words of `marks` that hold them: bit i for byte at + i. Both words must
// be readable.
inline std::uint64_t windowAt(const std::uint64_t* marks, std::size_t at) {
  const std::uint64_t* const words = marks + at / kWindowBytes;
#if defined(__x86_64__)
  // One double-word shift, written out: the compiler's form of it may test
  // for a shift of 64 or more, which this is never.
  std::uint64_t window = words[0];
  asm("shrdq %%cl, %1, %0" : "+r"(window) : "r"(words[1]), "c"(at) : "cc");
  return window;
#else
  const TwoWindows both = TwoWindows{words[1]} << kWindowBytes | words[0];
  return static_cast<std::uint64_t>(both >> at % kWindowBytes);
#endif
}

// The indexer this program uses on this machine, chosen once, when the
// program starts.
const BlockIndexer& blockIndexer();

// Every indexer built into this program, the portable one first, and
// whether this machine can run each: for tests that hold them all against
// the portable one.
struct BuiltIndexer {
  BlockIndexer indexer;
  bool runsHere;
};
inline constexpr std::size_t kMaxIndexers = 3;
std::size_t builtIndexers(BuiltIndexer (&out)[kMaxIndexers]);

}  // namespace kakolink
