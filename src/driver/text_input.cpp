#include "driver/text_input.h"

#include <cstdint>
#include <cstring>

#include "conversion/thread_link.h"

namespace kakolink {
namespace {

// Moves the unfinished bytes to the front, reads more after them, and
// indexes the block (stage 1): the unfinished bytes again, as they have
// moved, and all that is new. The input ends at its first 0x1A byte as if
// the file ended there.
void refill(TextInput* input) {
  const std::size_t pending = input->end - input->begin;
  std::memmove(input->block, input->block + input->begin, pending);
  input->begin = 0;
  input->end = pending;
  const long count = input->read(input->source, input->block + pending, kInputFill - pending);
  if (count < 0) {
    input->failed = true;
  } else if (count == 0) {
    input->atEnd = true;
  } else {
    input->end += static_cast<std::size_t>(count);
  }
  const std::size_t words = (input->end + kWindowBytes - 1) / kWindowBytes;
  const std::size_t endOfText = input->index(input->block, words, input->slash, input->stop);
  if (endOfText < input->end) {
    input->end = endOfText;
    input->atEnd = true;
  }
}

// The '/' marks of the `length` bytes from block[at]: the second window
// only for a piece longer than one.
LineMasks masksAt(const TextInput* input, std::size_t at, std::size_t length) {
  return LineMasks{{windowAt(input->slash, at),
                    length > kWindowBytes ? windowAt(input->slash, at + kWindowBytes) : 0}};
}

// Where a line's first stops lie: the first LF, and the first NUL before it.
struct Stops {
  std::size_t lf;   // 2 * kWindowBytes: none
  std::size_t nul;  // 2 * kWindowBytes: none
};

// The first LF of the `limit` bytes (at most two windows) from block[at],
// and the first NUL before it, read from the index's stop marks a window
// at a time.
Stops stopsFrom(const TextInput* input, std::size_t at, std::size_t limit) {
  constexpr std::size_t kNone = 2 * kWindowBytes;
  Stops found{kNone, kNone};
  for (std::size_t base = 0; base < limit; base += kWindowBytes) {
    std::uint64_t stops = windowAt(input->stop, at + base);
    while (stops != 0) {
      const std::size_t i = base + lowestSetBit(stops);
      if (i >= limit) return found;
      if (input->block[at + i] == '\n') {
        found.lf = i;
        return found;
      }
      if (found.nul == kNone) found.nul = i;
      stops &= stops - 1;
    }
  }
  return found;
}

// Finds the next piece in the raw bytes block[begin, end), which have
// kPieceSlack readable bytes after them, from their marks in the index
// (stage 2). Returns the count of raw bytes the piece takes up, or 0 when
// more bytes are needed to tell. A CR dropped before its LF is
// overwritten in place.
std::size_t splitPiece(TextInput* input, Piece* piece) {
  char* const data = input->block + input->begin;
  const std::size_t available = input->end - input->begin;
  const bool atEnd = input->atEnd;
  const bool failed = input->failed;
  // One byte past the longest piece shows whether its last CR is dropped,
  // and what comes after a full piece.
  const Stops stops = stopsFrom(input, input->begin,
                                available <= kMaxPieceLength ? available : kMaxPieceLength + 1);
  const std::size_t lf = stops.lf;
  std::size_t length = 0;
  std::size_t taken = 0;
  bool cutBeforeDigit = false;
  if (lf <= kMaxPieceLength) {
    const std::size_t kept = lf > 0 && data[lf - 1] == '\r' ? lf - 1 : lf;
    if (kept < kMaxPieceLength) {
      data[kept] = '\n';
      length = kept + 1;
      taken = lf + 1;
    } else {
      // The line is exactly one piece long; its LF makes a piece of its own.
      length = taken = kMaxPieceLength;
    }
  } else if (available > kMaxPieceLength) {
    // No LF: a full piece, and the byte after it tells whether its last CR
    // is dropped (it is not: no LF follows) and whether a digit follows.
    length = taken = kMaxPieceLength;
    cutBeforeDigit = isDigit(data[kMaxPieceLength]);
  } else if (available == kMaxPieceLength &&
             (atEnd || (failed && data[kMaxPieceLength - 1] != '\r'))) {
    // With no byte to come, a full piece stands as it is; after a read
    // error only when it does not end in a CR that might have been dropped.
    length = taken = kMaxPieceLength;
  } else if (atEnd && available > 0) {
    length = taken = available;
  } else {
    return 0;
  }
  *piece = Piece{TextSpan{data, length}, masksAt(input, input->begin, length),
                 stops.nul < length ? stops.nul : length, cutBeforeDigit};
  return taken;
}

}  // namespace

void initTextInput(TextInput* input, ReadFunction read, void* source) {
  input->read = read;
  input->source = source;
  input->index = blockIndexer().index;
  input->begin = 0;
  input->end = 0;
  input->atEnd = false;
  input->failed = false;
  std::memset(input->slash, 0, sizeof input->slash);
  std::memset(input->stop, 0, sizeof input->stop);
  std::memset(input->block + kInputFill, 0, kPieceSlack);
}

bool readPiece(TextInput* input, Piece* piece) {
  for (;;) {
    const std::size_t taken = splitPiece(input, piece);
    if (taken > 0) {
      input->begin += taken;
      return true;
    }
    if (input->atEnd || input->failed) return false;
    refill(input);
  }
}

}  // namespace kakolink
