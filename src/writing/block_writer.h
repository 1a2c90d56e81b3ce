// Buffered writing of bytes to a file or the console. The bytes are written
// as they are: a record and a message carry their own line breaks. Errors
// are remembered, not returned at each write: once a write fails, later
// output is dropped and the failure shows when flushing.
#pragma once

#include <cstddef>

#include "common/limits.h"

namespace kakolink {

// Where bytes go: writes all `length` bytes, false on any error.
using WriteFunction = bool (*)(void* sink, const char* data, std::size_t length);

struct BlockWriter {
  WriteFunction write;
  void* sink;
  bool failed;  // never opened, or a write failed
  std::size_t used;
  char block[kFileBlockSize];
};

// Starts an output that writes through `write`. With a null `write` the
// output counts as failed from the start and drops everything.
void initBlockWriter(BlockWriter* output, WriteFunction write, void* sink);

// Where the next bytes go: `room` bytes (at most kFileBlockSize) at the end
// of the buffer, made free by writing the block out first when needed. The
// caller writes up to `room` bytes there, then commits them. After a
// failure the room is still given, and what is committed is dropped.
char* reserveBytes(BlockWriter* output, std::size_t room);

// Adds the first `length` bytes of the room reserveBytes gave to the output.
inline void commitBytes(BlockWriter* output, std::size_t length) { output->used += length; }

// Appends `length` bytes, in block-sized parts where they are more.
void writeBytes(BlockWriter* output, const char* data, std::size_t length);

// Writes out what is buffered. Returns false when any write has failed.
bool flushBlocks(BlockWriter* output);

}  // namespace kakolink
