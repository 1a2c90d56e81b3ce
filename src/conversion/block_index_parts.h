// What the block index's own files share: the AVX2 pass, built in a file of
// its own, and the search for 0x1A that every pass ends with. Not for
// other callers: they take blockIndexer().
#pragma once

#include <cstddef>
#include <cstdint>

namespace kakolink {

// The byte that ends the input, as if the file ended there.
inline constexpr char kEndOfText = '\x1a';

// The offset of the first 0x1A of data[0, length), or `length` when there
// is none: the C library's search. The vector passes call it only once
// they have seen one, which is rare; the portable pass leaves the whole
// search to it.
std::size_t findEndOfText(const char* data, std::size_t length);

// The AVX2 pass (block_index_avx2.cpp), with the contract of
// IndexBlockFunction; only for a processor that has AVX2.
std::size_t indexBlockAvx2(const char* data, std::size_t words, std::uint64_t* slash,
                           std::uint64_t* stop);

}  // namespace kakolink
