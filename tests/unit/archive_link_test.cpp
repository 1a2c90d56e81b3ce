#include "conversion/archive_link.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pieces.h"

namespace kakolink {
namespace {

// The directories of a key by the archive's arithmetic: the quotient by
// 10^8 picks the case, and divisions cut the leading digits. False for a
// key that has none.
bool dirsByArithmetic(std::int32_t key, std::int32_t* dir1, std::int32_t* dir2) {
  const std::int32_t q = key / 100000000;
  if (q >= 10) {
    *dir1 = key / 1000000;
    *dir2 = key / 100000;
    return true;
  }
  if (q == 9) {
    *dir1 = key / 10000000;
    *dir2 = key / 1000000;
    return true;
  }
  return false;
}

TEST(ComputeKakoDirs, Table) {
  const struct {
    std::string key;
    bool ok;
    std::string dir1, dir2;
  } rows[] = {
      {"1234567890", true, "1234", "12345"},
      {"1000000000", true, "1000", "10000"},
      {"2147483647", true, "2147", "21474"},
      {"+0001100000000", true, "1100", "11000"},
      {"999999999", true, "99", "999"},
      {"900000000", true, "90", "900"},
      {"899999999", false, "", ""},  // nine digits, first digit 8
      {"100000000", false, "", ""},
      {"12345678", false, "", ""},
      {"0", false, "", ""},
      {"-1234567890", false, "", ""},
      {"-2147483648", false, "", ""},
      // Past the 32-bit range: refused rather than wrapped into another key.
      {"2147483648", false, "", ""},
      {"4294967297", false, "", ""},  // 2^32 + 1 would wrap to 1
      {"99999999999999999999999", false, "", ""},
  };
  for (const auto& row : rows) {
    const Padded bytes = padded(row.key);
    KakoDirs dirs{};
    OddReason reason;
    ASSERT_EQ(computeKakoDirs(parseThreadKey(span(bytes)), &dirs, &reason), row.ok)
        << "key: " << row.key;
    if (!row.ok) continue;
    EXPECT_EQ(str(dirs.dir1), row.dir1) << "key: " << row.key;
    EXPECT_EQ(str(dirs.dir2), row.dir2) << "key: " << row.key;
  }
}

// The directories cut from the key's text agree with the arithmetic: every
// key with directories, the same numbers; every other key, none.
TEST(ComputeKakoDirs, AgreesWithArithmetic) {
  std::vector<std::int64_t> keys = {0, 1, -1, INT32_MIN, INT32_MAX};
  for (std::int64_t power = 1; power <= 1000000000; power *= 10) {
    for (std::int64_t k : {power - 1, power, power + 1, 9 * power - 1, 9 * power, 2 * power}) {
      keys.push_back(k);
      keys.push_back(-k);
    }
  }
  std::uint32_t state = 12345;
  for (int i = 0; i < 100000; ++i) {
    state = state * 1664525u + 1013904223u;
    keys.push_back(static_cast<std::int32_t>(state >> (state % 32)));
  }
  for (const std::int64_t wide : keys) {
    if (wide > INT32_MAX || wide < INT32_MIN) continue;
    const auto key = static_cast<std::int32_t>(wide);
    // With a sign and leading zeros, which the canonical text leaves out.
    const std::string text = (key < 0 ? "-00" : "+00") + std::to_string(wide < 0 ? -wide : wide);
    const Padded bytes = padded(text);
    KakoDirs dirs{};
    std::int32_t dir1 = -1;
    std::int32_t dir2 = -1;
    const bool numbers = dirsByArithmetic(key, &dir1, &dir2);
    OddReason reason;
    ASSERT_EQ(computeKakoDirs(parseThreadKey(span(bytes)), &dirs, &reason), numbers)
        << "key: " << key;
    if (!numbers) continue;
    ASSERT_EQ(str(dirs.dir1), std::to_string(dir1)) << "key: " << key;
    ASSERT_EQ(str(dirs.dir2), std::to_string(dir2)) << "key: " << key;
  }
}

// Ten-digit keys either side of the largest, 2147483647, differing from it
// at each place: only those up to it have directories.
TEST(ComputeKakoDirs, TenDigitRange) {
  const struct {
    const char* key;
    bool inRange;
  } rows[] = {
      {"2147483647", true}, {"2147483648", false}, {"2147483649", false}, {"2147483646", true},
      {"2147483640", true}, {"2147483639", true},  {"2147483650", false}, {"2147483700", false},
      {"2147483599", true}, {"2147484000", false}, {"2147473647", true},  {"2148000000", false},
      {"2047483647", true}, {"3000000000", false}, {"9999999999", false}, {"1000000000", true},
  };
  for (const auto& row : rows) {
    const Padded bytes = padded(row.key);
    KakoDirs dirs{};
    OddReason reason;
    EXPECT_EQ(computeKakoDirs(parseThreadKey(span(bytes)), &dirs, &reason), row.inRange) << row.key;
  }
}

std::string record(const std::string& board, const std::string& server, const std::string& dirs,
                   const std::string& key) {
  return std::string("http://") + kArchiveHost + "/search/perl/dattohtml.pl?http://" +
         kArchiveHost + "/log/2ch/" + board + "/" + server + "." + kBoardDomain + "/" + board +
         "/kako/" + dirs + "/" + key + ".dat\r\n";
}

TEST(ConvertLine, Table) {
  struct Row {
    std::string piece;
    LineOutcome outcome;
    std::string record;
  };
  const std::string b15(15, 'b');
  const std::string h31(31, 'h');
  const Row rows[] = {
      {"https://srv.bbs.example/test/read.cgi/brd/1234567890/\n", LineOutcome::kRecord,
       record("brd", "srv", "1234/12345", "1234567890")},
      {"https://srv.bbs.example/test/read.cgi/brd/987654321/\n", LineOutcome::kRecord,
       record("brd", "srv", "98/987", "987654321")},
      // The domain the line names plays no part; the key loses its zeros.
      {"h://a.other.example/x/y/news/+0001100000000", LineOutcome::kRecord,
       record("news", "a", "1100/11000", "1100000000")},
      {"h://" + h31 + "/x/y/" + b15 + "/2147483647\n", LineOutcome::kRecord,
       record(b15, h31, "2147/21474", "2147483647")},
      {"https://srv.bbs.example/test/read.cgi/brd/899999999/\n", LineOutcome::kOddKey, ""},
      {"https://srv.bbs.example/test/read.cgi/brd/0/\n", LineOutcome::kOddKey, ""},
      {"https://srv.bbs.example/test/read.cgi/brd/-1234567890/\n", LineOutcome::kOddKey, ""},
      {"https://srv.bbs.example/test/read.cgi/brd/\n", LineOutcome::kOddKey, ""},
      {"https://srv.bbs.example/test/read.cgi/brd\n", LineOutcome::kOddKey, ""},
      {"x\n", LineOutcome::kOddKey, ""},
      {"\n", LineOutcome::kBlank, ""},
      {" \t\r\v\f\n", LineOutcome::kBlank, ""},
      // The conversion sees the piece up to its first NUL.
      {std::string("\0https://s.x/t/r/b/1234567890\n", 30), LineOutcome::kBlank, ""},
      {std::string("https://s.x/t/r/b/1234567890\0\n", 30), LineOutcome::kRecord,
       record("b", "s", "1234/12345", "1234567890")},
      {std::string("https://s.x/t/r/b\0/1234567890\n", 30), LineOutcome::kOddKey, ""},
      {std::string(" \t\0https://s.x/t/r/b/1234567890\n", 32), LineOutcome::kBlank, ""},
      // Fields past the first 64 bytes, and a NUL there.
      {std::string(70, 'x') + "/s.x/t/r/b/1234567890\n", LineOutcome::kRecord,
       record("b", "s", "1234/12345", "1234567890")},
      {std::string(70, 'x') + std::string("/s.x/t/r\0/b/1234567890\n", 23), LineOutcome::kOddKey,
       ""},
      {std::string(70, 'x') + std::string("/s.x/t/r/b/1234567890\0/\n", 24), LineOutcome::kRecord,
       record("b", "s", "1234/12345", "1234567890")},
      // A piece of exactly 64 bytes, one word of marks, with a NUL in it.
      {std::string("https://s.x/t/r/b\0/1234567890/", 30) + std::string(34, 'x'),
       LineOutcome::kOddKey, ""},
  };
  for (const Row& row : rows) {
    char out[kRecordRoom];
    std::size_t length = 0;
    OddReason reason;
    const LineOutcome outcome = convertLine(readOnePiece(row.piece).piece, out, &length, &reason);
    ASSERT_EQ(outcome, row.outcome) << "piece: " << row.piece;
    if (outcome == LineOutcome::kRecord) {
      EXPECT_EQ(std::string(out, length), row.record) << "piece: " << row.piece;
    }
  }
}

// A piece cut at its full length before a digit: the key is odd only when
// its digits run to the cut.
TEST(ConvertLine, CutBeforeDigit) {
  // Addresses of one whole piece: the scheme's field takes up the rest.
  const auto piece = [](const std::string& tail) {
    const std::string address = "://srv.bbs.example/test/read.cgi/brd/" + tail;
    return std::string(kMaxPieceLength - address.size(), 'h') + address;
  };
  struct Row {
    std::string piece;
    std::string after;  // the input's next bytes
    LineOutcome outcome;
  };
  const Row rows[] = {
      {piece("987654321"), "0", LineOutcome::kOddKey},
      {piece("987654321"), "/", LineOutcome::kRecord},
      {piece("987654321"), "", LineOutcome::kRecord},
      {piece(" +00987654321"), "5", LineOutcome::kOddKey},
      // Cut inside the key's leading zeros: nothing past the cut is read.
      {piece("0"), "0987654321\r\n", LineOutcome::kOddKey},
      {piece("1234567890/"), "5", LineOutcome::kRecord},    // the key ends before the cut
      {piece("1234567890/50"), "5", LineOutcome::kRecord},  // digits of a later field
      {piece("1234567890x1"), "5", LineOutcome::kRecord},
      {piece(std::string("1234567890\0"
                         "1",
                         12)),
       "5", LineOutcome::kRecord},  // the NUL hides the cut
  };
  for (const Row& row : rows) {
    char out[kRecordRoom];
    std::size_t length = 0;
    OddReason reason;
    EXPECT_EQ(convertLine(readOnePiece(row.piece, row.after).piece, out, &length, &reason),
              row.outcome)
        << "piece: " << row.piece << " then: " << row.after;
  }
}

}  // namespace
}  // namespace kakolink
