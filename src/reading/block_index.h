// Stage 1 of reading: one pass over a whole block of input marks, one bit
// per byte, the bytes that pieces and fields are cut at: '/' and the bytes
// that stop a line (LF, and NUL, which ends what the conversion sees). It
// also finds the first Ctrl-Z (0x1A), where the input ends. Stage 2, the
// reader (text_input.h), cuts pieces from these marks and hands each piece
// its '/' marks, without looking at those bytes again.
//
// The pass is the fastest the processor has, picked as instruction_set.h
// says; every pass marks the same bits.
//
// The AVX2 pass is kept for what it saves over SSE2: 1.3% of the program's
// CPU time on the benchmark's 2M-line input (paired whole-process runs, ten
// times 100 pairs in each order: 1.6% with SSE2 run first, 1.0% with AVX2
// first) and 9% of its instructions. That is close to the 1% below which
// a twin is not worth its code: measure again when either pass changes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kakolink {

// Marks data[0, 64 * words), which must all be readable: bit i of slash[w]
// and of stop[w] stands for byte 64 * w + i, set in slash[w] for '/' and in
// stop[w] for '\n' or '\0'. Returns the offset of the first Ctrl-Z there,
// or 64 * words when there is none.
using IndexBlockFunction = std::size_t (*)(const char* data, std::size_t words,
                                           std::uint64_t* slash, std::uint64_t* stop);

struct BlockIndexer {
  const char* name;  // "avx2", "sse2", "neon" or "portable"
  IndexBlockFunction index;
};

// The pass this program uses on this machine, chosen once, when the program
// starts.
const BlockIndexer& blockIndexer();

namespace testing {

// Every pass built into this program, the portable one first, and whether
// this machine can run each, so that the tests and the fuzzer hold each
// against the portable one.
struct BuiltIndexer {
  BlockIndexer indexer;
  bool runsHere;
};
inline constexpr std::size_t kMaxIndexers = 3;
std::size_t builtIndexers(BuiltIndexer (&out)[kMaxIndexers]);

}  // namespace testing

// Only for the passes themselves, one of which is built in a file of its
// own (block_index_avx2.cpp).

// The byte that ends the input, as if the file ended there.
inline constexpr char kCtrlZ = '\x1a';

// The offset of the first Ctrl-Z of data[0, length), or `length` when there
// is none: the C library's search. The vector passes call it only once they
// have seen one, which is rare; the portable pass leaves the whole search
// to it.
std::size_t findCtrlZ(const char* data, std::size_t length);

// The AVX2 pass, with the contract of IndexBlockFunction; only for a
// processor that has AVX2.
std::size_t indexBlockAvx2(const char* data, std::size_t words, std::uint64_t* slash,
                           std::uint64_t* stop);

}  // namespace kakolink
