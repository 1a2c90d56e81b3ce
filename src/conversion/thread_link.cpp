#include "conversion/thread_link.h"

#include <cstring>

namespace kakolink {
namespace {

constexpr std::size_t kFieldCount = 6;
constexpr std::size_t kHostField = 1;
constexpr std::size_t kBoardField = 4;
constexpr std::size_t kKeyField = 5;

// Copies `text` into a NUL-terminated buffer of `capacity` bytes; false when
// it does not fit.
bool copyField(TextSpan text, char* out, std::size_t capacity,
               std::size_t* length) {
  if (text.length >= capacity) return false;
  std::memcpy(out, text.data, text.length);
  out[text.length] = '\0';
  *length = text.length;
  return true;
}

}  // namespace

std::size_t splitFields(TextSpan text, char separator, TextSpan* fields,
                        std::size_t capacity) {
  const char* p = text.data;
  const char* end = text.data + text.length;
  std::size_t count = 0;
  while (count < capacity) {
    while (p < end && *p == separator) ++p;
    if (p == end) break;
    const void* found = std::memchr(p, separator, static_cast<std::size_t>(end - p));
    const char* fieldEnd = found ? static_cast<const char*>(found) : end;
    fields[count++] = TextSpan{p, static_cast<std::size_t>(fieldEnd - p)};
    p = found ? fieldEnd + 1 : end;
  }
  return count;
}

TextSpan extractServerName(TextSpan host) {
  TextSpan label{host.data, 0};
  splitFields(host, '.', &label, 1);
  return label;
}

bool parseThreadKey(TextSpan text, std::int32_t* key) {
  const char* p = text.data;
  const char* end = text.data + text.length;
  while (p < end && isWhiteSpace(*p)) ++p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  // The magnitude grows in 64-bit arithmetic and is checked after each
  // digit, so it stays below 2^35 and nothing can wrap.
  const std::uint64_t limit = negative ? 2147483648u : 2147483647u;
  std::uint64_t magnitude = 0;
  for (; p < end; ++p) {
    const unsigned digit = static_cast<unsigned char>(*p) - unsigned{'0'};
    if (digit > 9) break;
    magnitude = magnitude * 10 + digit;
    if (magnitude > limit) return false;
  }
  if (!negative) {
    *key = static_cast<std::int32_t>(magnitude);
  } else {
    // -2147483648 has no positive counterpart in 32 bits; negate in 64.
    *key = static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude));
  }
  return true;
}

bool parseThreadLink(TextSpan line, ThreadLink* link) {
  TextSpan fields[kFieldCount];
  if (splitFields(line, '/', fields, kFieldCount) < kFieldCount) return false;
  if (!copyField(fields[kHostField], link->host, sizeof link->host,
                 &link->hostLength) ||
      !copyField(fields[kBoardField], link->board, sizeof link->board,
                 &link->boardLength)) {
    return false;
  }
  const TextSpan server = extractServerName(fields[kHostField]);
  if (server.length == 0) return false;
  // The label is part of the host, so it fits.
  copyField(server, link->serverName, sizeof link->serverName,
            &link->serverNameLength);
  return parseThreadKey(fields[kKeyField], &link->threadKey);
}

}  // namespace kakolink
