#include "driver/text_output.h"

#include <cstring>

namespace kakolink {

void putSlow(TextOutput* output, const char* data, std::size_t length) {
  while (length > 0 && !output->failed) {
    if (output->used == sizeof output->block && !flushText(output)) return;
    const std::size_t room = sizeof output->block - output->used;
    const std::size_t chunk = length < room ? length : room;
    std::memcpy(output->block + output->used, data, chunk);
    output->used += chunk;
    data += chunk;
    length -= chunk;
  }
}

void initTextOutput(TextOutput* output, WriteFunction write, void* sink,
                    bool crlf) {
  output->write = write;
  output->sink = sink;
  output->crlf = crlf;
  output->failed = write == nullptr;
  output->used = 0;
}

bool flushText(TextOutput* output) {
  if (!output->failed && output->used > 0 &&
      !output->write(output->sink, output->block, output->used)) {
    output->failed = true;
  }
  output->used = 0;
  return !output->failed;
}

}  // namespace kakolink
