#include "conversion/thread_link.h"

#include "conversion/byte_scan.h"
#include "conversion/decimal.h"
#include "conversion/field_split.h"

namespace kakolink {
TextSpan extractServerName(TextSpan host) {
  // The first field of the host split at dots: leading dots skipped, then
  // up to the next dot or the end, which is marked past the last byte.
  const std::uint64_t dots = dotsIn(host.data, host.length) & lowBits(host.length);
  const std::size_t start = lowestSetBit(~dots);  // the host's length when it is all dots
  const std::uint64_t ends = (dots | std::uint64_t{1} << host.length) >> start;
  return TextSpan{host.data + start, lowestSetBit(ends)};
}

ThreadKey parseThreadKey(TextSpan text) {
  const char* p = text.data;
  const char* const end = text.data + text.length;
  ThreadKey key{{p, 0}, false, false};
  // Most keys start with a digit: only other keys can start with white
  // space and a sign.
  if (p < end && !isDigit(*p)) {
    while (p < end && isWhiteSpace(*p)) ++p;
    if (p < end && (*p == '+' || *p == '-')) {
      key.negative = *p == '-';
      ++p;
    }
  }
  const char* const run = p;
  while (p < end && *p == '0') ++p;
  const auto rest = static_cast<std::size_t>(end - p);
  const std::size_t count = countDigits(p, rest < kMaxKeyDigits ? rest : kMaxKeyDigits);
  key.digits = TextSpan{p, count};
  key.runsToEnd = p + count > run && p + count == end;
  return key;
}

bool threadKeyValue(const ThreadKey& key, std::int32_t* value) {
  // At most eleven digits: the sum fits 64 bits, and one range check holds.
  std::int64_t magnitude = 0;
  for (std::size_t i = 0; i < key.digits.length; ++i)
    magnitude = magnitude * 10 + (key.digits.data[i] - '0');
  if (magnitude > (key.negative ? std::int64_t{2147483648} : std::int64_t{2147483647}))
    return false;
  *value = static_cast<std::int32_t>(key.negative ? -magnitude : magnitude);
  return true;
}

bool parseThreadLink(const Piece& piece, TextSpan line, ThreadLink* link) {
  // The fields are found from the first window of marks alone when the
  // key starts there, as it does on most lines: the edges of fields in
  // those bytes do not depend on the bytes after them.
  const std::uint64_t* const slash = piece.masks.slash;
  AddressFields fields;
  const bool found =
      findAddressFields(slash[0], line.length, &fields) ||
      (line.length > kWindowBytes &&
       findAddressFields(TwoWindows{slash[1]} << kWindowBytes | slash[0], line.length, &fields));
  if (!found) return false;  // fewer than six fields
  link->host = TextSpan{line.data + fields.hostStart, fields.hostEnd - fields.hostStart};
  link->board = TextSpan{line.data + fields.boardStart, fields.boardEnd - fields.boardStart};
  const char* const key = line.data + fields.keyStart;
  if (link->host.length >= kHostCapacity || link->board.length >= kBoardCapacity) return false;
  link->serverName = extractServerName(link->host);
  if (link->serverName.length == 0) return false;
  // The key is read from its field to the end of the line: its digits stop
  // at the slash that would end the field as well. So they reach the end of
  // the line exactly when its field does and they reach the end of that.
  link->threadKey =
      parseThreadKey(TextSpan{key, static_cast<std::size_t>(line.data + line.length - key)});
  link->keyReachesEnd = link->threadKey.runsToEnd;
  return true;
}

}  // namespace kakolink
