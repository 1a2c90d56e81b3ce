#include "driver/text_input.h"

#include <cstring>

namespace kakolink {
namespace {

constexpr char kEndOfText = '\x1a';

// Moves the unfinished bytes to the front and reads more after them. The
// input ends at its first 0x1A byte as if the file ended there.
void refill(TextInput* input) {
  const std::size_t pending = input->end - input->begin;
  std::memmove(input->block, input->block + input->begin, pending);
  input->begin = 0;
  input->end = pending;
  const long count =
      input->read(input->source, input->block + pending, sizeof input->block - pending);
  if (count < 0) {
    input->failed = true;
    return;
  }
  if (count == 0) {
    input->atEnd = true;
    return;
  }
  char* fresh = input->block + pending;
  const void* stop = std::memchr(fresh, kEndOfText, static_cast<std::size_t>(count));
  if (stop != nullptr) {
    input->end = static_cast<std::size_t>(static_cast<const char*>(stop) - input->block);
    input->atEnd = true;
    return;
  }
  input->end += static_cast<std::size_t>(count);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Finds the next piece in the raw bytes data[0, available); `atEnd` says that
// no byte follows them, `failed` that none will come because reading
// failed. Returns the count of raw bytes the piece takes up, or 0 when more
// bytes are needed to tell. The piece is data[0, *pieceLength); a CR dropped
// before its LF is overwritten in place. *cutBeforeDigit tells whether the
// piece was cut at its full length with a digit as the input's next
// character, so that a key at its end may go on in the next piece.
std::size_t splitPiece(char* data, std::size_t available, bool atEnd, bool failed,
                       std::size_t* pieceLength, bool* cutBeforeDigit) {
  *cutBeforeDigit = false;
  // One byte past the longest piece shows whether its last CR is dropped,
  // and what comes after a full piece.
  const std::size_t window = available < kMaxPieceLength + 1 ? available : kMaxPieceLength + 1;
  const void* found = std::memchr(data, '\n', window);
  if (found != nullptr) {
    const auto lf = static_cast<std::size_t>(static_cast<const char*>(found) - data);
    const std::size_t kept = lf > 0 && data[lf - 1] == '\r' ? lf - 1 : lf;
    if (kept < kMaxPieceLength) {
      data[kept] = '\n';
      *pieceLength = kept + 1;
      return lf + 1;
    }
    // The line is exactly one piece long; its LF makes a piece of its own.
    *pieceLength = kMaxPieceLength;
    return kMaxPieceLength;
  }
  // No LF: a full piece is known once the byte after it is known, which
  // tells whether its last CR is dropped and whether a digit follows.
  if (available > kMaxPieceLength) {
    *pieceLength = kMaxPieceLength;
    *cutBeforeDigit = isDigit(data[kMaxPieceLength]);
    return kMaxPieceLength;
  }
  // With no byte to come, a full piece stands as it is; after a read error
  // only when it does not end in a CR that might have been dropped.
  if (available == kMaxPieceLength && (atEnd || (failed && data[kMaxPieceLength - 1] != '\r'))) {
    *pieceLength = kMaxPieceLength;
    return kMaxPieceLength;
  }
  if (atEnd && available > 0) {
    *pieceLength = available;
    return available;
  }
  return 0;
}

}  // namespace

void initTextInput(TextInput* input, ReadFunction read, void* source) {
  input->read = read;
  input->source = source;
  input->begin = 0;
  input->end = 0;
  input->atEnd = false;
  input->failed = false;
}

bool readPiece(TextInput* input, char** piece, std::size_t* length, bool* cutBeforeDigit) {
  for (;;) {
    char* data = input->block + input->begin;
    const std::size_t taken = splitPiece(data, input->end - input->begin, input->atEnd,
                                         input->failed, length, cutBeforeDigit);
    if (taken > 0) {
      input->begin += taken;
      *piece = data;
      return true;
    }
    if (input->atEnd || input->failed) return false;
    refill(input);
  }
}

}  // namespace kakolink
