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
#include "common/piece.h"
#include "reading/block_index.h"

namespace kakolink {

// Where raw bytes come from: reads up to `capacity` bytes into `buffer` and
// returns the count, 0 at the end, kReadLater when no byte is there yet but
// more will come (a file handed over in chunks), or any other negative
// value on a read error.
using ReadFunction = long (*)(void* source, char* buffer, std::size_t capacity);
inline constexpr long kReadLater = -2;

// Bytes the reader looks at from a piece's start: the longest piece, and
// the byte after it, which tells whether a CR before it is dropped and
// whether a digit follows a full piece.
inline constexpr std::size_t kPieceLookahead = kMaxPieceLength + 1;

// Bytes of the block that reads fill: room for an unfinished piece with its
// lookahead, and a block of the file.
inline constexpr std::size_t kInputFill = kPieceLookahead + kFileBlockSize;

// The reader takes the block's marks in windows: the 64 marks from any
// byte, read from the word of the index that holds that byte's mark and
// the word after it. A piece's lookahead takes two windows.
inline constexpr std::size_t kWordsPerWindow = 2;
inline constexpr std::size_t kWindowsPerLookahead = 2;
static_assert(kPieceLookahead <= kWindowsPerLookahead * kBytesPerMarkWord,
              "the lookahead's marks are read in two windows");

// Words of the block's index: a bit for every byte that reads fill, and the
// word after them that a window from the last of those bytes reaches into.
// No window starts at a byte not read, as a piece's lookahead stops where
// the bytes read do; text_input.cpp holds the reader's windows to this
// length when it compiles.
static_assert(kInputFill % kBytesPerMarkWord == 0, "the index covers whole words");
inline constexpr std::size_t kIndexWords = kInputFill / kBytesPerMarkWord + kWordsPerWindow - 1;

struct TextInput {
  ReadFunction read;
  void* source;
  IndexBlockFunction index;
  // Raw bytes not yet handed out are block[begin, end). An unfinished piece
  // is moved to the front before each refill, so pieces are never split.
  // The last kPieceSlack bytes are never filled: they are what the
  // conversion reads past the end of a piece.
  alignas(kBytesPerMarkWord) char block[kInputFill + kPieceSlack];
  // Stage 1's marks of block[0, end), made after each refill: bit i of
  // word w stands for byte 64 * w + i. The bits of bytes from `end` on
  // mean nothing.
  std::uint64_t slash[kIndexWords];
  std::uint64_t stop[kIndexWords];
  std::size_t begin;
  std::size_t end;
  bool atEnd;    // no byte follows block[end - 1]
  bool failed;   // a read error ended the input
  bool waiting;  // the last read had no byte yet; more will come
};

void initTextInput(TextInput* input, ReadFunction read, void* source);

// What reading the next piece gave.
enum class PieceRead {
  kPiece,      // a piece, handed out
  kOver,       // the input is exhausted (its end, a Ctrl-Z or a read error)
  kNeedBytes,  // the source has no byte yet for the next piece: call again once it has
};

// Hands out the next piece, with its marks from the block's index; it stays
// in place until the next call. A piece cut short by a read error is not
// handed out, and `failed` is then set.
PieceRead readPiece(TextInput* input, Piece* piece);

}  // namespace kakolink
