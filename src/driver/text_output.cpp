/*
 * Collects output in one block and passes it to the sink's write function when space runs out or a
 * flush is asked for. The first failed write sets a lasting flag; from then on text is dropped and
 * the sink is not called again.
 */
#include "driver/text_output.h"

#include <cstring>

namespace kakolink {

void writeBytes(TextOutput* output, const char* data, std::size_t length) {
  while (length > 0 && !output->failed) {
    // A block filled exactly stays unwritten until more bytes come or someone flushes, so the last
    // block needs a final flushText.
    if (output->used == sizeof output->block && !flushText(output)) return;
    const std::size_t room = sizeof output->block - output->used;
    const std::size_t chunk = length < room ? length : room;
    std::memcpy(output->block + output->used, data, chunk);
    output->used += chunk;
    data += chunk;
    length -= chunk;
  }
}

char* lineSpace(TextOutput* output, std::size_t room) {
  // The line break needs two more bytes at most.
  if (room + 2 > sizeof output->block - output->used) flushText(output);
  return output->block + output->used;
}

void writeLine(TextOutput* output, const char* data, std::size_t length) {
  if (length > kMaxLineRoom) {
    // The text goes out in block-sized parts; the break follows as an
    // empty line's.
    writeBytes(output, data, length);
    // The parts may have left the block full, so room for the break is secured first.
    lineSpace(output, 0);
    endLine(output, 0);
    return;
  }
  std::memcpy(lineSpace(output, length), data, length);
  endLine(output, length);
}

void initTextOutput(TextOutput* output, WriteFunction write, void* sink, bool crlf) {
  output->write = write;
  output->sink = sink;
  output->lineBreak[0] = crlf ? '\r' : '\n';
  output->lineBreak[1] = '\n';
  output->breakLength = crlf ? 2 : 1;
  // Without a write function the output starts out failed, so flushText never calls the null
  // pointer.
  output->failed = write == nullptr;
  output->used = 0;
}

bool flushText(TextOutput* output) {
  if (!output->failed && output->used > 0 &&
      !output->write(output->sink, output->block, output->used)) {
    output->failed = true;
  }
  // Emptied after a failure too: lineSpace ignores the result and still needs the room.
  output->used = 0;
  return !output->failed;
}

}  // namespace kakolink
