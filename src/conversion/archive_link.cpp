#include "conversion/archive_link.h"

#include <algorithm>
#include <cstring>

#include "common/char_class.h"

namespace kakolink {
namespace {

// Copies a fixed text, without its terminator. A text of 16 bytes or more
// goes in copies of 16, the last one overlapping the one before it: two
// vector moves each, where the compiler would otherwise pick a byte-wise
// string instruction for the record's head, once it sees where the record
// lies (1.05 times the CPU of the whole run).
template <std::size_t N>
void appendFixed(char** out, const char (&text)[N]) {
  constexpr std::size_t kLength = N - 1;
  constexpr std::size_t kPart = 16;
  if constexpr (kLength < kPart) {
    std::memcpy(*out, text, kLength);
  } else {
    for (std::size_t at = 0; at + kPart < kLength; at += kPart)
      std::memcpy(*out + at, text + at, kPart);
    std::memcpy(*out + kLength - kPart, text + kLength - kPart, kPart);
  }
  *out += kLength;
}

// Copies `field` (at most N bytes) as one block of N bytes, which the
// compiler turns into a few moves, then sets the end back. The field starts
// in a piece, so the block reads no further than the piece's slack.
template <std::size_t N>
void appendBlock(char** out, std::string_view field) {
  static_assert(N <= kPieceSlack && N <= kFieldBlockBytes, "a block stays in the slack");
  std::memcpy(*out, field.data(), N);
  *out += field.size();
}

// Whether `line` is empty or nothing but white space.
bool isBlank(std::string_view line) {
  for (const char c : line) {
    if (!isWhiteSpace(c)) return false;
  }
  return true;
}

// Whether ten digits are at most the largest key, kLargestKey. Same
// length, so text order is number order; most keys differ from it in
// their first or second digit.
bool withinKeyRange(const char* digits) {
  for (std::size_t i = 0; i + 1 < sizeof kLargestKey; ++i) {
    if (digits[i] != kLargestKey[i]) return digits[i] < kLargestKey[i];
  }
  return true;
}

// The directories of a key of `range`: leading digits of it.
KakoDirs dirsOf(const char* digits, KeyRange range) {
  return KakoDirs{{digits, range.dir1Digits}, {digits, range.dir2Digits}};
}

}  // namespace

bool computeKakoDirs(const ThreadKey& key, KakoDirs* dirs, OddReason* reason) {
  const char* const digits = key.digits.data();
  const std::size_t count = key.digits.size();
  // Zero has no digits, with a sign or without.
  if (key.negative) {
    *reason = count == 0 ? OddReason::kNoKey : OddReason::kSigned;
    return false;
  }
  if (count == kTenDigitKeys.digits) {
    if (!withinKeyRange(digits)) {
      *reason = OddReason::kLargeKey;
      return false;
    }
    *dirs = dirsOf(digits, kTenDigitKeys);
    return true;
  }
  if (count == kNineDigitKeys.digits && digits[0] == '9') {
    *dirs = dirsOf(digits, kNineDigitKeys);
    return true;
  }
  *reason = count == 0                     ? OddReason::kNoKey
            : count > kTenDigitKeys.digits ? OddReason::kLargeKey
                                           : OddReason::kShortKey;
  return false;
}

std::size_t formatArchiveLink(const ThreadLink& link, KakoDirs dirs, char* out) {
  // Each field is copied in the block of its longest: a server name is at
  // most a host, a directory at most its range's dir2Digits first digits
  // of a key, and a key that converts has the digits of its range.
  constexpr std::size_t kBoardBlock = fieldBlockBytes(kMaxBoardLength);
  constexpr std::size_t kServerBlock = fieldBlockBytes(kMaxHostLength);
  constexpr std::size_t kDirBlock =
      fieldBlockBytes(std::max(kTenDigitKeys.dir2Digits, kNineDigitKeys.dir2Digits));
  constexpr std::size_t kKeyBlock =
      fieldBlockBytes(std::max(kTenDigitKeys.digits, kNineDigitKeys.digits));
  char* end = out;
  appendFixed(&end, kRecordHead);
  appendBlock<kBoardBlock>(&end, link.board);
  *end++ = '/';
  appendBlock<kServerBlock>(&end, link.serverName);
  appendFixed(&end, kRecordDomain);
  appendBlock<kBoardBlock>(&end, link.board);
  appendFixed(&end, kRecordKako);
  appendBlock<kDirBlock>(&end, dirs.dir1);
  *end++ = '/';
  appendBlock<kDirBlock>(&end, dirs.dir2);
  *end++ = '/';
  appendBlock<kKeyBlock>(&end, link.threadKey.digits);
  appendFixed(&end, kRecordTail);
  return static_cast<std::size_t>(end - out);
}

LineOutcome convertLine(const Piece& piece, char* out, std::size_t* length, OddReason* reason) {
  // The conversion sees the piece up to its first NUL.
  const std::string_view line(piece.text.data(), piece.beforeNul);
  ThreadLink link;
  KakoDirs dirs;
  // A blank line has no slash, and so too few fields: it is told from
  // other lines that are no address only once they fail.
  if (!parseThreadLink(line, piece.slashes, &link, reason)) {
    return isBlank(line) ? LineOutcome::kBlank : LineOutcome::kOddKey;
  }
  // A key whose digits go on past the cut would name another thread; what
  // its digits before the cut are says nothing of the whole key's, so the
  // cut is the reason, whatever they are. It is tested only once the key's
  // range is known, on each of its two ways: tested before it, the run took
  // 1.4% more instructions, and 0.6% more with the test made once, before.
  if (!computeKakoDirs(link.threadKey, &dirs, reason)) {
    if (piece.cutBeforeDigit && link.threadKey.runsToEnd) *reason = OddReason::kCut;
    return LineOutcome::kOddKey;
  }
  if (piece.cutBeforeDigit && link.threadKey.runsToEnd) {
    *reason = OddReason::kCut;
    return LineOutcome::kOddKey;
  }
  *length = formatArchiveLink(link, dirs, out);
  return LineOutcome::kRecord;
}

}  // namespace kakolink
