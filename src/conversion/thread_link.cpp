#include "conversion/thread_link.h"

#include "common/bits.h"
#include "common/limits.h"
#include "conversion/text_scan.h"

namespace kakolink {
namespace {

std::uint64_t dropLowest(std::uint64_t bits) { return bits & (bits - 1); }

// The fields from the slashes of the first 64 bytes: each field's first
// byte, and the first byte after it, are the edges of the bytes that are
// no slash, and dropping the lowest edge twice passes over a field. The
// fields found this way are those of the whole line, as no byte after them
// moves their edges; false when the key does not start in those bytes.
bool fieldsInWord(std::uint64_t slashes, std::size_t length, AddressFields* fields) {
  const std::uint64_t in = lowBits(length) & ~slashes;
  const std::uint64_t host = dropLowest(dropLowest(in ^ in << 1));  // past the scheme
  const std::uint64_t hostEnd = dropLowest(host);
  const std::uint64_t board = dropLowest(dropLowest(dropLowest(dropLowest(dropLowest(hostEnd)))));
  const std::uint64_t boardEnd = dropLowest(board);
  const std::uint64_t key = dropLowest(boardEnd);
  // The sixth field's start is an edge only when it has one: then every
  // field before it has both of its edges as well.
  if (key == 0) return false;
  *fields = AddressFields{lowestSetBit(host), lowestSetBit(hostEnd), lowestSetBit(board),
                          lowestSetBit(boardEnd), lowestSetBit(key)};
  return true;
}

// The fields one byte at a time, for the few lines whose key starts past
// their first 64 bytes.
bool fieldsByWalk(TextSpan line, AddressFields* fields) {
  std::size_t starts[6];
  std::size_t ends[6];
  std::size_t count = 0;
  for (std::size_t i = 0; i < line.length && count < 6;) {
    if (line.data[i] == '/') {
      ++i;
      continue;
    }
    starts[count] = i;
    while (i < line.length && line.data[i] != '/') ++i;
    ends[count++] = i;
  }
  if (count < 6) return false;
  *fields = AddressFields{starts[1], ends[1], starts[4], ends[4], starts[5]};
  return true;
}

}  // namespace

bool findAddressFields(TextSpan line, std::uint64_t slashes, AddressFields* fields) {
  return fieldsInWord(slashes, line.length, fields) ||
         (line.length > kWordBytes && fieldsByWalk(line, fields));
}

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

bool parseThreadLink(TextSpan line, std::uint64_t slashes, ThreadLink* link) {
  AddressFields fields;
  if (!findAddressFields(line, slashes, &fields)) return false;  // fewer than six fields
  link->host = TextSpan{line.data + fields.hostStart, fields.hostEnd - fields.hostStart};
  link->board = TextSpan{line.data + fields.boardStart, fields.boardEnd - fields.boardStart};
  if (link->host.length >= kHostCapacity || link->board.length >= kBoardCapacity) return false;
  link->serverName = extractServerName(link->host);
  if (link->serverName.length == 0) return false;
  // The key is read from its field to the end of the line: its digits stop
  // at the slash that would end the field as well. So they reach the end of
  // the line exactly when its field does and they reach the end of that.
  const char* const key = line.data + fields.keyStart;
  link->threadKey =
      parseThreadKey(TextSpan{key, static_cast<std::size_t>(line.data + line.length - key)});
  return true;
}

}  // namespace kakolink
