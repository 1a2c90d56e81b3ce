#include "reading/text_input.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "model/piece_model.h"
#include "pieces.h"

namespace kakolink {
namespace {

// A piece and whether it was cut at its full length before a digit, with
// no NUL in it.
using PieceText = std::pair<std::string, bool>;

// The model's pieces, each with whether it counts as cut before a digit:
// a NUL in it hides the cut.
std::vector<PieceText> modelPieces(const std::string& raw) {
  std::vector<PieceText> pieces;
  for (const testing::ModelPiece& piece : testing::modelPieces(raw)) {
    pieces.emplace_back(piece.text,
                        piece.beforeDigit && piece.text.find('\0') == std::string::npos);
  }
  return pieces;
}

std::vector<std::string> texts(const std::vector<PieceText>& pieces) {
  std::vector<std::string> out;
  out.reserve(pieces.size());
  for (const PieceText& piece : pieces) out.push_back(piece.first);
  return out;
}

// Serves `data` in reads of at most `chunk` bytes, failing once `failAt`
// bytes have been served.
struct MemorySource {
  std::string data;
  std::size_t chunk;
  std::size_t failAt;
  std::size_t served;
  const TextInput* input;  // whose block every read must stay in
};

long readMemory(void* source, char* buffer, std::size_t capacity) {
  auto* memory = static_cast<MemorySource*>(source);
  // Reads fill block[0, kInputFill) only: the slack after it is what the
  // scans read past a piece, and its index words are never made.
  const char* const block = memory->input->block;
  EXPECT_TRUE(buffer >= block && capacity <= kInputFill &&
              static_cast<std::size_t>(buffer - block) <= kInputFill - capacity)
      << "read of " << capacity << " bytes at block + " << buffer - block;
  // ...and every read asks for all the room there is, up to the slack.
  EXPECT_EQ(static_cast<std::size_t>(buffer - block) + capacity, kInputFill)
      << "read of " << capacity << " bytes at block + " << buffer - block;
  if (memory->served >= memory->failAt) return -1;
  std::size_t count = std::min({capacity, memory->chunk, memory->data.size() - memory->served,
                                memory->failAt - memory->served});
  memory->data.copy(buffer, count, memory->served);
  memory->served += count;
  return static_cast<long>(count);
}

std::vector<PieceText> readAll(const std::string& raw, std::size_t chunk, std::size_t failAt,
                               bool* failed) {
  auto input = std::make_unique<TextInput>();
  MemorySource source{raw, chunk, failAt, 0, input.get()};
  initTextInput(input.get(), readMemory, &source);
  std::vector<PieceText> pieces;
  Piece piece;
  while (readPiece(input.get(), &piece) == PieceRead::kPiece) {
    // More pieces than bytes: the reader is lost, and would not stop.
    if (pieces.size() > raw.size()) break;
    pieces.emplace_back(str(piece.text), piece.cutBeforeDigit);
    // The marks from the block's index are the slashes of the piece's
    // first 64 bytes, and what the conversion sees ends at its first NUL.
    const std::string text = str(piece.text);
    const std::uint64_t marked = lowBits(text.size());
    EXPECT_EQ(piece.slashes & marked, slashesOf(text) & marked) << "piece: " << text;
    EXPECT_EQ(piece.beforeNul, std::min(text.find('\0'), text.size())) << "piece: " << text;
  }
  *failed = input->failed;
  return pieces;
}

const std::size_t kChunks[] = {1, 2, 3, 126, 127, 128, 129, 4096, SIZE_MAX};

template <std::size_t N = std::size(kChunks)>
void expectLikeModel(const std::string& raw, const std::string& label,
                     const std::size_t (&chunks)[N] = kChunks) {
  const std::vector<PieceText> expected = modelPieces(raw);
  for (std::size_t chunk : chunks) {
    bool failed = true;
    EXPECT_EQ(readAll(raw, chunk, SIZE_MAX, &failed), expected) << label << ", reads of " << chunk;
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
      {"a\nb\x1a"
       "c\n",
       {"a\n", "b"}},
      {"\x1a"
       "a\n",
       {}},
      {std::string("a\0b\n", 4), {std::string("a\0b\n", 4)}},
      {x126 + "\r\n", {x126 + "\n"}},  // 127 after translation: one piece
      {x127 + "\n", {x127, "\n"}},
      {x127 + "\r\n", {x127, "\n"}},
      {x126 + "\r", {x126 + "\r"}},
      {x126 + "\ry", {x126 + "\r", "y"}},
      {x199 + "\n", {x127, std::string(72, 'x') + "\n"}},
      // Marks and stops just past a piece's first 64 bytes.
      {"ab\n" + std::string(64, 'x') + "//\n", {"ab\n", std::string(64, 'x') + "//\n"}},
      {"ab\n" + std::string(63, '/') + std::string("\0\0/\n", 4),
       {"ab\n", std::string(63, '/') + std::string("\0\0/\n", 4)}},
      // A piece of exactly 64 bytes, with a NUL in it and slashes after it.
      {std::string("/a\0b", 4) + std::string(59, 'x') + "\n//\n",
       {std::string("/a\0b", 4) + std::string(59, 'x') + "\n", "//\n"}},
  };
  for (const auto& [raw, pieces] : rows) {
    ASSERT_EQ(texts(modelPieces(raw)), pieces) << "model, input: " << raw;
    expectLikeModel(raw, "input: " + raw);
  }
}

// A last line of about one piece that ends in CR, after lines whose bytes
// are left in the block behind it once it has been moved to the front: the
// search for its LF stops at its own end and does not read them.
TEST(TextInput, LastLineOverStaleBytes) {
  const std::string lfs(128, '\n');
  for (const std::size_t length : {126u, 127u, 128u}) {
    const std::string last = std::string(length - 1, 'x') + "\r";
    std::vector<std::string> pieces(lfs.size(), "\n");
    if (length <= kMaxPieceLength) {
      pieces.push_back(last);
    } else {
      pieces.push_back(last.substr(0, kMaxPieceLength));
      pieces.push_back(last.substr(kMaxPieceLength));
    }
    const std::string raw = lfs + last;
    ASSERT_EQ(texts(modelPieces(raw)), pieces) << "model, last line of " << length;
    expectLikeModel(raw, "last line of " + std::to_string(length));
  }
}

// Lines at the edges of the input block, which a read of a whole file
// fills: kInputFill bytes, the longest piece and a block of the file.
TEST(TextInput, BlockEdges) {
  const std::string lfs(kInputFill, '\n');
  const std::string x100(100, 'x');
  const std::pair<std::string, std::vector<std::string>> rows[] = {
      // The block is full of LFs, and a last line without one comes after
      // it: the bytes behind that line in the block are LFs of the block
      // before, none of which is its end.
      {lfs + x100, {x100}},
      // A line straddles the end of a full block: the rest of the file is
      // read behind it without touching the bytes the scans read past a
      // piece (AddressSanitizer reports a read past the block otherwise).
      {lfs.substr(100) + x100 + "\n" + lfs + "\n", {x100 + "\n"}},
  };
  for (const auto& [raw, lines] : rows) {
    std::vector<std::string> pieces;
    for (const PieceText& piece : modelPieces(raw)) {
      if (piece.first != "\n") pieces.push_back(piece.first);
    }
    ASSERT_EQ(pieces, lines) << "model, " << raw.size() << " bytes";
    // Only a read of the whole file fills the block.
    const std::size_t wholeFile[] = {SIZE_MAX};
    expectLikeModel(raw, std::to_string(raw.size()) + " bytes", wholeFile);
  }
}

// A piece cut at 127 characters says whether the input goes on with a
// digit, whichever way the bytes after it are read.
TEST(TextInput, CutBeforeDigit) {
  const std::string x126(126, 'x');
  const std::string d127 = x126 + "1";
  const struct {
    std::string raw;
    std::vector<PieceText> pieces;
  } rows[] = {
      {d127 + "2\n", {{d127, true}, {"2\n", false}}},
      {d127 + "9\n", {{d127, true}, {"9\n", false}}},  // the last digit
      {d127 + "0\n", {{d127, true}, {"0\n", false}}},  // the first
      {x126 + "x5", {{x126 + "x", true}, {"5", false}}},
      {d127 + "/2", {{d127, false}, {"/2", false}}},
      {d127 + "\n", {{d127, false}, {"\n", false}}},
      {d127 + "\r\n", {{d127, false}, {"\n", false}}},
      {d127 + "\r2", {{d127, false}, {"\r2", false}}},  // a lone CR is kept, not a digit
      // A NUL ends what the conversion sees before the cut: no key is cut.
      {std::string("\0", 1) + x126 + "2", {{std::string("\0", 1) + x126, false}, {"2", false}}},
      {d127 + "\x1a"
              "2",
       {{d127, false}}},  // the input ends at 0x1A
      {d127, {{d127, false}}},
      {x126 + "\r\n", {{x126 + "\n", false}}},
  };
  for (const auto& row : rows) {
    ASSERT_EQ(modelPieces(row.raw), row.pieces) << "model, input: " << row.raw;
    expectLikeModel(row.raw, "input: " + row.raw);
  }
  // A read error right after a full piece: the piece is still handed out,
  // as it was whole before the failing read, but the byte after it is
  // unknown and may be a digit. A NUL still ends what is seen before it.
  const std::string nul126 = std::string("\0", 1) + x126;
  const struct {
    std::string raw;
    PieceText piece;
  } failing[] = {
      {d127 + "2", {d127, true}},
      {d127 + "/", {d127, true}},
      {x126 + "x", {x126 + "x", true}},
      {nul126 + "2", {nul126, false}},
  };
  for (const auto& row : failing) {
    bool failed = false;
    EXPECT_EQ(readAll(row.raw, 127, 127, &failed), std::vector<PieceText>{row.piece})
        << "a read error after: " << row.raw.substr(0, 127);
    EXPECT_TRUE(failed);
  }
}

TEST(TextInput, RandomInputsMatchModel) {
  std::mt19937 random(20261214);
  const char alphabet[] = {'a', '/', '\r', '\n', '\0', '\x1a', '1'};
  for (int round = 0; round < 300; ++round) {
    std::string raw(random() % 600, 'a');
    // Mostly letters and digits, with CR, LF, NUL and 0x1A mixed in; a rare
    // 0x1A keeps most of each input in play.
    for (char& c : raw) {
      const auto pick = random() % 100;
      c = pick < 40 ? 'a' : pick < 60 ? '1' : pick < 99 ? alphabet[pick % 5] : '\x1a';
    }
    expectLikeModel(raw, "round " + std::to_string(round));
  }
}

TEST(TextInput, ReadErrorDropsTheUnfinishedPiece) {
  bool failed = false;
  EXPECT_EQ(readAll("abc\ndef\nghi", 3, 6, &failed), (std::vector<PieceText>{{"abc\n", false}}));
  EXPECT_TRUE(failed);
  EXPECT_EQ(readAll("abc\ndef\nghi", 64, 0, &failed), std::vector<PieceText>{});
  EXPECT_TRUE(failed);
  // A CR at the end of what was read might yet be dropped: not handed out,
  // also when it ends a piece of full length.
  EXPECT_EQ(readAll("ab\r\n", 64, 3, &failed), std::vector<PieceText>{});
  EXPECT_TRUE(failed);
  EXPECT_EQ(readAll(std::string(126, 'x') + "\r\n", 127, 127, &failed), std::vector<PieceText>{});
  EXPECT_TRUE(failed);
  // Whole lines read before the error are handed out wherever their LF
  // falls: either side of a piece's 64th and 128th byte.
  for (const std::size_t lf : {63u, 64u, 65u, 127u, 128u, 127u + 64u}) {
    for (const char* end : {"\n", "\r\n"}) {
      const std::string raw = std::string(lf + 1 - std::strlen(end), 'x') + end;
      EXPECT_EQ(readAll(raw, raw.size(), raw.size(), &failed), modelPieces(raw))
          << "LF at byte " << lf << (end[0] == '\r' ? " after CR" : "") << ", then a read error";
      EXPECT_TRUE(failed);
    }
  }
}

}  // namespace
}  // namespace kakolink
