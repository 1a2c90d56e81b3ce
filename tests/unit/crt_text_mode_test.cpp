// On Windows the C runtime's own text mode is the reference for the text
// file convention: the project's layer must read the same pieces as fgets
// on a file opened with "r", and store the same bytes as lines written with
// their LF on "w".
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "driver/native_file.h"
#include "reading/text_input.h"
#include "writing/block_writer.h"

namespace kakolink {
namespace {

constexpr char kScratchName[] = "crt_text_mode_test.tmp";

void writeBinary(const std::string& bytes) {
  std::FILE* file = std::fopen(kScratchName, "wb");
  ASSERT_NE(file, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

std::string readBinary() {
  std::FILE* file = std::fopen(kScratchName, "rb");
  std::string bytes;
  char block[4096];
  std::size_t count;
  while ((count = std::fread(block, 1, sizeof block, file)) > 0) bytes.append(block, count);
  std::fclose(file);
  return bytes;
}

std::vector<std::string> crtPieces() {
  std::FILE* file = std::fopen(kScratchName, "r");
  std::vector<std::string> pieces;
  char line[kMaxPieceLength + 1];
  while (std::fgets(line, sizeof line, file) != nullptr) pieces.emplace_back(line);
  std::fclose(file);
  return pieces;
}

long readFromFile(void* source, char* buffer, std::size_t capacity) {
  return readFile(*static_cast<int*>(source), buffer, capacity);
}

bool writeToFile(void* sink, const char* data, std::size_t length) {
  return writeFile(*static_cast<int*>(sink), data, length) == length;
}

std::vector<std::string> layerPieces() {
  int file = openInputFile(kScratchName);
  auto input = std::make_unique<TextInput>();
  initTextInput(input.get(), readFromFile, &file);
  std::vector<std::string> pieces;
  Piece piece;
  while (readPiece(input.get(), &piece) == PieceRead::kPiece) pieces.emplace_back(piece.text);
  closeFile(file);
  return pieces;
}

// Random text of CR, LF, 0x1A and letters; no NUL, which fgets cannot
// report the length of.
std::string randomText(std::mt19937& random, std::size_t size) {
  const char alphabet[] = {'a', 'b', '\r', '\n', '\r', '\n', '/'};
  std::string text(size, 'a');
  for (char& c : text) {
    const auto pick = random() % 1000;
    c = pick == 0 ? '\x1a' : pick < 700 ? 'a' : alphabet[pick % 7];
  }
  return text;
}

TEST(CrtTextMode, ReadsTheSamePieces) {
  std::mt19937 random(7);
  for (int round = 0; round < 60; ++round) {
    // Some inputs span several of the runtime's and the layer's blocks.
    const std::string raw = randomText(random, round % 10 == 0 ? 300000 : random() % 3000);
    writeBinary(raw);
    ASSERT_EQ(layerPieces(), crtPieces()) << "round " << round;
  }
  std::remove(kScratchName);
}

TEST(CrtTextMode, StoresTheSameBytes) {
  std::mt19937 random(11);
  for (int round = 0; round < 20; ++round) {
    // Lines of the random text, each written with its LF by the runtime and
    // with CR LF, as records end, by the layer.
    std::vector<std::string> lines;
    std::string text = randomText(random, random() % 300000);
    for (std::size_t start = 0;;) {
      const std::size_t lf = text.find('\n', start);
      lines.push_back(text.substr(start, lf - start));
      if (lf == std::string::npos) break;
      start = lf + 1;
    }
    std::FILE* crt = std::fopen(kScratchName, "w");
    for (const std::string& line : lines) {
      std::fwrite(line.data(), 1, line.size(), crt);
      std::fputc('\n', crt);
    }
    std::fclose(crt);
    const std::string expected = readBinary();

    int file = openOutputFile(kScratchName, kNoFile);
    auto output = std::make_unique<BlockWriter>();
    initBlockWriter(output.get(), writeToFile, &file);
    for (const std::string& line : lines) {
      const std::string record = line + "\r\n";
      writeBytes(output.get(), record.data(), record.size());
    }
    ASSERT_TRUE(flushBlocks(output.get()));
    closeFile(file);
    ASSERT_EQ(readBinary(), expected) << "round " << round;
  }
  std::remove(kScratchName);
}

}  // namespace
}  // namespace kakolink
