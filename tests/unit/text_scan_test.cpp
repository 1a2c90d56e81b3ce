// The dot and digit scans, the vector form this build has and the portable
// one, against one byte at a time.
#include "conversion/text_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

namespace kakolink {
namespace {

using DotScan = std::uint32_t (*)(const char*, std::size_t);
using DigitScan = std::size_t (*)(const char*, std::size_t);

const struct {
  const char* name;
  DotScan dots;
  DigitScan digits;
} kForms[] = {{"built", dotsIn, countDigits}, {"portable", dotsInPortable, countDigitsPortable}};

// The form this build's configuration asks for is the one that runs.
TEST(TextScan, FormOfTheConfiguration) {
  EXPECT_STREQ(testing::textScanForm(), KAKOLINK_EXPECT_VECTOR_FORM);
}

// Every byte value at every place, among bytes near '.' in value.
TEST(TextScan, DotsAgreeWithOneByteAtATime) {
  for (const auto& form : kForms) {
    std::mt19937 random(7);
    const char often[] = {'.', '/', 'a', '\0', '\xae'};  // 0xAE: '.' with the high bit
    for (unsigned round = 0; round < 2000; ++round) {
      char bytes[kDotBytes];
      for (char& c : bytes) {
        c = round < 1000 ? often[random() % sizeof often] : static_cast<char>(random());
      }
      bytes[round % kDotBytes] = static_cast<char>(round % 256);
      const std::size_t length = round % (kDotBytes + 1);
      const std::uint32_t dots = form.dots(bytes, length);
      for (unsigned i = 0; i < length; ++i) {
        ASSERT_EQ((dots >> i & 1) != 0, bytes[i] == '.')
            << form.name << ", round " << round << " byte " << i << " of " << length;
      }
    }
  }
}

// Digit runs of every length, then any byte, for every limit.
TEST(TextScan, DigitsAgreeWithOneByteAtATime) {
  for (const auto& form : kForms) {
    std::mt19937 random(11);
    for (int round = 0; round < 20000; ++round) {
      char bytes[kDigitBytes];
      const std::size_t run = random() % (kDigitBytes + 1);
      for (std::size_t i = 0; i < kDigitBytes; ++i) {
        bytes[i] = i < run ? static_cast<char>('0' + random() % 10) : static_cast<char>(random());
      }
      std::size_t digits = 0;
      while (digits < kDigitBytes && bytes[digits] >= '0' && bytes[digits] <= '9') ++digits;
      const std::size_t limit = random() % (kDigitBytes + 1);
      ASSERT_EQ(form.digits(bytes, limit), std::min(digits, limit))
          << form.name << ", round " << round;
    }
  }
}

}  // namespace
}  // namespace kakolink
