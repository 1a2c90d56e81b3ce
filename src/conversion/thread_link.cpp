#include "conversion/thread_link.h"

#include <cstring>

#include "conversion/decimal.h"

namespace kakolink {
namespace {

constexpr std::size_t kFieldCount = 6;
constexpr std::size_t kHostField = 1;
constexpr std::size_t kBoardField = 4;
constexpr std::size_t kKeyField = 5;

// Copies n bytes, n below 32, with two moves of the widest size that fits,
// overlapping in the middle: fields are short, and a call to memcpy would
// cost more than the copy.
void copyShort(char* out, const char* in, std::size_t n) {
  const auto copyTwo = [out, in, n](auto word) {
    std::memcpy(&word, in, sizeof word);
    std::memcpy(out, &word, sizeof word);
    std::memcpy(&word, in + n - sizeof word, sizeof word);
    std::memcpy(out + n - sizeof word, &word, sizeof word);
  };
  struct Sixteen {
    char bytes[16];
  };
  if (n >= 16) {
    copyTwo(Sixteen{});
  } else if (n >= 8) {
    copyTwo(std::uint64_t{});
  } else if (n >= 4) {
    copyTwo(std::uint32_t{});
  } else if (n > 0) {
    out[0] = in[0];
    out[n / 2] = in[n / 2];
    out[n - 1] = in[n - 1];
  }
}

static_assert(kHostCapacity <= 32 && kBoardCapacity <= 32, "fields are copied by copyShort");

// Copies `text` into a NUL-terminated buffer of `capacity` bytes, at most
// 32; false when it does not fit.
bool copyField(TextSpan text, char* out, std::size_t capacity, std::size_t* length) {
  if (text.length >= capacity) return false;
  copyShort(out, text.data, text.length);
  out[text.length] = '\0';
  *length = text.length;
  return true;
}

}  // namespace

TextSpan extractServerName(TextSpan host) {
  // The first field of the host split at dots: leading dots skipped, then
  // up to the next dot or the end. Taken directly: for one short field,
  // setting up splitFields costs more than this search.
  const char* p = host.data;
  const char* const end = host.data + host.length;
  while (p < end && *p == '.') ++p;
  const void* dot = std::memchr(p, '.', static_cast<std::size_t>(end - p));
  const char* const labelEnd = dot != nullptr ? static_cast<const char*>(dot) : end;
  return TextSpan{p, static_cast<std::size_t>(labelEnd - p)};
}

bool parseThreadKey(TextSpan text, std::int32_t* key, bool* digitsToEnd) {
  const char* p = text.data;
  const char* end = text.data + text.length;
  while (p < end && isWhiteSpace(*p)) ++p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  // Leading zeros add nothing. Eleven significant digits already make at
  // least 10^10, past the 32-bit range, so reading no more than that (in
  // 64 bits, where it cannot wrap) and checking the range once is enough.
  const char* const digits = p;
  while (p < end && *p == '0') ++p;
  constexpr std::size_t kSignificantDigits = 11;
  const auto rest = static_cast<std::size_t>(end - p);
  std::uint64_t magnitude;
  p += readDigits(p, rest < kSignificantDigits ? rest : kSignificantDigits, &magnitude);
  if (digitsToEnd != nullptr) *digitsToEnd = p > digits && p == end;
  if (magnitude > (negative ? 2147483648u : 2147483647u)) return false;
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
  if (!copyField(fields[kHostField], link->host, sizeof link->host, &link->hostLength) ||
      !copyField(fields[kBoardField], link->board, sizeof link->board, &link->boardLength)) {
    return false;
  }
  const TextSpan server = extractServerName(fields[kHostField]);
  if (server.length == 0) return false;
  // The label is part of the host, so it fits.
  copyField(server, link->serverName, sizeof link->serverName, &link->serverNameLength);
  const TextSpan key = fields[kKeyField];
  bool digitsToEnd = false;
  if (!parseThreadKey(key, &link->threadKey, &digitsToEnd)) return false;
  link->keyReachesEnd = digitsToEnd && key.data + key.length == line.data + line.length;
  return true;
}

}  // namespace kakolink
