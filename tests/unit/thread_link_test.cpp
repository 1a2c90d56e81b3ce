#include "conversion/thread_link.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "conversion/decimal.h"

namespace kakolink {
namespace {

TextSpan span(const std::string& text) { return TextSpan{text.data(), text.size()}; }

std::string str(TextSpan text) { return std::string(text.data, text.length); }

TEST(ExtractServerName, Table) {
  const std::pair<std::string, std::string> rows[] = {
      {"srv.bbs.example", "srv"},
      {".srv.bbs.example", "srv"},
      {"..srv..x", "srv"},
      {"srv", "srv"},
      {"...", ""},
  };
  for (const auto& [host, server] : rows) {
    EXPECT_EQ(str(extractServerName(span(host))), server) << "host: " << host;
  }
}

TEST(ParseThreadKey, Table) {
  struct Row {
    std::string text;
    bool ok;
    std::int32_t key;
    bool digitsToEnd;
  };
  const Row rows[] = {
      {"1234567890/", true, 1234567890, false},
      {"1234567890", true, 1234567890, true},
      {" -000", true, 0, true},  // zeros are digits of the run
      {"+", true, 0, false},
      {"1234567890\n", true, 1234567890, false},
      {"\n", true, 0, false},
      {"abc", true, 0, false},
      {"12ab34", true, 12, false},
      {" \t\v\f\r\n987654321", true, 987654321, true},
      {"+1234567890", true, 1234567890, true},
      {"-1234567890", true, -1234567890, true},
      {"-", true, 0, false},
      {"+-1", true, 0, false},
      {"00001234567890", true, 1234567890, true},
      {"2147483647", true, 2147483647, true},
      {"-2147483648", true, INT32_MIN, true},
      // Above the 32-bit range: refused rather than wrapped into another key.
      {"2147483648", false, 0, false},
      {"4294967297", false, 0, false},  // 2^32 + 1 would wrap to 1
      {"-2147483649", false, 0, false},
      {"99999999999999999999999", false, 0, false},
  };
  for (const Row& row : rows) {
    std::int32_t key = -7;
    bool digitsToEnd = !row.digitsToEnd;
    EXPECT_EQ(parseThreadKey(span(row.text), &key, &digitsToEnd), row.ok) << "text: " << row.text;
    if (row.ok) {
      EXPECT_EQ(key, row.key) << "text: " << row.text;
      EXPECT_EQ(digitsToEnd, row.digitsToEnd) << "text: " << row.text;
    }
  }
}

// The key read one digit at a time, the sum capped so it cannot wrap.
bool readKeyOneByOne(const std::string& text, std::int32_t* key) {
  std::size_t i = 0;
  while (i < text.size() && std::strchr(" \t\n\v\f\r", text[i]) != nullptr && text[i] != '\0') ++i;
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
// to), so that eight-digit words are read whole, in part and not at all.
TEST(ParseThreadKey, AgreesWithOneDigitAtATime) {
  // Says which digit code this build holds, and so is checked here.
  RecordProperty("code", decimalCode());
  std::printf("digit reader under test: %s\n", decimalCode());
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
    ASSERT_EQ(parseThreadKey(span(text), &key), ok) << "text: " << text;
    if (ok) {
      ASSERT_EQ(key, expected) << "text: " << text;
    }
  }
}

TEST(ParseThreadLink, Table) {
  struct Row {
    std::string line;
    bool ok;
    std::string host, board, server;
    std::int32_t key;
  };
  const std::string h31(31, 'h');
  const std::string b15(15, 'b');
  const Row rows[] = {
      {"https://srv.bbs.example/test/read.cgi/brd/1234567890/\n", true, "srv.bbs.example", "brd",
       "srv", 1234567890},
      {"https://srv.bbs.example/test/read.cgi/brd/1234567890", true, "srv.bbs.example", "brd",
       "srv", 1234567890},
      {"ttps:////srv.bbs.example//test/read.cgi///brd//1234567890/50-60\n", true, "srv.bbs.example",
       "brd", "srv", 1234567890},
      {"http://.srv.x.example/a/b/brd/987654321/\n", true, ".srv.x.example", "brd", "srv",
       987654321},
      // The key field is the LF alone.
      {"http://srv.bbs.example/a/b/brd/\n", true, "srv.bbs.example", "brd", "srv", 0},
      {"http://" + h31 + "/a/b/" + b15 + "/1234567890", true, h31, b15, h31, 1234567890},
      {"http://srv.bbs.example/a/b/brd\n", false, "", "", "", 0},
      {"\n", false, "", "", "", 0},
      {"http://" + h31 + "h/a/b/brd/1234567890", false, "", "", "", 0},
      {"http://srv/a/b/" + b15 + "b/1234567890", false, "", "", "", 0},
      {"http://.../a/b/brd/1234567890", false, "", "", "", 0},
      {"http://srv/a/b/brd/2147483648", false, "", "", "", 0},
  };
  for (const Row& row : rows) {
    ThreadLink link;
    ASSERT_EQ(parseThreadLink(span(row.line), &link), row.ok) << "line: " << row.line;
    if (!row.ok) continue;
    EXPECT_EQ(std::string(link.host), row.host) << "line: " << row.line;
    EXPECT_EQ(link.hostLength, row.host.size()) << "line: " << row.line;
    EXPECT_EQ(std::string(link.board), row.board) << "line: " << row.line;
    EXPECT_EQ(link.boardLength, row.board.size()) << "line: " << row.line;
    EXPECT_EQ(std::string(link.serverName), row.server) << "line: " << row.line;
    EXPECT_EQ(link.serverNameLength, row.server.size()) << "line: " << row.line;
    EXPECT_EQ(link.threadKey, row.key) << "line: " << row.line;
    EXPECT_EQ(link.keyReachesEnd, row.line.back() >= '0' && row.line.back() <= '9')
        << "line: " << row.line;
  }
}

}  // namespace
}  // namespace kakolink
