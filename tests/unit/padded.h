// Texts for the conversion tests, followed by the slack that the
// conversion may read past a piece. The slack is filled with digits and
// separators, so a read past the end that changed a result would show.
#pragma once

#include <string>

#include "conversion/piece.h"

namespace kakolink {

struct Padded {
  std::string bytes;  // the text, then kPieceSlack bytes of filler
  std::size_t length;
};

inline Padded padded(const std::string& text) {
  std::string bytes = text;
  for (std::size_t i = 0; i < kPieceSlack; ++i) bytes += "7/."[i % 3];
  return Padded{bytes, text.size()};
}

inline TextSpan span(const Padded& text) { return TextSpan{text.bytes.data(), text.length}; }

inline std::string str(TextSpan text) { return std::string(text.data, text.length); }

}  // namespace kakolink
