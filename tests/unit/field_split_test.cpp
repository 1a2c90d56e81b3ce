#include "conversion/field_split.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "conversion/byte_scan.h"
#include "padded.h"

namespace kakolink {
namespace {

// Every field of `text` by a walk over the masks of one scan.
std::vector<std::string> walkAll(const std::string& text) {
  const Padded bytes = padded(text);
  const Piece piece = makePiece(span(bytes), false);
  const std::uint64_t* const slashes = piece.masks.slash;
  FieldWalk walk = startFieldWalk(span(bytes), slashes);
  std::vector<std::string> fields;
  for (TextSpan field = nextField(&walk); field.data != nullptr; field = nextField(&walk)) {
    fields.push_back(str(field));
  }
  return fields;
}

// The rule spelled out one byte at a time.
std::vector<std::string> splitOneByOne(const std::string& text) {
  std::vector<std::string> fields;
  std::string field;
  for (const char c : text) {
    if (c != '/') {
      field += c;
    } else if (!field.empty()) {
      fields.push_back(field);
      field.clear();
    }
  }
  if (!field.empty()) fields.push_back(field);
  return fields;
}

TEST(FieldWalk, Table) {
  struct Row {
    std::string text;
    std::vector<std::string> fields;
  };
  const Row rows[] = {
      {"", {}},
      {"///", {}},
      {"a", {"a"}},
      {"/a//b///c/", {"a", "b", "c"}},
      {"http://h/t/r/b/1\n", {"http:", "h", "t", "r", "b", "1\n"}},
      // LF, CR, NUL and spaces are ordinary field characters.
      {std::string(" a\r/ b\0\n", 8), {" a\r", std::string(" b\0\n", 4)}},
      // A field across the two windows of mask bits, one ending at the last.
      {std::string(60, 'x') + "/" + std::string(10, 'y') + "/" + std::string(55, 'z'),
       {std::string(60, 'x'), std::string(10, 'y'), std::string(55, 'z')}},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(walkAll(row.text), row.fields) << "text: " << row.text;
  }
}

// Texts of every length up to a whole piece, with separators placed at
// random and in runs, so that fields start, end and cross every boundary
// of the 16-byte chunks and 64-byte windows the masks are made in.
TEST(FieldWalk, AgreesWithOneByteAtATime) {
  std::mt19937 random(20261214);
  const char alphabet[] = {'/', '/', '/', 'a', 'b', '.', '\0', '\n'};
  for (std::size_t length = 0; length <= kMaxSplitLength; ++length) {
    for (int round = 0; round < 200; ++round) {
      std::string text(length, 'x');
      const unsigned density = random() % 4;
      for (char& c : text) {
        if (random() % 4 < density) c = alphabet[random() % sizeof alphabet];
      }
      ASSERT_EQ(walkAll(text), splitOneByOne(text)) << "length " << length << " text: " << text;
    }
  }
}

// Skipping a field passes over exactly the field nextField would give.
TEST(FieldWalk, SkipPassesOverOneField) {
  const std::string text = "//a/bb//c/" + std::string(70, 'd') + "/e/f";
  const Padded bytes = padded(text);
  const Piece piece = makePiece(span(bytes), false);
  const std::uint64_t* const slashes = piece.masks.slash;
  const std::vector<std::string> all = splitOneByOne(text);
  for (std::size_t skipped = 0; skipped <= all.size(); ++skipped) {
    FieldWalk walk = startFieldWalk(span(bytes), slashes);
    for (std::size_t i = 0; i < skipped; ++i) skipField(&walk);
    const TextSpan next = nextField(&walk);
    if (skipped == all.size()) {
      EXPECT_EQ(next.data, nullptr);
    } else {
      EXPECT_EQ(str(next), all[skipped]) << "after skipping " << skipped;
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
