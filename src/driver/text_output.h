// Buffered writing of text lines, each ended by the convention's line break:
// CR LF in text files, and on the Windows console. Errors are remembered,
// not returned at each write: once a write fails, later output is dropped
// and the failure shows when flushing.
#pragma once

#include <cstddef>
#include <cstring>

#include "common/limits.h"

namespace kakolink {

// Where bytes go: writes all `length` bytes, false on any error.
using WriteFunction = bool (*)(void* sink, const char* data, std::size_t length);

struct TextOutput {
  WriteFunction write;
  void* sink;
  // The line break, set once so that ending a line stores and counts it
  // without a test: CR LF, or LF and a byte that is never kept.
  char lineBreak[2];
  std::size_t breakLength;  // 2 for CR LF, 1 for LF
  bool failed;              // never opened, or a write failed
  std::size_t used;
  char block[kFileBlockSize];
};

// Starts an output that writes through `write`. With a null `write` the
// output counts as failed from the start and drops everything.
void initTextOutput(TextOutput* output, WriteFunction write, void* sink, bool crlf);

// Longest line that lineSpace can give room for: a block less the longest
// line break.
inline constexpr std::size_t kMaxLineRoom = kFileBlockSize - 2;

// Where the text of the next line goes: `room` bytes (at most
// kMaxLineRoom) at the end of the buffer, made free by writing the block
// out first when needed. The caller writes the line there, then calls
// endLine. After a failure the space is still given, and then dropped.
char* lineSpace(TextOutput* output, std::size_t room);

// Ends the line written at lineSpace after its first `length` bytes, which
// hold no LF, with the line break.
inline void endLine(TextOutput* output, std::size_t length) {
  // Both bytes of the break are stored: lineSpace left room for them.
  // After a failure the lines pile up all the same, and the next lineSpace
  // or flushText drops them.
  std::memcpy(output->block + output->used + length, output->lineBreak, 2);
  output->used += length + output->breakLength;
}

// Appends bytes as they are, with no line break: text whose breaks are its
// own, such as UTF-16 for a console.
void writeBytes(TextOutput* output, const char* data, std::size_t length);

// Appends one line: `length` bytes that hold no LF, then the line break.
void writeLine(TextOutput* output, const char* data, std::size_t length);

// Writes out what is buffered. Returns false when any write has failed.
bool flushText(TextOutput* output);

}  // namespace kakolink
