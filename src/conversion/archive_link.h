// Turning one piece of input into one archive address: the two directories
// cut from the thread key, and the record built from them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/limits.h"
#include "common/settings.h"
#include "conversion/piece.h"
#include "conversion/thread_link.h"

namespace kakolink {

// The two directories of an archived thread, both leading digits of its key.
struct KakoDirs {
  std::int32_t dir1;  // the coarser directory
  std::int32_t dir2;  // the finer one
};

// Cuts the directories from a ten-digit key (first four and five digits) or
// from a nine-digit key starting with 9 (first two and three digits).
// Returns false for every other key: zero, negative or shorter keys.
bool computeKakoDirs(std::int32_t threadKey, KakoDirs* dirs);

// The same directories as the record writes them: as many leading digits
// of the key's text as each has. A key without leading zeros is its own
// canonical text, so the numbers are prefixes of it.
struct KakoDirDigits {
  std::size_t dir1;
  std::size_t dir2;
};

// The directories of `key` as digit counts: (4, 5) for a ten-digit key up
// to 2147483647, (2, 3) for a nine-digit key starting with 9. Returns false
// for every other key, as computeKakoDirs does for its value.
bool kakoDirDigits(const ThreadKey& key, KakoDirDigits* dirs);

// The fixed texts around the variable parts of a record, joined when the
// program is built.
inline constexpr char kRecordHead[] =
    "http://" KAKOLINK_ARCHIVE_HOST_TEXT
    "/search/perl/dattohtml.pl?http://" KAKOLINK_ARCHIVE_HOST_TEXT "/log/2ch/";
inline constexpr char kRecordDomain[] = "." KAKOLINK_BOARD_DOMAIN_TEXT "/";
inline constexpr char kRecordKako[] = "/kako/";
inline constexpr char kRecordTail[] = ".dat";

// Longest record formatArchiveLink writes: a ten-digit key, four and five
// digits of directories.
inline constexpr std::size_t kMaxRecordLength =
    (sizeof kRecordHead - 1) + 2 * (kBoardCapacity - 1) + 1 + (kHostCapacity - 1) +
    (sizeof kRecordDomain - 1) + (sizeof kRecordKako - 1) + 4 + 1 + 5 + 1 + 10 +
    (sizeof kRecordTail - 1);

// Room a record is written into: the longest record, and behind it the
// slack into which fields are copied in whole blocks of 16 or 32 bytes
// before the length is settled.
inline constexpr std::size_t kRecordRoom = kMaxRecordLength + 2 * kHostCapacity;

// Builds the archive address of `link` in out[0, kRecordRoom) and returns
// its length. The fields of `link` must have 32 readable bytes past their
// ends (a piece's slack gives them). The record is one line; the line break
// that ends it is the output's (see endLine).
std::size_t formatArchiveLink(const ThreadLink& link, KakoDirDigits dirs, char* out);

enum class LineOutcome {
  kBlank,   // nothing but white space: passed over without a word
  kRecord,  // the archive address is written
  kOddKey,  // not convertible: the odd-key warning applies
};

// The whole conversion of one piece of input. The piece ends at its first
// NUL byte, if any. A piece cut before a digit whose key runs to the cut is
// odd: its key is only the start of a longer one. A record is written to
// out[0, kRecordRoom), its length to *length.
LineOutcome convertLine(const Piece& piece, char* out, std::size_t* length);

}  // namespace kakolink
