// A piece of text that is not owned.
#pragma once

#include <cstddef>

namespace kakolink {

// `length` bytes from `data`.
struct TextSpan {
  const char* data;
  std::size_t length;
};

}  // namespace kakolink
