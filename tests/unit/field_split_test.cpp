#include "conversion/field_split.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace kakolink {
namespace {

TextSpan span(const std::string& text) { return TextSpan{text.data(), text.size()}; }

std::string str(TextSpan text) { return std::string(text.data, text.length); }

std::vector<std::string> split(const std::string& text, char separator, std::size_t capacity) {
  std::vector<TextSpan> fields(capacity);
  const std::size_t count = splitFields(span(text), separator, fields.data(), capacity);
  std::vector<std::string> got;
  for (std::size_t i = 0; i < count; ++i) got.push_back(str(fields[i]));
  return got;
}

// The rule spelled out one byte at a time.
std::vector<std::string> splitOneByOne(const std::string& text, char separator,
                                       std::size_t capacity) {
  std::vector<std::string> fields;
  std::string field;
  for (const char c : text) {
    if (c != separator) {
      field += c;
    } else if (!field.empty()) {
      fields.push_back(field);
      field.clear();
    }
  }
  if (!field.empty()) fields.push_back(field);
  if (fields.size() > capacity) fields.resize(capacity);
  return fields;
}

TEST(SplitFields, Table) {
  struct Row {
    std::string text;
    std::vector<std::string> fields;  // at most six are taken
  };
  const Row rows[] = {
      {"", {}},
      {"///", {}},
      {"a", {"a"}},
      {"/a//b///c/", {"a", "b", "c"}},
      {"http://h/t/r/b/1\n", {"http:", "h", "t", "r", "b", "1\n"}},
      // Fields past the sixth are not looked at.
      {"1/2/3/4/5/6/7/8", {"1", "2", "3", "4", "5", "6"}},
      // LF, CR and spaces are ordinary field characters.
      {" a\r/ b\n", {" a\r", " b\n"}},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(split(row.text, '/', 6), row.fields) << "text: " << row.text;
  }
}

// Texts of every length up to a whole piece, with separators placed at
// random and in runs, so that fields start, end and cross every boundary
// of the 16-byte chunks and 64-byte words the splitter works in.
TEST(SplitFields, AgreesWithOneByteAtATime) {
  // Says which separator search this build holds, and so is checked here.
  RecordProperty("code", fieldSplitCode());
  std::printf("field splitter under test: %s\n", fieldSplitCode());
  std::mt19937 random(20261214);
  const char alphabet[] = {'/', '/', '/', 'a', 'b', '.', '\0', '\n'};
  for (std::size_t length = 0; length <= kMaxSplitLength; ++length) {
    for (int round = 0; round < 200; ++round) {
      std::string text(length, 'x');
      const unsigned density = random() % 4;
      for (char& c : text) {
        if (random() % 4 < density) c = alphabet[random() % sizeof alphabet];
      }
      for (const std::size_t capacity : {std::size_t{6}, std::size_t{200}}) {
        ASSERT_EQ(split(text, '/', capacity), splitOneByOne(text, '/', capacity))
            << "length " << length << " text: " << text;
      }
    }
  }
}

}  // namespace
}  // namespace kakolink
