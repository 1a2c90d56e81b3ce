#include "conversion/thread_link.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "conversion/decimal.h"
#include "padded.h"

namespace kakolink {
namespace {

TEST(ExtractServerName, Table) {
  const std::pair<std::string, std::string> rows[] = {
      {"srv.bbs.example", "srv"},
      {".srv.bbs.example", "srv"},
      {"..srv..x", "srv"},
      {"srv", "srv"},
      {"...", ""},
      {std::string(31, 'h'), std::string(31, 'h')},  // the longest host, all label
      {std::string(30, '.') + "h", "h"},
  };
  for (const auto& [host, server] : rows) {
    EXPECT_EQ(str(extractServerName(span(padded(host)))), server) << "host: " << host;
  }
}

TEST(ParseThreadKey, Table) {
  struct Row {
    std::string text;
    std::string digits;  // the canonical text
    bool negative;
    bool runsToEnd;
  };
  const Row rows[] = {
      {"1234567890/", "1234567890", false, false},
      {"1234567890", "1234567890", false, true},
      {"1234567890\n", "1234567890", false, false},
      {"\n", "", false, false},
      {"abc", "", false, false},
      {"12ab34", "12", false, false},
      {" \t\v\f\r\n987654321", "987654321", false, true},
      {"\0161234567890", "", false, false},  // 0x0E (octal 016), just past CR, is no white space
      {"+1234567890", "1234567890", false, true},
      {"-1234567890", "1234567890", true, true},
      {"-", "", true, false},
      {"+-1", "", false, false},
      {"00001234567890", "1234567890", false, true},
      {" -000", "", true, true},  // zeros are digits of the run
      // Eleven significant digits at most: a longer run is out of range.
      {"99999999999999999999999", "99999999999", false, false},
  };
  for (const Row& row : rows) {
    const Padded bytes = padded(row.text);
    const ThreadKey key = parseThreadKey(span(bytes));
    EXPECT_EQ(str(key.digits), row.digits) << "text: " << row.text;
    EXPECT_EQ(key.negative, row.negative) << "text: " << row.text;
    EXPECT_EQ(key.runsToEnd, row.runsToEnd) << "text: " << row.text;
  }
}

TEST(ThreadKeyValue, Table) {
  struct Row {
    std::string text;
    bool ok;
    std::int32_t value;
  };
  const Row rows[] = {
      {"0", true, 0},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, INT32_MIN},
      {"+0001100000000", true, 1100000000},
      // Above the 32-bit range: refused rather than wrapped into another key.
      {"2147483648", false, 0},
      {"4294967297", false, 0},  // 2^32 + 1 would wrap to 1
      {"-2147483649", false, 0},
      {"99999999999999999999999", false, 0},
  };
  for (const Row& row : rows) {
    std::int32_t value = -7;
    EXPECT_EQ(threadKeyValue(parseThreadKey(span(padded(row.text))), &value), row.ok)
        << "text: " << row.text;
    if (row.ok) {
      EXPECT_EQ(value, row.value) << "text: " << row.text;
    }
  }
}

// The key read one digit at a time, the sum capped so it cannot wrap.
bool readKeyOneByOne(const std::string& text, std::int32_t* key) {
  std::size_t i = 0;
  while (i < text.size() && text[i] != '\0' && std::strchr(" \t\n\v\f\r", text[i]) != nullptr) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::int64_t magnitude = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    magnitude = std::min<std::int64_t>(magnitude * 10 + (text[i] - '0'), std::int64_t{1} << 40);
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (value > INT32_MAX || value < INT32_MIN) return false;
  *key = static_cast<std::int32_t>(value);
  return true;
}

// Digit runs of every length up to twenty, with leading zeros, cut off by
// bytes just outside the digits ('/', ':', 0xFA-0xFF that carry when added
// to), so that the digit words are read whole, in part and not at all.
TEST(ParseThreadKey, AgreesWithOneDigitAtATime) {
  RecordProperty("code", decimalCode());
  std::printf("digit counter under test: %s\n", decimalCode());
  std::mt19937 random(7);
  const char stops[] = {'/', ':', '\n', '\x00', '\xfa', '\xff', ' ', 'a'};
  for (int round = 0; round < 200000; ++round) {
    std::string text;
    if (random() % 4 == 0) text += " \t"[random() % 2];
    if (random() % 4 == 0) text += "+-"[random() % 2];
    text += std::string(random() % 3 == 0 ? random() % 12 : 0, '0');
    const std::size_t digits = random() % 21;
    text += static_cast<char>('1' + random() % 9);
    for (std::size_t i = 1; i < digits; ++i) text += static_cast<char>('0' + random() % 10);
    if (random() % 2 == 0) text += stops[random() % sizeof stops];
    if (random() % 2 == 0) text += "123456789";
    std::int32_t expected = -7;
    std::int32_t key = -7;
    const bool ok = readKeyOneByOne(text, &expected);
    ASSERT_EQ(threadKeyValue(parseThreadKey(span(padded(text))), &key), ok) << "text: " << text;
    if (ok) {
      ASSERT_EQ(key, expected) << "text: " << text;
    }
  }
}

// The digits counted against one byte at a time, for every limit, at every
// length and with every kind of byte after them.
TEST(CountDigits, AgreesWithOneByteAtATime) {
  std::mt19937 random(11);
  for (int round = 0; round < 20000; ++round) {
    char bytes[kDigitWindow];
    const std::size_t run = random() % (kDigitWindow + 1);
    for (std::size_t i = 0; i < kDigitWindow; ++i) {
      bytes[i] = i < run ? static_cast<char>('0' + random() % 10) : static_cast<char>(random());
    }
    std::size_t digits = 0;
    while (digits < kDigitWindow && bytes[digits] >= '0' && bytes[digits] <= '9') ++digits;
    const std::size_t limit = random() % (kDigitWindow + 1);
    ASSERT_EQ(countDigits(bytes, limit), std::min(digits, limit)) << "round " << round;
  }
}

TEST(ParseThreadLink, Table) {
  struct Row {
    std::string line;
    bool ok;
    std::string host, board, server, key;
    bool keyReachesEnd;
  };
  const std::string h31(31, 'h');
  const std::string b15(15, 'b');
  const std::string x60(60, 'x');
  const Row rows[] = {
      {"https://srv.bbs.example/test/read.cgi/brd/1234567890/\n", true, "srv.bbs.example", "brd",
       "srv", "1234567890", false},
      {"https://srv.bbs.example/test/read.cgi/brd/1234567890", true, "srv.bbs.example", "brd",
       "srv", "1234567890", true},
      {"ttps:////srv.bbs.example//test/read.cgi///brd//1234567890/50-60\n", true, "srv.bbs.example",
       "brd", "srv", "1234567890", false},
      {"http://.srv.x.example/a/b/brd/987654321/\n", true, ".srv.x.example", "brd", "srv",
       "987654321", false},
      // The key field is the LF alone.
      {"http://srv.bbs.example/a/b/brd/\n", true, "srv.bbs.example", "brd", "srv", "", false},
      {"http://" + h31 + "/a/b/" + b15 + "/1234567890", true, h31, b15, h31, "1234567890", true},
      // Fields past the first window of mask bits.
      {x60 + "/" + h31 + "/a/b/" + b15 + "/0987654321", true, h31, b15, h31, "987654321", true},
      {"http://srv.bbs.example/a/b/brd\n", false, "", "", "", "", false},
      {"\n", false, "", "", "", "", false},
      {"http://" + h31 + "h/a/b/brd/1234567890", false, "", "", "", "", false},
      {"http://srv/a/b/" + b15 + "b/1234567890", false, "", "", "", "", false},
      {"http://.../a/b/brd/1234567890", false, "", "", "", "", false},
  };
  for (const Row& row : rows) {
    const Padded bytes = padded(row.line);
    const Piece piece = makePiece(span(bytes), false);
    ThreadLink link;
    ASSERT_EQ(parseThreadLink(piece, piece.text, &link), row.ok) << "line: " << row.line;
    if (!row.ok) continue;
    EXPECT_EQ(str(link.host), row.host) << "line: " << row.line;
    EXPECT_EQ(str(link.board), row.board) << "line: " << row.line;
    EXPECT_EQ(str(link.serverName), row.server) << "line: " << row.line;
    EXPECT_EQ(str(link.threadKey.digits), row.key) << "line: " << row.line;
    EXPECT_EQ(link.keyReachesEnd, row.keyReachesEnd) << "line: " << row.line;
  }
}

}  // namespace
}  // namespace kakolink
