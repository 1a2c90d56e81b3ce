#include "conversion/archive_link.h"

#include <cstring>

namespace kakolink {
namespace {

// Copies a fixed text, without its terminator.
template <std::size_t N>
void appendFixed(char** out, const char (&text)[N]) {
  std::memcpy(*out, text, N - 1);
  *out += N - 1;
}

// Copies `length` bytes (at most N) from `data` as one block of N bytes,
// which the compiler turns into a few moves, then sets the end back.
template <std::size_t N>
void appendBlock(char** out, const char* data, std::size_t length) {
  std::memcpy(*out, data, N);
  *out += length;
}

// Whether `line` is empty or nothing but white space.
bool isBlank(TextSpan line) {
  for (std::size_t i = 0; i < line.length; ++i) {
    if (!isWhiteSpace(line.data[i])) return false;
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
  const char* const digits = key.digits.data;
  if (key.digits.length == 10) {
    if (!withinKeyRange(digits)) return false;
    *dirs = KakoDirs{{digits, 4}, {digits, 5}};
    return true;
  }
  if (key.digits.length == 9 && digits[0] == '9') {
    *dirs = KakoDirs{{digits, 2}, {digits, 3}};
    return true;
  }
  return false;
}

std::size_t formatArchiveLink(const ThreadLink& link, KakoDirs dirs, char* out) {
  static_assert(kBoardCapacity <= 16 && kHostCapacity <= 32, "fields are copied in blocks");
  char* end = out;
  appendFixed(&end, kRecordHead);
  appendBlock<16>(&end, link.board.data, link.board.length);
  *end++ = '/';
  appendBlock<32>(&end, link.serverName.data, link.serverName.length);
  appendFixed(&end, kRecordDomain);
  appendBlock<16>(&end, link.board.data, link.board.length);
  appendFixed(&end, kRecordKako);
  appendBlock<8>(&end, dirs.dir1.data, dirs.dir1.length);
  *end++ = '/';
  appendBlock<8>(&end, dirs.dir2.data, dirs.dir2.length);
  *end++ = '/';
  appendBlock<16>(&end, link.threadKey.digits.data, link.threadKey.digits.length);
  appendFixed(&end, kRecordTail);
  return static_cast<std::size_t>(end - out);
}

LineOutcome convertLine(const Piece& piece, char* out, std::size_t* length) {
  // The conversion sees the piece up to its first NUL.
  const TextSpan line{piece.text.data, piece.beforeNul};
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
