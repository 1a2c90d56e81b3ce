// Checks the stored Shift_JIS bytes against iconv's CP932 encoding of the
// UTF-8 texts in messages.txt, one message per line.
#include "common/messages.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace kakolink {
namespace {

TEST(Messages, MatchIndependentEncoder) {
  std::ifstream file(KAKOLINK_MESSAGES_CP932, std::ios::binary);
  ASSERT_TRUE(file) << KAKOLINK_MESSAGES_CP932;
  std::stringstream contents;
  contents << file.rdbuf();
  const std::string expected = contents.str();
  const std::string stored =
      std::string(kMsgInputOpenFailed.bytes, kMsgInputOpenFailed.length) + "\n" +
      std::string(kMsgOutputOpenFailed.bytes, kMsgOutputOpenFailed.length) + "\n" +
      std::string(kMsgOddThreadKey.bytes, kMsgOddThreadKey.length) + "\n" +
      std::string(kMsgOutputWriteFailed.bytes, kMsgOutputWriteFailed.length) + "\n" +
      std::string(kMsgInputReadFailed.bytes, kMsgInputReadFailed.length) + "\n";
  EXPECT_EQ(stored, expected);
}

}  // namespace
}  // namespace kakolink
