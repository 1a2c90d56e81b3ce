// Reading a text file in pieces, by the Windows text-file convention
// wherever the program runs: the input ends at its first 0x1A byte, a CR
// directly followed by LF is dropped (any other CR is kept), and a piece is
// one line, or 127 characters of a longer one, counted after translation.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/limits.h"
#include "conversion/block_index.h"
#include "conversion/piece.h"

namespace kakolink {

// Where raw bytes come from: reads up to `capacity` bytes into `buffer` and
// returns the count, 0 at the end, or a negative value on a read error.
using ReadFunction = long (*)(void* source, char* buffer, std::size_t capacity);

// Bytes of the block that reads fill: room for a whole unfinished piece and
// a block of the file.
inline constexpr std::size_t kInputFill = kReadBufferSize + kFileBlockSize;

// Words of the block's index: a bit for every byte of the block. A piece's
// masks are read from the three words that hold its 128 bytes.
inline constexpr std::size_t kIndexWords = (kInputFill + kPieceSlack) / kWindowBytes;
static_assert((kInputFill - 1) / kWindowBytes + 2 < kIndexWords, "a piece's three words");
static_assert((kInputFill + kPieceSlack) % kWindowBytes == 0, "the index covers whole windows");

struct TextInput {
  ReadFunction read;
  void* source;
  IndexBlockFunction index;
  // Raw bytes not yet handed out are block[begin, end). An unfinished piece
  // is moved to the front before each refill, so pieces are never split.
  // The last kPieceSlack bytes are never filled: they are what the scans
  // read past the end of a piece.
  alignas(kWindowBytes) char block[kInputFill + kPieceSlack];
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

// Hands out the next piece, with its masks from the block's index; it may
// be modified in place until the next call. The piece's cutBeforeDigit is set
// when it ends because it reached 127 characters and the input's next
// character is a digit. Returns false once the input is exhausted; a piece
// cut short by a read error is not handed out, and `failed` is then set.
bool readPiece(TextInput* input, Piece* piece);

}  // namespace kakolink
