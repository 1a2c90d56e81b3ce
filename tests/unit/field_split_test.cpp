#include "conversion/field_split.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "conversion/byte_scan.h"
#include "padded.h"

namespace kakolink {
namespace {

// Fields 2, 5 and the start of 6 of a text, as "host|board|key start";
// "none" when there are fewer than six fields.
using Found = std::string;

std::string describe(const std::string& text, bool found, const AddressFields& f) {
  if (!found) return "none";
  return text.substr(f.hostStart, f.hostEnd - f.hostStart) + "|" +
         text.substr(f.boardStart, f.boardEnd - f.boardStart) + "|" + std::to_string(f.keyStart);
}

// The fields found from the marks of one scan: from both windows, and from
// the first alone, which may only find what both find, or nothing.
Found findBoth(const std::string& text, Found* firstOnly) {
  const Padded bytes = padded(text);
  const Piece piece = makePiece(span(bytes), false);
  const std::uint64_t* const slash = piece.masks.slash;
  AddressFields fields;
  const bool narrow = findAddressFields(slash[0], text.size(), &fields);
  *firstOnly = describe(text, narrow, fields);
  const bool wide =
      findAddressFields(TwoWindows{slash[1]} << kWindowBytes | slash[0], text.size(), &fields);
  return describe(text, wide, fields);
}

// The rule spelled out one byte at a time.
Found findOneByOne(const std::string& text) {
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
  struct Row {
    std::string text;
    Found fields;
  };
  const Row rows[] = {
      {"", "none"},
      {"///", "none"},
      {"a/b/c/d/e", "none"},
      {"a/b/c/d/e/f", "b|e|10"},
      {"//a//b///c/d/e/f//", "b|e|15"},
      {"http://h/t/r/b/1\n", "h|b|15"},
      // LF, CR, NUL and spaces are ordinary field characters.
      {std::string("s/ h\r/t/r/b\0/ 1", 15), std::string(" h\r|b\0|13", 9)},
      // Fields across the two windows of marks: the key, the board, and
      // a key whose field starts on the first byte of the second.
      {std::string(60, 'x') + "/h/t/r/b/1", "h|b|69"},
      {"s/h/t/" + std::string(55, 'r') + "/" + std::string(10, 'b') + "/1", "h|bbbbbbbbbb|73"},
      {"s/h/t/r/" + std::string(55, 'b') + "/1", "h|" + std::string(55, 'b') + "|64"},
  };
  for (const Row& row : rows) {
    Found firstOnly;
    EXPECT_EQ(findBoth(row.text, &firstOnly), row.fields) << "text: " << row.text;
  }
}

// Texts of every length up to a whole piece, with separators placed at
// random and in runs, so that fields start, end and cross every boundary
// of the 64-byte windows the marks are made in.
TEST(AddressFields, AgreeWithOneByteAtATime) {
  std::mt19937 random(20261214);
  const char alphabet[] = {'/', '/', '/', 'a', 'b', '.', '\0', '\n'};
  for (std::size_t length = 0; length <= kMaxSplitLength; ++length) {
    for (int round = 0; round < 400; ++round) {
      std::string text(length, 'x');
      const unsigned density = random() % 4;
      for (char& c : text) {
        if (random() % 4 < density) c = alphabet[random() % sizeof alphabet];
      }
      Found firstOnly;
      const Found expected = findOneByOne(text);
      ASSERT_EQ(findBoth(text, &firstOnly), expected) << "length " << length << " text: " << text;
      if (firstOnly != "none") {
        ASSERT_EQ(firstOnly, expected) << "first window, text: " << text;
      }
      // The first window alone finds the fields of every text that fits it.
      if (length <= kWindowBytes) {
        ASSERT_EQ(firstOnly, expected) << "text: " << text;
      }
    }
  }
}

// The dots of a host against the bytes, for every byte value at every
// place.
TEST(ByteScan, DotsAgreeWithOneByteAtATime) {
  RecordProperty("code", byteScanCode());
  std::printf("dot scan under test: %s\n", byteScanCode());
  std::mt19937 random(7);
  const char often[] = {'.', '/', 'a', '\0', '\xae'};  // 0xAE: '.' with the high bit
  for (unsigned round = 0; round < 2000; ++round) {
    char window[kDotBytes];
    for (char& c : window) {
      c = round < 1000 ? often[random() % sizeof often] : static_cast<char>(random());
    }
    window[round % kDotBytes] = static_cast<char>(round % 256);
    const std::size_t length = round % (kDotBytes + 1);
    const std::uint32_t dots = dotsIn(window, length);
    for (unsigned i = 0; i < length; ++i) {
      ASSERT_EQ((dots >> i & 1) != 0, window[i] == '.')
          << "round " << round << " byte " << i << " of " << length;
    }
  }
}

}  // namespace
}  // namespace kakolink
