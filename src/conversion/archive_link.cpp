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

bool computeKakoDirs(std::int32_t threadKey, KakoDirs* dirs) {
  const std::int32_t q = threadKey / 100000000;
  if (q >= 10) {
    *dirs = KakoDirs{threadKey / 1000000, threadKey / 100000};
    return true;
  }
  if (q == 9) {
    *dirs = KakoDirs{threadKey / 10000000, threadKey / 1000000};
    return true;
  }
  return false;
}

bool kakoDirDigits(const ThreadKey& key, KakoDirDigits* dirs) {
  if (key.negative) return false;
  const char* const digits = key.digits.data;
  if (key.digits.length == 10) {
    if (!withinKeyRange(digits)) return false;
    *dirs = KakoDirDigits{4, 5};
    return true;
  }
  if (key.digits.length == 9 && digits[0] == '9') {
    *dirs = KakoDirDigits{2, 3};
    return true;
  }
  return false;
}

std::size_t formatArchiveLink(const ThreadLink& link, KakoDirDigits dirs, char* out) {
  static_assert(kBoardCapacity <= 16 && kHostCapacity <= 32, "fields are copied in blocks");
  const char* const key = link.threadKey.digits.data;
  char* end = out;
  appendFixed(&end, kRecordHead);
  appendBlock<16>(&end, link.board.data, link.board.length);
  *end++ = '/';
  appendBlock<32>(&end, link.serverName.data, link.serverName.length);
  appendFixed(&end, kRecordDomain);
  appendBlock<16>(&end, link.board.data, link.board.length);
  appendFixed(&end, kRecordKako);
  appendBlock<8>(&end, key, dirs.dir1);
  *end++ = '/';
  appendBlock<8>(&end, key, dirs.dir2);
  *end++ = '/';
  appendBlock<16>(&end, key, link.threadKey.digits.length);
  appendFixed(&end, kRecordTail);
  return static_cast<std::size_t>(end - out);
}

LineOutcome convertLine(const Piece& piece, char* out, std::size_t* length) {
  // The conversion sees the piece up to its first NUL; what follows, the
  // cut included, is not seen.
  const TextSpan line{piece.text.data, piece.seen};
  const bool cutBeforeDigit = piece.cutBeforeDigit && piece.seen == piece.text.length;
  ThreadLink link;
  KakoDirDigits dirs;
  // A blank line has no slash, and so too few fields: it is told from
  // other lines that are no address only once they fail.
  if (!parseThreadLink(piece, line, &link)) {
    return isBlank(line) ? LineOutcome::kBlank : LineOutcome::kOddKey;
  }
  if (!kakoDirDigits(link.threadKey, &dirs)) return LineOutcome::kOddKey;
  // A key whose digits go on past the cut would name another thread.
  if (cutBeforeDigit && link.keyReachesEnd) return LineOutcome::kOddKey;
  *length = formatArchiveLink(link, dirs, out);
  return LineOutcome::kRecord;
}

}  // namespace kakolink
