/*
 * Collects bytes in one fixed block and passes them on only when the next reservation does not fit
 * or flushBlocks is called, so a last flush must end the output.
 */
#include "writing/block_writer.h"

#include <cstring>

namespace kakolink {

void initBlockWriter(BlockWriter* output, WriteFunction write, void* sink) {
  output->write = write;
  output->sink = sink;
  output->failed = write == nullptr;
  output->used = 0;
}

char* reserveBytes(BlockWriter* output, std::size_t room) {
  // Room equal to what is left still fits without a flush.
  if (room > sizeof output->block - output->used) flushBlocks(output);
  return output->block + output->used;
}

void writeBytes(BlockWriter* output, const char* data, std::size_t length) {
  while (length > 0) {
    const std::size_t chunk = length < sizeof output->block ? length : sizeof output->block;
    std::memcpy(reserveBytes(output, chunk), data, chunk);
    commitBytes(output, chunk);
    data += chunk;
    length -= chunk;
  }
}

bool flushBlocks(BlockWriter* output) {
  if (!output->failed && output->used > 0 &&
      !output->write(output->sink, output->block, output->used)) {
    output->failed = true;
  }
  // Emptied after a failure too, so reserveBytes can still give a whole block.
  output->used = 0;
  return !output->failed;
}

}  // namespace kakolink
