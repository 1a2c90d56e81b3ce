// Texts and pieces for the conversion tests. A text is followed by filler
// that the conversion may read past it; the filler is digits and
// separators, so that a read past the end that changed a result would show.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "common/piece.h"
#include "reading/text_input.h"

namespace kakolink {

inline void fill(char* bytes, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) bytes[i] = "7/."[i % 3];
}

struct Padded {
  std::string bytes;  // the text, then kPieceSlack bytes of filler
  std::size_t length;
};

inline Padded padded(const std::string& text) {
  std::string bytes = text + std::string(kPieceSlack, ' ');
  fill(bytes.data() + text.size(), kPieceSlack);
  return Padded{bytes, text.size()};
}

inline std::string_view span(const Padded& text) {
  return std::string_view(text.bytes.data(), text.length);
}

inline std::string str(std::string_view text) { return std::string(text); }

// The '/' marks of the first 64 bytes of `text`, one byte at a time.
inline std::uint64_t slashesOf(const std::string& text) {
  std::uint64_t marks = 0;
  for (std::size_t i = 0; i < text.size() && i < 64; ++i) {
    if (text[i] == '/') marks |= std::uint64_t{1} << i;
  }
  return marks;
}

// The first piece of an input, as the reader hands it out, with the input
// that holds it.
struct ReadPiece {
  std::unique_ptr<TextInput> input;
  Piece piece;
};

struct StringSource {
  std::string bytes;
  std::size_t served;
};

inline long readString(void* source, char* buffer, std::size_t capacity) {
  auto* from = static_cast<StringSource*>(source);
  const std::size_t count = std::min(capacity, from->bytes.size() - from->served);
  from->bytes.copy(buffer, count, from->served);
  from->served += count;
  return static_cast<long>(count);
}

// Reads the input `text` + `after`, whose first piece must be `text`: the
// bytes after it in the block are `after` and then filler.
inline ReadPiece readOnePiece(const std::string& text, const std::string& after = "") {
  ReadPiece read{std::make_unique<TextInput>(), Piece{}};
  StringSource source{text + after, 0};
  initTextInput(read.input.get(), readString, &source);
  fill(read.input->block, sizeof read.input->block);
  EXPECT_EQ(readPiece(read.input.get(), &read.piece), PieceRead::kPiece);
  EXPECT_EQ(str(read.piece.text), text) << "the first piece of the input";
  return read;
}

}  // namespace kakolink
