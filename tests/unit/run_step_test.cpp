// The run's step names why each odd piece is odd: one row per reason, and
// rows for a line that has more than one fault, where the first check that
// fails names it.
#include "run/run_step.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "conversion/odd_reason.h"
#include "pieces.h"

namespace kakolink {
namespace {

bool dropRecords(void*, const char*, std::size_t) { return true; }

// The first step of a run over `text`, and the name of its reason.
std::string firstReason(const std::string& text) {
  auto input = std::make_unique<TextInput>();
  auto records = std::make_unique<BlockWriter>();
  StringSource source{text, 0};
  initTextInput(input.get(), readString, &source);
  initBlockWriter(records.get(), dropRecords, nullptr);
  Piece piece;
  OddReason reason;
  const RunStep step = convertNext(input.get(), records.get(), &piece, &reason);
  if (step != RunStep::kOddLine) return "no odd line";
  const int value = static_cast<int>(reason);
  return value >= 0 && value < kOddReasonCount ? kOddReasonNames[value] : "out of range";
}

TEST(ConvertNext, OddReasons) {
  const std::string address = "https://srv.bbs.example/test/read.cgi/";
  // A line whose first piece ends after `key`, with the rest of the line
  // after the cut: the scheme's field takes up what the piece has left.
  const auto cut = [&](const std::string& key, const std::string& rest) {
    const std::string tail = "://srv.bbs.example/test/read.cgi/brd/" + key;
    return std::string(kMaxPieceLength - tail.size(), 'h') + tail + rest;
  };
  const std::string h32(kMaxHostLength + 1, 'h');
  const std::string b16(kMaxBoardLength + 1, 'b');
  const struct {
    std::string text;
    const char* reason;
  } rows[] = {
      {address + "brd\r\n", "fields"},
      {"http://" + h32 + "/a/b/brd/1234567890/\r\n", "host"},
      {"http://srv/a/b/" + b16 + "/1234567890/\r\n", "board"},
      {"http://.../a/b/brd/1234567890/\r\n", "dots"},
      // Its first nine digits alone would be a key that converts.
      {cut("987654321", "0/\r\n"), "cut"},
      {address + "brd/\r\n", "key"},
      {address + "brd/000/\r\n", "key"},
      {address + "brd/read/\r\n", "key"},
      {address + "brd/-1234567890/\r\n", "sign"},
      {address + "brd/899999999/\r\n", "short"},
      {address + "brd/12345678/\r\n", "short"},
      {address + "brd/2147483648/\r\n", "large"},
      {address + "brd/12345678901/\r\n", "large"},
      // More than one fault: the first check that fails names it.
      {"http://" + h32 + "/a/b/" + b16 + "/1234567890/\r\n", "host"},
      {"http://.../a/b/" + b16 + "/1234567890/\r\n", "board"},
      {"http://.../a/b/brd/-5/\r\n", "dots"},
      {cut("12345", "67890/\r\n"), "cut"},
      {address + "brd/-0/\r\n", "key"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(firstReason(row.text), row.reason) << "line: " << row.text;
  }
}

}  // namespace
}  // namespace kakolink
