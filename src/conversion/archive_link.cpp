#include "conversion/archive_link.h"

#include <cstring>

namespace kakolink {
namespace {

// Appends a fixed text, without its terminator.
template <std::size_t N>
void appendFixed(char** out, const char (&text)[N]) {
  std::memcpy(*out, text, N - 1);
  *out += N - 1;
}

// Appends a text field of a ThreadLink. The whole array is copied, a fixed
// size the compiler turns into a few moves, and the end is then set back.
template <std::size_t N>
void appendField(char** out, const char (&field)[N], std::size_t length) {
  std::memcpy(*out, field, N);
  *out += length;
}

void appendDecimal(char** out, std::int32_t value) { *out += formatDecimal(value, *out); }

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

std::size_t formatArchiveLink(const ThreadLink& link, KakoDirs dirs, char* out) {
  char* end = out;
  appendFixed(&end, kRecordHead);
  appendField(&end, link.board, link.boardLength);
  *end++ = '/';
  appendField(&end, link.serverName, link.serverNameLength);
  appendFixed(&end, kRecordDomain);
  appendField(&end, link.board, link.boardLength);
  appendFixed(&end, kRecordKako);
  appendDecimal(&end, dirs.dir1);
  *end++ = '/';
  appendDecimal(&end, dirs.dir2);
  *end++ = '/';
  appendDecimal(&end, link.threadKey);
  appendFixed(&end, kRecordTail);
  return static_cast<std::size_t>(end - out);
}

LineOutcome convertLine(TextSpan piece, bool cutBeforeDigit, char* out, std::size_t* length) {
  const void* nul = std::memchr(piece.data, '\0', piece.length);
  if (nul != nullptr) {
    // What follows the NUL, the cut included, is not seen.
    piece.length = static_cast<std::size_t>(static_cast<const char*>(nul) - piece.data);
    cutBeforeDigit = false;
  }
  std::size_t i = 0;
  while (i < piece.length && isWhiteSpace(piece.data[i])) ++i;
  if (i == piece.length) return LineOutcome::kBlank;

  ThreadLink link;
  KakoDirs dirs;
  if (!parseThreadLink(piece, &link) || !computeKakoDirs(link.threadKey, &dirs)) {
    return LineOutcome::kOddKey;
  }
  // A key whose digits go on past the cut would name another thread.
  if (cutBeforeDigit && link.keyReachesEnd) return LineOutcome::kOddKey;
  *length = formatArchiveLink(link, dirs, out);
  return LineOutcome::kRecord;
}

}  // namespace kakolink
