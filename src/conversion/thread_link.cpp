#include "conversion/thread_link.h"

#include "common/bits.h"
#include "common/char_class.h"
#include "common/limits.h"
#include "common/piece.h"
#include "conversion/text_scan.h"

namespace kakolink {
namespace {

// The scans of a field read whole blocks from its start, which lies in a
// piece: they stay in its slack. A host's dots and its end fit in one scan,
// and a key's digits are read in one.
static_assert(kDotBytes <= kPieceSlack && kDigitBytes <= kPieceSlack, "scans stay in the slack");
static_assert(kMaxHostLength < kDotBytes, "a host and the place after it fit one dot scan");
static_assert(kMaxKeyDigits <= kDigitBytes, "a key's digits fit one digit scan");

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
bool fieldsByWalk(std::string_view line, AddressFields* fields) {
  std::size_t starts[6];
  std::size_t ends[6];
  std::size_t count = 0;
  for (std::size_t i = 0; i < line.size() && count < 6;) {
    if (line[i] == '/') {
      ++i;
      continue;
    }
    starts[count] = i;
    while (i < line.size() && line[i] != '/') ++i;
    ends[count++] = i;
  }
  if (count < 6) return false;
  *fields = AddressFields{starts[1], ends[1], starts[4], ends[4], starts[5]};
  return true;
}

}  // namespace

bool findAddressFields(std::string_view line, std::uint64_t slashes, AddressFields* fields) {
  return fieldsInWord(slashes, line.size(), fields) ||
         (line.size() > kBytesPerMarkWord && fieldsByWalk(line, fields));
}

std::string_view extractServerName(std::string_view host) {
  // The first field of the host split at dots: leading dots skipped, then
  // up to the next dot or the end, which is marked past the last byte.
  const std::uint64_t dots = dotsIn(host.data(), host.size()) & lowBits(host.size());
  const std::size_t start = lowestSetBit(~dots);  // the host's length when it is all dots
  const std::uint64_t ends = (dots | std::uint64_t{1} << host.size()) >> start;
  return std::string_view(host.data() + start, lowestSetBit(ends));
}

ThreadKey parseThreadKey(std::string_view text) {
  const char* p = text.data();
  const char* const end = text.data() + text.size();
  ThreadKey key{{}, false, false};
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
  key.digits = std::string_view(p, count);
  key.runsToEnd = p + count > run && p + count == end;
  return key;
}

bool parseThreadLink(std::string_view line, std::uint64_t slashes, ThreadLink* link,
                     OddReason* reason) {
  AddressFields fields;
  if (!findAddressFields(line, slashes, &fields)) {
    *reason = OddReason::kFields;
    return false;
  }
  link->host = std::string_view(line.data() + fields.hostStart, fields.hostEnd - fields.hostStart);
  link->board =
      std::string_view(line.data() + fields.boardStart, fields.boardEnd - fields.boardStart);
  // One test for both lengths: which one failed matters only then.
  if (link->host.size() > kMaxHostLength || link->board.size() > kMaxBoardLength) {
    *reason = link->host.size() > kMaxHostLength ? OddReason::kHost : OddReason::kBoard;
    return false;
  }
  link->serverName = extractServerName(link->host);
  if (link->serverName.empty()) {
    *reason = OddReason::kDots;
    return false;
  }
  // The key is read from its field to the end of the line: its digits stop
  // at the slash that would end the field as well. So they reach the end of
  // the line exactly when its field does and they reach the end of that.
  link->threadKey = parseThreadKey(
      std::string_view(line.data() + fields.keyStart, line.size() - fields.keyStart));
  return true;
}

}  // namespace kakolink
