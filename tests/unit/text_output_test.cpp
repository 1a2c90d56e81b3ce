#include "driver/text_output.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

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

TEST(TextOutput, EndsEachLineByTheConvention) {
  const struct {
    std::vector<std::string> lines;
    bool crlf;
    std::string stored;
  } rows[] = {
      {{"a", "b"}, true, "a\r\nb\r\n"},
      {{"a", "b"}, false, "a\nb\n"},
      {{"", "x\r"}, true, "\r\nx\r\r\n"},  // CRs in a line are written as they are
      {{}, true, ""},
  };
  for (const auto& row : rows) {
    MemorySink sink{"", 0, 1000};
    auto output = std::make_unique<TextOutput>();
    initTextOutput(output.get(), writeMemory, &sink, row.crlf);
    for (const std::string& line : row.lines) writeLine(output.get(), line.data(), line.size());
    EXPECT_TRUE(flushText(output.get()));
    EXPECT_EQ(sink.data, row.stored) << "first line: " << row.lines.size() << " crlf: " << row.crlf;
  }
}

TEST(TextOutput, LargeOutputArrivesWhole) {
  MemorySink sink{"", 0, 1000};
  auto output = std::make_unique<TextOutput>();
  initTextOutput(output.get(), writeMemory, &sink, true);
  std::string expected;
  for (int i = 0; i < 20000; ++i) {
    const std::string line = "line " + std::to_string(i);
    writeLine(output.get(), line.data(), line.size());
    expected += line + "\r\n";
  }
  // Lines that only just fit a block, or only just do not, and one longer
  // than the whole block still arrive in one piece. Their bytes tell their
  // place, so a part sent twice or left out shows.
  for (const std::size_t length : {kMaxLineRoom, kMaxLineRoom + 1, 2 * kFileBlockSize + 5}) {
    std::string line;
    while (line.size() < length) line += std::to_string(line.size()) + ' ';
    line.resize(length);
    writeLine(output.get(), line.data(), line.size());
    expected += line + "\r\n";
  }
  EXPECT_TRUE(flushText(output.get()));
  EXPECT_EQ(sink.data, expected);
  EXPECT_GT(sink.writes, 1);
}

TEST(TextOutput, FailureSticksAndDropsTheRest) {
  MemorySink sink{"", 0, 0};
  auto output = std::make_unique<TextOutput>();
  initTextOutput(output.get(), writeMemory, &sink, true);
  const std::string big(3 * kFileBlockSize, 'x');
  writeLine(output.get(), big.data(), big.size());
  EXPECT_FALSE(flushText(output.get()));
  EXPECT_EQ(sink.writes, 1);  // nothing more is tried after the first failure
  writeLine(output.get(), "y", 1);
  EXPECT_FALSE(flushText(output.get()));

  initTextOutput(output.get(), nullptr, nullptr, true);  // never opened
  writeLine(output.get(), "y", 1);
  EXPECT_FALSE(flushText(output.get()));
}

// A failed output still hands out room for lines, and drops them: however
// many lines follow, the buffer never grows past its block.
TEST(TextOutput, FailedOutputStaysInsideItsBlock) {
  auto output = std::make_unique<TextOutput>();
  initTextOutput(output.get(), nullptr, nullptr, true);
  for (int i = 0; i < 3000; ++i) {
    char* room = lineSpace(output.get(), 200);
    std::memset(room, 'r', 200);
    endLine(output.get(), 200);
    ASSERT_LE(output->used, sizeof output->block) << "line " << i;
  }
}

// Lines of every length around the largest room, after a first line that
// leaves the buffer a few bytes in: each ends inside the block, and not a
// byte lands behind it.
TEST(TextOutput, LinesNearTheRoomLimitStayInsideTheBlock) {
  struct Guarded {
    TextOutput output;
    char guard[64];
  };
  for (const bool crlf : {false, true}) {
    for (std::size_t first = 0; first < 4; ++first) {
      for (std::size_t length = kMaxLineRoom - 4; length <= kMaxLineRoom + 2; ++length) {
        MemorySink sink{"", 0, 1000};
        auto guarded = std::make_unique<Guarded>();
        std::memset(guarded->guard, 'g', sizeof guarded->guard);
        TextOutput* output = &guarded->output;
        initTextOutput(output, writeMemory, &sink, crlf);
        const std::string a(first, 'a');
        const std::string b(length, 'b');
        writeLine(output, a.data(), a.size());
        writeLine(output, b.data(), b.size());
        ASSERT_LE(output->used, sizeof output->block)
            << "crlf " << crlf << ", first " << first << ", length " << length;
        ASSERT_EQ(std::string(guarded->guard, sizeof guarded->guard), std::string(64, 'g'))
            << "crlf " << crlf << ", first " << first << ", length " << length;
        ASSERT_TRUE(flushText(output));
        std::string stored = a;
        stored += crlf ? "\r\n" : "\n";
        stored += b;
        stored += crlf ? "\r\n" : "\n";
        ASSERT_TRUE(sink.data == stored);
      }
    }
  }
}

}  // namespace
}  // namespace kakolink
