#include "conversion/thread_link.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "common/limits.h"
#include "pieces.h"

namespace kakolink {
namespace {

// Fields 2, 5 and the start of 6 of a text, as "host|board|key start";
// "none" when there are fewer than six fields.
std::string describe(const std::string& text, bool found, const AddressFields& f) {
  if (!found) return "none";
  return text.substr(f.hostStart, f.hostEnd - f.hostStart) + "|" +
         text.substr(f.boardStart, f.boardEnd - f.boardStart) + "|" + std::to_string(f.keyStart);
}

std::string findFields(const std::string& text) {
  const Padded bytes = padded(text);
  AddressFields fields;
  const bool found = findAddressFields(span(bytes), slashesOf(text), &fields);
  return describe(text, found, fields);
}

// The rule spelled out one byte at a time.
std::string findOneByOne(const std::string& text) {
  std::vector<std::pair<std::size_t, std::size_t>> fields;  // start, end
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '/') continue;
    if (i == 0 || text[i - 1] == '/') fields.emplace_back(i, i);
    fields.back().second = i + 1;
  }
  if (fields.size() < 6) return "none";
  const AddressFields f{fields[1].first, fields[1].second, fields[4].first, fields[4].second,
                        fields[5].first};
  return describe(text, true, f);
}

TEST(AddressFields, Table) {
  const std::pair<std::string, std::string> rows[] = {
      {"", "none"},
      {"///", "none"},
      {"a/b/c/d/e", "none"},
      {"a/b/c/d/e/f", "b|e|10"},
      {"//a//b///c/d/e/f//", "b|e|15"},
      {"http://h/t/r/b/1\n", "h|b|15"},
      // LF, CR, NUL and spaces are ordinary field characters.
      {std::string("s/ h\r/t/r/b\0/ 1", 15), std::string(" h\r|b\0|13", 9)},
      // Fields past the first 64 bytes, whose slashes are not marked: the
      // key, the board, a key whose field starts on byte 64, and a board
      // that ends there.
      {std::string(60, 'x') + "/h/t/r/b/1", "h|b|69"},
      {"s/h/t/" + std::string(55, 'r') + "/" + std::string(10, 'b') + "/1", "h|bbbbbbbbbb|73"},
      {"s/h/t/r/" + std::string(55, 'b') + "/1", "h|" + std::string(55, 'b') + "|64"},
      {"s/h/t/r/" + std::string(56, 'b') + "/1", "h|" + std::string(56, 'b') + "|65"},
      {std::string(70, 'x') + "/h/t/r/b", "none"},
  };
  for (const auto& [text, fields] : rows) {
    EXPECT_EQ(findFields(text), fields) << "text: " << text;
  }
}

// Texts of every length up to a whole piece, with separators placed at
// random and in runs, so that fields start, end and cross byte 64, where
// the marks end.
TEST(AddressFields, AgreeWithOneByteAtATime) {
  std::mt19937 random(20261214);
  const char alphabet[] = {'/', '/', '/', 'a', 'b', '.', '\0', '\n'};
  for (std::size_t length = 0; length <= kMaxPieceLength; ++length) {
    for (int round = 0; round < 400; ++round) {
      std::string text(length, 'x');
      const unsigned density = random() % 4;
      for (char& c : text) {
        if (random() % 4 < density) c = alphabet[random() % sizeof alphabet];
      }
      ASSERT_EQ(findFields(text), findOneByOne(text)) << "length " << length << " text: " << text;
    }
  }
}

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

// The value of a key read by parseThreadKey; false outside the signed
// 32-bit range in either direction.
bool valueOf(const ThreadKey& key, std::int32_t* value) {
  std::int64_t magnitude = 0;
  for (const char digit : key.digits) {
    magnitude = magnitude * 10 + (digit - '0');
  }
  if (magnitude > (key.negative ? std::int64_t{2147483648} : std::int64_t{2147483647})) {
    return false;
  }
  *value = static_cast<std::int32_t>(key.negative ? -magnitude : magnitude);
  return true;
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
    ASSERT_EQ(valueOf(parseThreadKey(span(padded(text))), &key), ok) << "text: " << text;
    if (ok) {
      ASSERT_EQ(key, expected) << "text: " << text;
    }
  }
}

TEST(ParseThreadLink, Table) {
  struct Row {
    std::string line;
    bool ok;
    std::string host, board, server, key;
    bool keyRunsToEnd;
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
      // Fields past the first 64 bytes, whose slashes are not marked.
      {x60 + "/" + h31 + "/a/b/" + b15 + "/0987654321", true, h31, b15, h31, "987654321", true},
      {"http://srv.bbs.example/a/b/brd\n", false, "", "", "", "", false},
      {"\n", false, "", "", "", "", false},
      {"http://" + h31 + "h/a/b/brd/1234567890", false, "", "", "", "", false},
      {"http://srv/a/b/" + b15 + "b/1234567890", false, "", "", "", "", false},
      {"http://.../a/b/brd/1234567890", false, "", "", "", "", false},
  };
  for (const Row& row : rows) {
    const Padded bytes = padded(row.line);
    ThreadLink link;
    OddReason reason;
    ASSERT_EQ(parseThreadLink(span(bytes), slashesOf(row.line), &link, &reason), row.ok)
        << "line: " << row.line;
    if (!row.ok) continue;
    EXPECT_EQ(str(link.host), row.host) << "line: " << row.line;
    EXPECT_EQ(str(link.board), row.board) << "line: " << row.line;
    EXPECT_EQ(str(link.serverName), row.server) << "line: " << row.line;
    EXPECT_EQ(str(link.threadKey.digits), row.key) << "line: " << row.line;
    EXPECT_EQ(link.threadKey.runsToEnd, row.keyRunsToEnd) << "line: " << row.line;
  }
}

}  // namespace
}  // namespace kakolink
