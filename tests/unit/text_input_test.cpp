#include "driver/text_input.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace kakolink {
namespace {

// A byte-at-a-time model of the convention: the text ends at 0x1A, a CR is
// dropped only when LF follows it, and pieces end after LF or 127 chars.
std::vector<std::string> modelPieces(const std::string& raw) {
  const std::string bytes = raw.substr(0, raw.find('\x1a'));
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    text += bytes[i];
  }
  std::vector<std::string> pieces;
  std::string piece;
  for (char c : text) {
    piece += c;
    if (c == '\n' || piece.size() == kMaxPieceLength) {
      pieces.push_back(piece);
      piece.clear();
    }
  }
  if (!piece.empty()) pieces.push_back(piece);
  return pieces;
}

// Serves `data` in reads of at most `chunk` bytes, failing once `failAt`
// bytes have been served.
struct MemorySource {
  std::string data;
  std::size_t chunk;
  std::size_t failAt;
  std::size_t served;
};

long readMemory(void* source, char* buffer, std::size_t capacity) {
  auto* memory = static_cast<MemorySource*>(source);
  if (memory->served >= memory->failAt) return -1;
  std::size_t count = std::min({capacity, memory->chunk,
                                memory->data.size() - memory->served,
                                memory->failAt - memory->served});
  memory->data.copy(buffer, count, memory->served);
  memory->served += count;
  return static_cast<long>(count);
}

std::vector<std::string> readAll(const std::string& raw, std::size_t chunk,
                                 std::size_t failAt, bool* failed) {
  MemorySource source{raw, chunk, failAt, 0};
  auto input = std::make_unique<TextInput>();
  initTextInput(input.get(), readMemory, &source);
  std::vector<std::string> pieces;
  char* piece;
  std::size_t length;
  while (readPiece(input.get(), &piece, &length)) pieces.emplace_back(piece, length);
  *failed = input->failed;
  return pieces;
}

const std::size_t kChunks[] = {1, 2, 3, 126, 127, 128, 129, 4096, SIZE_MAX};

void expectLikeModel(const std::string& raw, const std::string& label) {
  const std::vector<std::string> expected = modelPieces(raw);
  for (std::size_t chunk : kChunks) {
    bool failed = true;
    EXPECT_EQ(readAll(raw, chunk, SIZE_MAX, &failed), expected)
        << label << ", reads of " << chunk;
    EXPECT_FALSE(failed);
  }
}

TEST(TextInput, PiecesTable) {
  const std::string x126(126, 'x');
  const std::string x127(127, 'x');
  const std::string x199(199, 'x');
  const std::pair<std::string, std::vector<std::string>> rows[] = {
      {"", {}},
      {"a\nb\n", {"a\n", "b\n"}},
      {"a\r\nb", {"a\n", "b"}},
      {"\n\n", {"\n", "\n"}},
      {"a\r\r\n", {"a\r\n"}},
      {"a\rb\r", {"a\rb\r"}},  // a CR not before LF stays, also at the end
      {"a\r\x1a\n", {"a\r"}},  // ...and before 0x1A, which ends the input
      {"a\nb\x1a" "c\n", {"a\n", "b"}},
      {"\x1a" "a\n", {}},
      {std::string("a\0b\n", 4), {std::string("a\0b\n", 4)}},
      {x126 + "\r\n", {x126 + "\n"}},  // 127 after translation: one piece
      {x127 + "\n", {x127, "\n"}},
      {x127 + "\r\n", {x127, "\n"}},
      {x126 + "\r", {x126 + "\r"}},
      {x126 + "\ry", {x126 + "\r", "y"}},
      {x199 + "\n", {x127, std::string(72, 'x') + "\n"}},
  };
  for (const auto& [raw, pieces] : rows) {
    ASSERT_EQ(modelPieces(raw), pieces) << "model, input: " << raw;
    expectLikeModel(raw, "input: " + raw);
  }
}

TEST(TextInput, RandomInputsMatchModel) {
  std::mt19937 random(20261214);
  const char alphabet[] = {'a', '/', '\r', '\n', '\0', '\x1a', '1'};
  for (int round = 0; round < 300; ++round) {
    std::string raw(random() % 600, 'a');
    // Mostly ordinary bytes, with CR, LF, NUL and 0x1A mixed in; a rare
    // 0x1A keeps most of each input in play.
    for (char& c : raw) {
      const auto pick = random() % 100;
      c = pick < 60 ? 'a' : pick < 99 ? alphabet[pick % 5] : '\x1a';
    }
    expectLikeModel(raw, "round " + std::to_string(round));
  }
}

TEST(TextInput, ReadErrorDropsTheUnfinishedPiece) {
  bool failed = false;
  EXPECT_EQ(readAll("abc\ndef\nghi", 3, 6, &failed), std::vector<std::string>{"abc\n"});
  EXPECT_TRUE(failed);
  EXPECT_EQ(readAll("abc\ndef\nghi", 64, 0, &failed), std::vector<std::string>{});
  EXPECT_TRUE(failed);
  // A CR at the end of what was read might yet be dropped: not handed out.
  EXPECT_EQ(readAll("ab\r\n", 64, 3, &failed), std::vector<std::string>{});
  EXPECT_TRUE(failed);
}

}  // namespace
}  // namespace kakolink
