// Splitting a piece of text into fields at a separator byte.
#pragma once

#include <cstddef>

#include "common/limits.h"

namespace kakolink {

// A piece of text that is not owned: `length` bytes from `data`.
struct TextSpan {
  const char* data;
  std::size_t length;
};

// Longest text splitFields looks at: a whole piece, and one byte more.
inline constexpr std::size_t kMaxSplitLength = kReadBufferSize;

// Splits `text` at `separator` into at most `capacity` fields: runs of
// separators count as one, leading separators are skipped and no field is
// empty. Returns the number of fields stored in `fields`, which point into
// `text`. Only the first kMaxSplitLength bytes are looked at.
std::size_t splitFields(TextSpan text, char separator, TextSpan* fields, std::size_t capacity);

// Which separator search this build holds: "sse2" or "portable".
const char* fieldSplitCode();

}  // namespace kakolink
