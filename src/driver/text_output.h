// Buffered writing of text lines, each ended by the convention's line break:
// CR LF in text files, and on the Windows console. Errors are remembered,
// not returned at each write: once a write fails, later output is dropped
// and the failure shows when flushing.
#pragma once

#include <cstddef>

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

// Appends one line: `length` bytes that hold no LF, then the line break.
void writeLine(TextOutput* output, const char* data, std::size_t length);

// Writes out what is buffered. Returns false when any write has failed.
bool flushText(TextOutput* output);

}  // namespace kakolink
