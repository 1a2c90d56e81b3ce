#include "writing/block_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace kakolink {
namespace {

// Collects what is written, refusing everything once `failAfter` writes
// have been taken.
struct MemorySink {
  std::string data;
  int writes;
  int failAfter;
};

bool writeMemory(void* sink, const char* data, std::size_t length) {
  auto* memory = static_cast<MemorySink*>(sink);
  if (memory->writes++ >= memory->failAfter) return false;
  memory->data.append(data, length);
  return true;
}

// Text whose bytes tell their place, so that a part sent twice or left out
// shows.
std::string numbered(std::size_t length) {
  std::string text;
  while (text.size() < length) text += std::to_string(text.size()) + ' ';
  text.resize(length);
  return text;
}

TEST(BlockWriter, LargeOutputArrivesWhole) {
  MemorySink sink{"", 0, 1000};
  auto output = std::make_unique<BlockWriter>();
  initBlockWriter(output.get(), writeMemory, &sink);
  std::string expected;
  for (int i = 0; i < 20000; ++i) {
    const std::string line = "line " + std::to_string(i) + "\r\n";
    writeBytes(output.get(), line.data(), line.size());
    expected += line;
  }
  // Texts that only just fit a block, or only just do not, and one longer
  // than two blocks.
  for (const std::size_t length : {kFileBlockSize, kFileBlockSize + 1, 2 * kFileBlockSize + 5}) {
    const std::string text = numbered(length);
    writeBytes(output.get(), text.data(), text.size());
    expected += text;
  }
  EXPECT_TRUE(flushBlocks(output.get()));
  EXPECT_EQ(sink.data, expected);
  EXPECT_GT(sink.writes, 1);
}

TEST(BlockWriter, FailureSticksAndDropsTheRest) {
  MemorySink sink{"", 0, 0};
  auto output = std::make_unique<BlockWriter>();
  initBlockWriter(output.get(), writeMemory, &sink);
  const std::string big(3 * kFileBlockSize, 'x');
  writeBytes(output.get(), big.data(), big.size());
  EXPECT_FALSE(flushBlocks(output.get()));
  EXPECT_EQ(sink.writes, 1);  // nothing more is tried after the first failure
  writeBytes(output.get(), "y", 1);
  EXPECT_FALSE(flushBlocks(output.get()));

  initBlockWriter(output.get(), nullptr, nullptr);  // never opened
  writeBytes(output.get(), "y", 1);
  EXPECT_FALSE(flushBlocks(output.get()));
}

// A failed output still hands out room, and drops what is committed:
// however much follows, the buffer never grows past its block.
TEST(BlockWriter, FailedOutputStaysInsideItsBlock) {
  auto output = std::make_unique<BlockWriter>();
  initBlockWriter(output.get(), nullptr, nullptr);
  for (int i = 0; i < 3000; ++i) {
    std::memset(reserveBytes(output.get(), 200), 'r', 200);
    commitBytes(output.get(), 200);
    ASSERT_LE(output->used, sizeof output->block) << "round " << i;
  }
}

// Room of every size around what is left of the block: the block is
// written out exactly when the room would not fit, and not a byte lands
// behind it.
TEST(BlockWriter, RoomNearTheEndOfTheBlock) {
  struct Guarded {
    BlockWriter output;
    char guard[64];
  };
  for (std::size_t first = 0; first < 4; ++first) {
    for (std::size_t room = kFileBlockSize - first - 2; room <= kFileBlockSize; ++room) {
      MemorySink sink{"", 0, 1000};
      auto guarded = std::make_unique<Guarded>();
      std::memset(guarded->guard, 'g', sizeof guarded->guard);
      BlockWriter* output = &guarded->output;
      initBlockWriter(output, writeMemory, &sink);
      const std::string a(first, 'a');
      const std::string b = numbered(room);
      writeBytes(output, a.data(), a.size());
      std::memcpy(reserveBytes(output, room), b.data(), room);
      const std::string label = "first " + std::to_string(first) + ", room " + std::to_string(room);
      // Written out before only when the room is more than is left.
      ASSERT_EQ(sink.writes, first + room > kFileBlockSize ? 1 : 0) << label;
      commitBytes(output, room);
      ASSERT_LE(output->used, sizeof output->block) << label;
      ASSERT_EQ(std::string(guarded->guard, sizeof guarded->guard), std::string(64, 'g')) << label;
      ASSERT_TRUE(flushBlocks(output));
      ASSERT_TRUE(sink.data == a + b) << label;
    }
  }
}

}  // namespace
}  // namespace kakolink
