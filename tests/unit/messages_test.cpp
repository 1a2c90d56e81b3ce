// Checks the stored texts of the messages against iconv's encodings of the
// UTF-8 texts in tests/messages.txt, one message per line: Shift_JIS (CP932) and
// UTF-16, and the UTF-8 against the file itself.
#include "common/messages.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace kakolink {
namespace {

const ConsoleMessage* const kAll[] = {&kMsgInputOpenFailed, &kMsgOutputOpenFailed,
                                      &kMsgOddThreadKey, &kMsgOutputWriteFailed,
                                      &kMsgInputReadFailed};

std::string contents(const char* path) {
  std::ifstream file(path, std::ios::binary);
  EXPECT_TRUE(file) << path;
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

template <typename Char>
std::string bytes(EncodedText<Char> text) {
  return std::string(reinterpret_cast<const char*>(text.data), text.length * sizeof(Char));
}

TEST(Messages, MatchIndependentEncoder) {
  std::string shiftJis;
  std::string utf8;
  std::string utf16;
  const std::u16string lf = u"\n";
  for (const ConsoleMessage* message : kAll) {
    shiftJis += bytes(message->shiftJis) + "\n";
    utf8 += bytes(message->utf8) + "\n";
    utf16 += bytes(message->utf16) + std::string(reinterpret_cast<const char*>(lf.data()), 2);
  }
  EXPECT_EQ(shiftJis, contents(KAKOLINK_MESSAGES_CP932));
  EXPECT_EQ(utf8, contents(KAKOLINK_MESSAGES_UTF8));
  EXPECT_EQ(utf16, contents(KAKOLINK_MESSAGES_UTF16));
}

}  // namespace
}  // namespace kakolink
