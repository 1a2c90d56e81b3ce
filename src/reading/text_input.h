// Stage 2 of reading: a text file in pieces, by the Windows text-file
// convention wherever the program runs. The input ends at its first Ctrl-Z
// (0x1A), a CR directly followed by LF is dropped (any other CR is kept),
// and a piece is one line, or 127 characters of a longer one, counted after
// translation. Each block read is indexed by stage 1 (block_index.h), and
// pieces are cut from its marks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/bits.h"
#include "common/limits.h"
#include "conversion/piece.h"
#include "reading/block_index.h"

namespace kakolink {

// Where raw bytes come from: reads up to `capacity` bytes into `buffer` and
// returns the count, 0 at the end, or a negative value on a read error.
using ReadFunction = long (*)(void* source, char* buffer, std::size_t capacity);

// Bytes of the block that reads fill: room for a whole unfinished piece and
// a block of the file.
inline constexpr std::size_t kInputFill = kReadBufferSize + kFileBlockSize;

// Words of the block's index: a bit for every byte that reads fill, and two
// words more, which the reader's windows of 64 marks from any byte of a
// piece's first 128 may reach into.
static_assert(kInputFill % kWordBytes == 0, "the index covers whole words");
inline constexpr std::size_t kIndexWords = kInputFill / kWordBytes + 2;

struct TextInput {
  ReadFunction read;
  void* source;
  IndexBlockFunction index;
  // Raw bytes not yet handed out are block[begin, end). An unfinished piece
  // is moved to the front before each refill, so pieces are never split.
  // The last kPieceSlack bytes are never filled: they are what the
  // conversion reads past the end of a piece.
  alignas(kWordBytes) char block[kInputFill + kPieceSlack];
  // Stage 1's marks of block[0, end), made after each refill: bit i of
  // word w stands for byte 64 * w + i. The bits of bytes from `end` on
  // mean nothing.
  std::uint64_t slash[kIndexWords];
  std::uint64_t stop[kIndexWords];
  std::size_t begin;
  std::size_t end;
  bool atEnd;   // no byte follows block[end - 1]
  bool failed;  // a read error ended the input
};

void initTextInput(TextInput* input, ReadFunction read, void* source);

// Hands out the next piece, with its marks from the block's index; it stays
// in place until the next call. Returns false once the input is exhausted;
// a piece cut short by a read error is not handed out, and `failed` is
// then set.
bool readPiece(TextInput* input, Piece* piece);

}  // namespace kakolink
