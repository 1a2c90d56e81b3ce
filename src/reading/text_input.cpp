#include "reading/text_input.h"

#include <cstring>

#include "common/char_class.h"

namespace kakolink {
namespace {

// Moves the unfinished bytes to the front, reads more after them, and
// indexes the block (stage 1): the unfinished bytes again, as they have
// moved, and all that is new. The input ends at its first Ctrl-Z as if the
// file ended there. A source with no byte yet leaves the input waiting.
void refill(TextInput* input) {
  const std::size_t pending = input->end - input->begin;
  std::memmove(input->block, input->block + input->begin, pending);
  input->begin = 0;
  input->end = pending;
  const long count = input->read(input->source, input->block + pending, kInputFill - pending);
  // With no byte yet, the moved bytes are indexed again all the same.
  input->waiting = count == kReadLater;
  if (count > 0) {
    input->end += static_cast<std::size_t>(count);
  } else if (count == 0) {
    input->atEnd = true;
  } else if (!input->waiting) {
    input->failed = true;
  }
  const std::size_t words = (input->end + kBytesPerMarkWord - 1) / kBytesPerMarkWord;
  const std::size_t ctrlZ = input->index(input->block, words, input->slash, input->stop);
  if (ctrlZ < input->end) {
    input->end = ctrlZ;
    input->atEnd = true;
  }
}

// The 64 marks of bytes [at, at + 64) of the block, bit i for byte at + i,
// from the kWordsPerWindow words of the index that hold them.
constexpr std::uint64_t windowAt(const std::uint64_t* marks, std::size_t at) {
  const std::uint64_t* const words = marks + at / kBytesPerMarkWord;
  const std::size_t shift = at % kBytesPerMarkWord;
  // The second word is shifted in two steps, so that no shift is by 64.
  return words[0] >> shift | (words[1] << 1) << (kBytesPerMarkWord - 1 - shift);
}

// Where a line's first stops lie: the first LF, and the first NUL before it.
struct Stops {
  std::size_t lf;   // kNoStop: none
  std::size_t nul;  // kNoStop: none
};
// Past every byte a piece's stops are looked for in.
constexpr std::size_t kNoStop = kPieceLookahead;

// Bytes of the `available` from a piece's start that its stops are looked
// for in: the longest piece, and the byte after it, which shows whether its
// last CR is dropped and what comes after a full piece.
constexpr std::size_t lookahead(std::size_t available) {
  return available < kPieceLookahead ? available : kPieceLookahead;
}

// The first LF of the `limit` bytes (at most kPieceLookahead) from
// block[at], and the first NUL before it, read from the index's stop marks
// 64 at a time.
constexpr Stops stopsFrom(const TextInput* input, std::size_t at, std::size_t limit) {
  Stops found{kNoStop, kNoStop};
  for (std::size_t base = 0; base < limit; base += kBytesPerMarkWord) {
    std::uint64_t stops = windowAt(input->stop, at + base);
    while (stops != 0) {
      const std::size_t i = base + lowestSetBit(stops);
      if (i >= limit) return found;
      if (input->block[at + i] == '\n') {
        found.lf = i;
        return found;
      }
      if (found.nul == kNoStop) found.nul = i;
      stops &= stops - 1;
    }
  }
  return found;
}

// Finds the next piece in the raw bytes block[begin, end), from their
// marks in the index.
// Returns the count of raw bytes the piece takes up, or 0 when more bytes
// are needed to tell. A CR dropped before its LF is overwritten in place.
std::size_t splitPiece(TextInput* input, Piece* piece) {
  char* const data = input->block + input->begin;
  const std::size_t available = input->end - input->begin;
  const Stops stops = stopsFrom(input, input->begin, lookahead(available));
  std::size_t length = 0;
  std::size_t taken = 0;
  bool beforeDigit = false;
  if (stops.lf <= kMaxPieceLength) {
    const std::size_t lf = stops.lf;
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
    beforeDigit = isDigit(data[kMaxPieceLength]);
  } else if (available == kMaxPieceLength &&
             (input->atEnd || (input->failed && data[kMaxPieceLength - 1] != '\r'))) {
    // With no byte to come, a full piece stands as it is; after a read
    // error only when it does not end in a CR that might have been dropped.
    // The byte after it is then unknown: it may be a digit, so a key that
    // runs to the cut may go on, and the piece counts as cut before one.
    length = taken = kMaxPieceLength;
    beforeDigit = input->failed;
  } else if (input->atEnd && available > 0) {
    length = taken = available;
  } else {
    return 0;
  }
  const std::size_t beforeNul = stops.nul < length ? stops.nul : length;
  *piece = Piece{std::string_view(data, length), windowAt(input->slash, input->begin), beforeNul,
                 beforeDigit && beforeNul == length};
  return taken;
}

// The reader's windows, taken by the compiler from every byte a piece can
// start at near the end of a full block: from each, the windows of its
// lookahead and of its first 64 '/' marks, as splitPiece takes them. No
// stop is marked, so every window of a lookahead is read. A window that
// reaches past the index's last word does not compile.
constexpr bool windowsStayInIndex() {
  const TextInput input{};
  for (std::size_t at = kInputFill - kPieceLookahead - kBytesPerMarkWord; at < kInputFill; ++at) {
    const Stops stops = stopsFrom(&input, at, lookahead(kInputFill - at));
    if (stops.lf != kNoStop || stops.nul != kNoStop || windowAt(input.slash, at) != 0) {
      return false;
    }
  }
  return true;
}
static_assert(windowsStayInIndex(), "the reader's windows stay inside the block's index");

}  // namespace

void initTextInput(TextInput* input, ReadFunction read, void* source) {
  input->read = read;
  input->source = source;
  input->index = blockIndexer().index;
  input->begin = 0;
  input->end = 0;
  input->atEnd = false;
  input->failed = false;
  input->waiting = false;
  std::memset(input->slash, 0, sizeof input->slash);
  std::memset(input->stop, 0, sizeof input->stop);
  std::memset(input->block + kInputFill, 0, kPieceSlack);
}

PieceRead readPiece(TextInput* input, Piece* piece) {
  for (;;) {
    const std::size_t taken = splitPiece(input, piece);
    if (taken > 0) {
      input->begin += taken;
      return PieceRead::kPiece;
    }
    if (input->atEnd || input->failed) return PieceRead::kOver;
    refill(input);
    if (input->waiting) return PieceRead::kNeedBytes;
  }
}

}  // namespace kakolink
