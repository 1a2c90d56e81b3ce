// Turning one piece of input into one archive address: the two directories
// cut from the thread key, and the record built from them.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <string_view>

#include "common/limits.h"
#include "common/piece.h"
#include "common/settings.h"
#include "conversion/thread_link.h"

namespace kakolink {

// The two directories of an archived thread, in decimal: each is leading
// digits of the key's canonical text.
struct KakoDirs {
  std::string_view dir1;  // the coarser directory
  std::string_view dir2;  // the finer one
};

// Cuts the directories from a key of one of the two ranges of limits.h: a
// ten-digit key up to kLargestKey (its first four and five digits) or a
// nine-digit key starting with 9 (its first two and three digits). Returns
// false for every other key, with the reason in *reason: zero, negative,
// shorter or larger keys.
bool computeKakoDirs(const ThreadKey& key, KakoDirs* dirs, OddReason* reason);

// The fixed texts around the variable parts of a record, joined when the
// program is built. A record is one line of yaranaika.txt, and ends in the
// CR LF of the Windows text convention on every platform.
inline constexpr char kRecordHead[] =
    "http://" KAKOLINK_ARCHIVE_HOST_TEXT
    "/search/perl/dattohtml.pl?http://" KAKOLINK_ARCHIVE_HOST_TEXT "/log/2ch/";
inline constexpr char kRecordDomain[] = "." KAKOLINK_BOARD_DOMAIN_TEXT "/";
inline constexpr char kRecordKako[] = "/kako/";
inline constexpr char kRecordTail[] = ".dat\r\n";

// The digits a record gives a key and its directories, with the slashes
// between them, for a key of `range`.
constexpr std::size_t keyPartLength(KeyRange range) {
  return range.dir1Digits + 1 + range.dir2Digits + 1 + range.digits;
}

// Longest record formatArchiveLink writes: the longest board (twice) and
// server name, and the longer key part of the two ranges.
inline constexpr std::size_t kMaxRecordLength =
    (sizeof kRecordHead - 1) + kMaxBoardLength + 1 + kMaxHostLength + (sizeof kRecordDomain - 1) +
    kMaxBoardLength + (sizeof kRecordKako - 1) +
    std::max(keyPartLength(kTenDigitKeys), keyPartLength(kNineDigitKeys)) +
    (sizeof kRecordTail - 1);

// The block a field of at most `longest` bytes is copied in, as one whole
// block, from the piece into the record, before its length is settled: the
// next power of two, which the compiler moves in a few whole registers.
constexpr std::size_t fieldBlockBytes(std::size_t longest) { return std::bit_ceil(longest); }

// The most bytes one copy of a field moves: the block of the longest field.
inline constexpr std::size_t kFieldBlockBytes = fieldBlockBytes(
    std::max({kMaxHostLength, kMaxBoardLength, kTenDigitKeys.digits, kNineDigitKeys.digits,
              kTenDigitKeys.dir2Digits, kNineDigitKeys.dir2Digits}));

// Room a record is written into: the longest record, and behind it the
// room of one block copied from a place inside the record.
inline constexpr std::size_t kRecordRoom = kMaxRecordLength + kFieldBlockBytes;

// Builds the archive address of `link`, whose fields lie in one piece, in
// out[0, kRecordRoom), line break included, and returns its length.
std::size_t formatArchiveLink(const ThreadLink& link, KakoDirs dirs, char* out);

enum class LineOutcome {
  kBlank,   // nothing but white space: passed over without a word
  kRecord,  // the archive address is written
  kOddKey,  // not convertible: the odd-key warning applies
};

// The whole conversion of one piece of input, up to its first NUL. A piece
// cut before a digit whose key runs to the cut is odd: its key is only the
// start of a longer one. A record is written to out[0, kRecordRoom), its
// length to *length. With kOddKey, *reason says why: the first that
// applies of the address's faults (parseThreadLink), the cut, and the
// key's (computeKakoDirs).
LineOutcome convertLine(const Piece& piece, char* out, std::size_t* length, OddReason* reason);

}  // namespace kakolink
