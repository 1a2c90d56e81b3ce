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
using WriteFunction = bool (*)(void* sink, const char* data,
                               std::size_t length);

struct TextOutput {
  WriteFunction write;
  void* sink;
  bool crlf;    // lines end in CR LF rather than LF
  bool failed;  // never opened, or a write failed
  std::size_t used;
  char block[kFileBlockSize];
};

// Starts an output that writes through `write`. With a null `write` the
// output counts as failed from the start and drops everything.
void initTextOutput(TextOutput* output, WriteFunction write, void* sink,
                    bool crlf);

// Appends `length` raw bytes, writing the block out whenever it fills.
void putSlow(TextOutput* output, const char* data, std::size_t length);

// Appends one line: `length` bytes that hold no LF, then the line break.
// Inline, since it runs once per record: one copy when the line fits.
inline void writeLine(TextOutput* output, const char* data, std::size_t length) {
  const std::size_t lineBreakLength = output->crlf ? 2 : 1;
  if (output->failed) return;
  // `used` never exceeds the block, so the room left cannot wrap around.
  const std::size_t room = sizeof output->block - output->used;
  if (length >= sizeof output->block || length + lineBreakLength > room) {
    putSlow(output, data, length);
    putSlow(output, output->crlf ? "\r\n" : "\n", lineBreakLength);
    return;
  }
  char* end = output->block + output->used;
  std::memcpy(end, data, length);
  end += length;
  if (output->crlf) *end++ = '\r';
  *end++ = '\n';
  output->used = static_cast<std::size_t>(end - output->block);
}

// Writes out what is buffered. Returns false when any write has failed.
bool flushText(TextOutput* output);

}  // namespace kakolink
