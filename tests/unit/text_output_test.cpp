#include "driver/text_output.h"

#include <gtest/gtest.h>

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

TEST(TextOutput, TranslatesLineBreaks) {
  const struct {
    std::string text;
    bool crlf;
    std::string stored;
  } rows[] = {
      {"a\nb\n", true, "a\r\nb\r\n"},
      {"a\nb\n", false, "a\nb\n"},
      {"\r\n\n", true, "\r\r\n\r\n"},  // CRs are written as they are
      {"no break", true, "no break"},
  };
  for (const auto& row : rows) {
    MemorySink sink{"", 0, 1000};
    auto output = std::make_unique<TextOutput>();
    initTextOutput(output.get(), writeMemory, &sink, row.crlf);
    writeText(output.get(), row.text.data(), row.text.size());
    EXPECT_TRUE(flushText(output.get()));
    EXPECT_EQ(sink.data, row.stored) << "text: " << row.text << " crlf: " << row.crlf;
  }
}

TEST(TextOutput, LargeOutputArrivesWhole) {
  MemorySink sink{"", 0, 1000};
  auto output = std::make_unique<TextOutput>();
  initTextOutput(output.get(), writeMemory, &sink, true);
  std::string expected;
  for (int i = 0; i < 20000; ++i) {
    const std::string line = "line " + std::to_string(i) + "\n";
    writeText(output.get(), line.data(), line.size());
    expected += line.substr(0, line.size() - 1) + "\r\n";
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
  writeText(output.get(), big.data(), big.size());
  EXPECT_FALSE(flushText(output.get()));
  EXPECT_EQ(sink.writes, 1);  // nothing more is tried after the first failure
  writeText(output.get(), "y\n", 2);
  EXPECT_FALSE(flushText(output.get()));

  initTextOutput(output.get(), nullptr, nullptr, true);  // never opened
  writeText(output.get(), "y\n", 2);
  EXPECT_FALSE(flushText(output.get()));
}

}  // namespace
}  // namespace kakolink
