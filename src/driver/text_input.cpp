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
  const long count = input->read(input->source, input->block + pending,
                                 sizeof input->block - pending);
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

// Finds the next piece in the raw bytes data[0, available); `atEnd` says that
// no byte follows them. Returns the count of raw bytes the piece takes up,
// or 0 when more bytes are needed to tell. The piece is data[0,
// *pieceLength); a CR dropped before its LF is overwritten in place.
std::size_t splitPiece(char* data, std::size_t available, bool atEnd,
                       std::size_t* pieceLength) {
  // One byte past the longest piece shows whether its last CR is dropped.
  const std::size_t window =
      available < kMaxPieceLength + 1 ? available : kMaxPieceLength + 1;
  const void* found = std::memchr(data, '\n', window);
  if (found != nullptr) {
    const auto lf = static_cast<std::size_t>(static_cast<const char*>(found) - data);
    const std::size_t kept = lf > 0 && data[lf - 1] == '\r' ? lf - 1 : lf;
    if (kept < kMaxPieceLength) {
      data[kept] = '\n';
      *pieceLength = kept + 1;
      return lf + 1;
    }
    // The line is longer than a piece; its first 127 bytes hold no CR
    // that is dropped.
    *pieceLength = kMaxPieceLength;
    return kMaxPieceLength;
  }
  // No LF: a full piece is known once its last character is known to stay,
  // which only a CR at its end leaves open.
  if (available > kMaxPieceLength ||
      (available == kMaxPieceLength &&
       (atEnd || data[kMaxPieceLength - 1] != '\r'))) {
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

bool readPiece(TextInput* input, char** piece, std::size_t* length) {
  for (;;) {
    char* data = input->block + input->begin;
    const std::size_t taken =
        splitPiece(data, input->end - input->begin, input->atEnd, length);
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
