// The pieces of an input by a plain byte-at-a-time reading of the Windows
// text convention, for the reader's tests and the fuzzer: the text ends at
// its first 0x1A, a CR is dropped only when LF follows it, and a piece ends
// after its LF or at 127 bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "common/limits.h"

namespace kakolink::testing {

struct ModelPiece {
  std::string text;
  bool beforeDigit;  // cut at its full length, a digit next
};

inline std::vector<ModelPiece> modelPieces(std::string_view raw) {
  const std::string_view bytes = raw.substr(0, raw.find('\x1a'));
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    text += bytes[i];
  }
  std::vector<ModelPiece> pieces;
  std::string piece;
  for (std::size_t i = 0; i < text.size(); ++i) {
    piece += text[i];
    if (text[i] == '\n' || piece.size() == kMaxPieceLength) {
      const bool digit =
          text[i] != '\n' && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9';
      pieces.push_back(ModelPiece{piece, digit});
      piece.clear();
    }
  }
  if (!piece.empty()) pieces.push_back(ModelPiece{piece, false});
  return pieces;
}

}  // namespace kakolink::testing
