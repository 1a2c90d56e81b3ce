// Turning one piece of input into one archive address: the two directory
// numbers cut from the thread key, and the record built from them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/limits.h"
#include "common/settings.h"
#include "conversion/decimal.h"
#include "conversion/thread_link.h"

namespace kakolink {

// The two directories of an archived thread, both leading digits of its key.
struct KakoDirs {
  std::int32_t dir1;  // the coarser directory
  std::int32_t dir2;  // the finer one
};

// The fixed texts around the variable parts of a record, joined when the
// program is built.
inline constexpr char kRecordHead[] =
    "http://" KAKOLINK_ARCHIVE_HOST_TEXT
    "/search/perl/dattohtml.pl?http://" KAKOLINK_ARCHIVE_HOST_TEXT "/log/2ch/";
inline constexpr char kRecordDomain[] = "." KAKOLINK_BOARD_DOMAIN_TEXT "/";
inline constexpr char kRecordKako[] = "/kako/";
inline constexpr char kRecordTail[] = ".dat";

// Longest record formatArchiveLink writes.
inline constexpr std::size_t kMaxRecordLength =
    (sizeof kRecordHead - 1) + 2 * (kBoardCapacity - 1) + 1 + (kHostCapacity - 1) +
    (sizeof kRecordDomain - 1) + (sizeof kRecordKako - 1) + 3 * kMaxDecimalLength + 2 +
    (sizeof kRecordTail - 1);

// Room a record is written into: the longest record, and behind it the
// slack into which text fields are copied whole, at their full capacity,
// before the length is settled.
inline constexpr std::size_t kRecordRoom = kMaxRecordLength + kHostCapacity;

// Cuts the directories from a ten-digit key (first four and five digits) or
// from a nine-digit key starting with 9 (first two and three digits).
// Returns false for every other key: zero, negative or shorter keys.
bool computeKakoDirs(std::int32_t threadKey, KakoDirs* dirs);

// Builds the archive address of `link` in out[0, kRecordRoom) and returns
// its length. The record is one line; the line break that ends it is the
// output's (see endLine).
std::size_t formatArchiveLink(const ThreadLink& link, KakoDirs dirs, char* out);

enum class LineOutcome {
  kBlank,   // nothing but white space: passed over without a word
  kRecord,  // the archive address is written
  kOddKey,  // not convertible: the odd-key warning applies
};

// The whole conversion of one piece of input. The piece ends at its first
// NUL byte, if any. `cutBeforeDigit` says that the piece was cut at its
// full length and the input goes on with a digit: a key that runs to the
// cut is then only the start of a longer one, and odd. A record is written
// to out[0, kRecordRoom), its length to *length.
LineOutcome convertLine(TextSpan piece, bool cutBeforeDigit, char* out, std::size_t* length);

}  // namespace kakolink
