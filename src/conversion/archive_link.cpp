#include "conversion/archive_link.h"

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

// Whether ten digits are at most the largest key, 2147483647. Same
// length, so text order is number order; most keys differ from it in
// their first or second digit.
bool withinKeyRange(const char* digits) {
  constexpr char kLargestKey[] = "2147483647";
  for (std::size_t i = 0; i + 1 < sizeof kLargestKey; ++i) {
    if (digits[i] != kLargestKey[i]) return digits[i] < kLargestKey[i];
  }
  return true;
}

}  // namespace

bool computeKakoDirs(const ThreadKey& key, KakoDirs* dirs) {
  if (key.negative) return false;
  const char* const digits = key.digits.data();
  if (key.digits.size() == 10) {
    if (!withinKeyRange(digits)) return false;
    *dirs = KakoDirs{{digits, 4}, {digits, 5}};
    return true;
  }
  if (key.digits.size() == 9 && digits[0] == '9') {
    *dirs = KakoDirs{{digits, 2}, {digits, 3}};
    return true;
  }
  return false;
}

std::size_t formatArchiveLink(const ThreadLink& link, KakoDirs dirs, char* out) {
  // Each field fits the block it is copied in; a directory is at most the
  // five first digits of a key.
  static_assert(kMaxBoardLength <= 16 && kMaxHostLength <= 32 && kMaxKeyDigits <= 16,
                "fields are copied in blocks");
  char* end = out;
  appendFixed(&end, kRecordHead);
  appendBlock<16>(&end, link.board);
  *end++ = '/';
  appendBlock<32>(&end, link.serverName);
  appendFixed(&end, kRecordDomain);
  appendBlock<16>(&end, link.board);
  appendFixed(&end, kRecordKako);
  appendBlock<8>(&end, dirs.dir1);
  *end++ = '/';
  appendBlock<8>(&end, dirs.dir2);
  *end++ = '/';
  appendBlock<16>(&end, link.threadKey.digits);
  appendFixed(&end, kRecordTail);
  return static_cast<std::size_t>(end - out);
}

LineOutcome convertLine(const Piece& piece, char* out, std::size_t* length) {
  // The conversion sees the piece up to its first NUL.
  const std::string_view line(piece.text.data(), piece.beforeNul);
  ThreadLink link;
  KakoDirs dirs;
  // A blank line has no slash, and so too few fields: it is told from
  // other lines that are no address only once they fail.
  if (!parseThreadLink(line, piece.slashes, &link)) {
    return isBlank(line) ? LineOutcome::kBlank : LineOutcome::kOddKey;
  }
  if (!computeKakoDirs(link.threadKey, &dirs)) return LineOutcome::kOddKey;
  // A key whose digits go on past the cut would name another thread.
  if (piece.cutBeforeDigit && link.threadKey.runsToEnd) return LineOutcome::kOddKey;
  *length = formatArchiveLink(link, dirs, out);
  return LineOutcome::kRecord;
}

}  // namespace kakolink
