// The whole run through a file layer that fails on purpose: every open,
// read, write and close error of a run, and the console's, is reached, and
// each row checks the console bytes, the records that reached the file,
// that nothing is written after a failure, and the exit status.
#include "driver/batch_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "common/messages.h"
#include "common/settings.h"
#include "conversion/archive_link.h"
#include "driver/native_file.h"

namespace kakolink {
namespace {

constexpr int kInput = 3;
constexpr int kOutput = 4;
constexpr int kConsole = 1;
constexpr int kErrorConsole = 2;

// What goes wrong, and when. Calls are counted from 1; 0 means never.
struct Faults {
  const char* name;
  bool inputOpenFails;
  bool outputOpenFails;
  std::size_t readChunk;  // most bytes one read returns
  int readFailsAt;
  int writeFailsAt;  // a write to the output
  bool closeFails;   // the close of the output
  bool consoleFails;
  std::size_t failedWriteKeeps = 0;  // bytes the failing write puts in the file
  int consolesInOutput = 0;          // 1: standard output is the output file; 2: both are
  int consolesInInput = 0;           // the same for the input file
};

// The files of one run, in memory.
struct Files {
  Faults faults;
  std::string input;
  std::size_t inputServed;
  int reads;
  std::string output;
  int writes;
  bool outputFailed;
  bool outputClosed;
  std::size_t reached;  // the output's length when a write failed
  std::string console;
  std::string errors;
  std::string misuse;  // what the run did that it must never do
};

Files gFiles;

int openInputFault(const char*) { return gFiles.faults.inputOpenFails ? kNoFile : kInput; }

int openOutputFault(const char*, int) {
  if (gFiles.faults.outputOpenFails) return kNoFile;
  gFiles.output.clear();
  return kOutput;
}

long readFault(int file, char* buffer, std::size_t capacity) {
  if (file != kInput) gFiles.misuse += "read from a file not open; ";
  if (++gFiles.reads == gFiles.faults.readFailsAt) return -1;
  const std::size_t count =
      std::min({capacity, gFiles.faults.readChunk, gFiles.input.size() - gFiles.inputServed});
  gFiles.input.copy(buffer, count, gFiles.inputServed);
  gFiles.inputServed += count;
  return static_cast<long>(count);
}

bool writeConsoleFault(int file, const char* data, std::size_t length) {
  if (file == kErrorConsole) {
    gFiles.errors.append(data, length);
    return true;
  }
  if (file != kConsole) gFiles.misuse += "message to a file that is not a console; ";
  if (gFiles.faults.consoleFails) return false;
  gFiles.console.append(data, length);
  return true;
}

std::size_t writeFault(int file, const char* data, std::size_t length) {
  if (file != kOutput || gFiles.outputClosed) gFiles.misuse += "write to a file not open; ";
  if (gFiles.outputFailed) gFiles.misuse += "write after a failed write; ";
  if (++gFiles.writes == gFiles.faults.writeFailsAt) {
    gFiles.outputFailed = true;
    const std::size_t kept = std::min(length, gFiles.faults.failedWriteKeeps);
    gFiles.output.append(data, kept);
    gFiles.reached = gFiles.output.size();
    return kept;
  }
  gFiles.output.append(data, length);
  return length;
}

bool cutFault(int file, std::uint64_t length) {
  if (file != kOutput || gFiles.outputClosed) gFiles.misuse += "cut of a file not open; ";
  if (length > gFiles.output.size()) gFiles.misuse += "cut beyond the end; ";
  gFiles.output.resize(std::min<std::uint64_t>(length, gFiles.output.size()));
  return true;
}

// The consoles that the faults make the output file.
bool sameFault(int first, int second) {
  const auto in = [](int file, int consoles) {
    return (file == kConsole && consoles >= 1) || (file == kErrorConsole && consoles == 2);
  };
  const auto one = [&](int a, int b) {
    return (a == kOutput && in(b, gFiles.faults.consolesInOutput)) ||
           (a == kInput && in(b, gFiles.faults.consolesInInput));
  };
  return one(first, second) || one(second, first);
}

bool closeFault(int file) {
  if (file == kOutput) {
    gFiles.outputClosed = true;
    return !gFiles.faults.closeFails;
  }
  if (file != kInput) gFiles.misuse += "close of a file not open; ";
  return true;
}

bool writeConsoleSink(void*, const char* data, std::size_t length) {
  return writeConsoleFault(kConsole, data, length);
}

int runWithFaults(const Faults& faults, const std::string& input) {
  gFiles = Files{faults, input, 0, 0, "", 0, false, false, 0, "", "", ""};
  const FileLayer layer = {openInputFault, openOutputFault,
                           readFault,      writeFault,
                           cutFault,       closeFault,
                           sameFault,      writeConsoleFault,
                           kConsole,       ConsoleEncoding::kShiftJis,
                           kErrorConsole,  ConsoleEncoding::kShiftJis};
  return runBatchWith(layer);
}

std::string line(ConsoleMessage message) {
  return std::string(message.shiftJis.data, message.shiftJis.length) +
         (kConsoleUsesCrLf ? "\r\n" : "\n");
}

std::string record(const std::string& key, const std::string& server = "srv") {
  return std::string("http://") + kArchiveHost + "/search/perl/dattohtml.pl?http://" +
         kArchiveHost + "/log/2ch/brd/" + server + "." + kBoardDomain + "/brd/kako/" +
         key.substr(0, 4) + "/" + key.substr(0, 5) + "/" + key + ".dat\r\n";
}

// Addresses with ten-digit keys, then one odd line; and the records.
struct Fixture {
  std::string input;
  std::string records;
  std::string firstBlock;  // the records the first write of the output carries
};

void addAddress(Fixture* fixture, const std::string& server) {
  const std::string key = "1100000000";
  fixture->input += "https://" + server + ".bbs.example/test/read.cgi/brd/" + key + "/\r\n";
  fixture->records += record(key, server);
}

Fixture makeFixture(int count) {
  Fixture fixture;
  for (int i = 0; i < count; ++i) addAddress(&fixture, "srv");
  fixture.input += "https://srv.bbs.example/test/read.cgi/brd/0/\r\n";
  return fixture;
}

// Records that leave the output block exactly the room that the next is
// built in: that one still goes into the block, and the block is written
// out only before the record after it. Then a few records more for the
// last write, and the odd line.
Fixture makeExactFill() {
  const std::size_t reserved = kRecordRoom;
  const std::size_t shorter = record("1100000000", "s").size();
  const std::size_t free = kFileBlockSize - reserved;
  // Records of the server "ss" are one byte longer than those of "s".
  const std::size_t count = free / shorter;
  const std::size_t longer = free - count * shorter;
  Fixture fixture;
  for (std::size_t i = 0; i < count; ++i) addAddress(&fixture, i < longer ? "ss" : "s");
  addAddress(&fixture, "s");
  fixture.firstBlock = fixture.records;
  for (int i = 0; i < 20; ++i) addAddress(&fixture, "s");
  fixture.input += "https://srv.bbs.example/test/read.cgi/brd/0/\r\n";
  return fixture;
}

// A record, then blank lines up to a line whose first 127 bytes end the
// first read, which fills the whole input block; its key runs to the cut.
// The read after it fails, so the byte after the cut is never known.
Fixture makeCutByReadError() {
  Fixture fixture;
  addAddress(&fixture, "srv");
  const std::string piece =
      std::string(70, 'x') + " https://news.bbs.example/test/read.cgi/poverty/987654321";
  fixture.input += std::string(kInputFill - fixture.input.size() - piece.size(), '\n');
  fixture.input += piece + "0/\n";
  return fixture;
}

TEST(RunBatch, FaultTable) {
  const Fixture small = makeFixture(3);
  // More records than one output block holds, so a failed output meets
  // blocks that fill up, and a write can fail in the middle of the run.
  const Fixture large = makeFixture(3000);
  ASSERT_GT(large.records.size(), 2 * kFileBlockSize);
  const Fixture exact = makeExactFill();
  const Fixture cut = makeCutByReadError();
  const std::string in = line(kMsgInputOpenFailed);
  const std::string out = line(kMsgOutputOpenFailed);
  const std::string odd = line(kMsgOddThreadKey);
  const std::string wrote = line(kMsgOutputWriteFailed);
  const std::string read = line(kMsgInputReadFailed);
  constexpr std::size_t kAll = SIZE_MAX;

  struct Row {
    Faults faults;
    const Fixture* fixture;
    std::string console;
    // The records that reach the file: all, none, (kPrefix) a proper,
    // non-empty beginning of them, those of the first write, or (kWhole)
    // those that the file held whole when a write failed in a record.
    enum { kAllRecords, kNoRecords, kPrefix, kFirstBlock, kWhole } records;
    int status;
    std::string errors{};  // the messages on the error console
  };
  const Row rows[] = {
      {{"no fault", false, false, kAll, 0, 0, false, false}, &small, odd, Row::kAllRecords, 0},
      {{"reads of one byte", false, false, 1, 0, 0, false, false},
       &small,
       odd,
       Row::kAllRecords,
       0},
      {{"reads of 100 bytes", false, false, 100, 0, 0, false, false},
       &large,
       odd,
       Row::kAllRecords,
       0},
      {{"input open fails", true, false, kAll, 0, 0, false, false}, &small, in, Row::kNoRecords, 1},
      {{"output open fails", false, true, kAll, 0, 0, false, false},
       &small,
       out + odd,
       Row::kNoRecords,
       1},
      {{"output open fails, many blocks", false, true, kAll, 0, 0, false, false},
       &large,
       out + odd,
       Row::kNoRecords,
       1},
      {{"both opens fail", true, true, kAll, 0, 0, false, false},
       &small,
       in + out,
       Row::kNoRecords,
       1},
      {{"first read fails", false, false, kAll, 1, 0, false, false},
       &small,
       read,
       Row::kNoRecords,
       1},
      // The odd line's piece is never read whole.
      {{"a later read fails", false, false, 4096, 3, 0, false, false},
       &large,
       read,
       Row::kPrefix,
       1},
      // The key may go on past the cut: only the sound record is written.
      {{"a read fails right after a full piece", false, false, kAll, 2, 0, false, false},
       &cut,
       odd + read,
       Row::kAllRecords,
       1},
      {{"the last write fails", false, false, kAll, 0, 1, false, false},
       &small,
       odd + wrote,
       Row::kNoRecords,
       1},
      // Reported when it happens, before the odd line is read; the run
      // goes on and converts the rest.
      {{"a write in the middle fails", false, false, kAll, 0, 2, false, false},
       &large,
       wrote + odd,
       Row::kPrefix,
       1},
      // Every record that fits the block reaches the file before the write
      // that fails.
      {{"the last write fails, the first block full", false, false, kAll, 0, 2, false, false},
       &exact,
       odd + wrote,
       Row::kFirstBlock,
       1},
      {{"close fails", false, false, kAll, 0, 0, true, false},
       &small,
       odd + wrote,
       Row::kAllRecords,
       1},
      {{"write and close fail: one message", false, false, kAll, 0, 1, true, false},
       &small,
       odd + wrote,
       Row::kNoRecords,
       1},
      {{"console fails", false, false, kAll, 0, 0, false, true}, &small, "", Row::kAllRecords, 1},
      // A failed write that put part of its block in the file: the file
      // is cut back to its last whole record.
      {{"the last write fails in its second record", false, false, kAll, 0, 1, false, false, 200},
       &small,
       odd + wrote,
       Row::kWhole,
       1},
      {{"a write in the middle fails in a record", false, false, kAll, 0, 2, false, false, 1000},
       &large,
       wrote + odd,
       Row::kWhole,
       1},
      // The messages are kept out of the records: on the error console,
      // or nowhere when that is the output file too.
      {{"the console is the output file", true, false, kAll, 0, 0, false, false, 0, 1},
       &small,
       "",
       Row::kNoRecords,
       1,
       in},
      {{"the console is the output file, odd line", false, false, kAll, 0, 0, false, false, 0, 1},
       &small,
       "",
       Row::kAllRecords,
       0,
       odd},
      {{"the console is the input file", false, false, kAll, 0, 0, false, false, 0, 0, 1},
       &small,
       "",
       Row::kAllRecords,
       0,
       odd},
      {{"both consoles are the input file", false, false, kAll, 0, 0, false, false, 0, 0, 2},
       &small,
       "",
       Row::kAllRecords,
       0},
      {{"both consoles are the output file", false, false, kAll, 0, 0, false, false, 0, 2},
       &small,
       "",
       Row::kAllRecords,
       0},
      {{"both consoles are the output file, write fails", false, false, kAll, 0, 1, false, false, 0,
        2},
       &small,
       "",
       Row::kNoRecords,
       1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.faults.name);
    const int status = runWithFaults(row.faults, row.fixture->input);
    EXPECT_EQ(status, row.status);
    EXPECT_EQ(gFiles.console, row.console);
    EXPECT_EQ(gFiles.errors, row.errors);
    EXPECT_EQ(gFiles.misuse, "");
    const std::string& all = row.fixture->records;
    switch (row.records) {
      case Row::kAllRecords:
        EXPECT_TRUE(gFiles.output == all);
        break;
      case Row::kNoRecords:
        EXPECT_EQ(gFiles.output, "");
        break;
      case Row::kPrefix:
        EXPECT_GT(gFiles.output.size(), 0u);
        EXPECT_LT(gFiles.output.size(), all.size());
        EXPECT_TRUE(all.compare(0, gFiles.output.size(), gFiles.output) == 0);
        break;
      case Row::kWhole: {
        // Up to the last LF of what the file held, and a record was cut.
        ASSERT_GT(gFiles.reached, 0u);
        const std::string whole = all.substr(0, all.rfind('\n', gFiles.reached - 1) + 1);
        EXPECT_LT(whole.size(), gFiles.reached);
        EXPECT_TRUE(gFiles.output == whole)
            << gFiles.output.size() << " bytes, not " << whole.size();
        break;
      }
      case Row::kFirstBlock:
        EXPECT_TRUE(gFiles.output == row.fixture->firstBlock)
            << gFiles.output.size() << " bytes, not " << row.fixture->firstBlock.size();
        break;
    }
    if (!row.faults.outputOpenFails) {
      EXPECT_TRUE(gFiles.outputClosed);
    }
  }
}

// Each encoding writes its own text of the message, with its line break.
TEST(PrintMessage, Encodings) {
  const std::string utf8 = "\xe3\x82\xb9\xe3\x83\xac\xe3\x83\x83\xe3\x83\x89";  // スレッド
  const std::u16string utf16 = u"\u30b9\u30ec\u30c3\u30c9";
  const std::string utf16Bytes(reinterpret_cast<const char*>(utf16.data()), 2 * utf16.size());
  const std::u16string crlf16 = u"\r\n";
  const std::string crlf16Bytes(reinterpret_cast<const char*>(crlf16.data()), 4);
  const struct {
    ConsoleEncoding encoding;
    bool crlf;
    std::string console;
  } rows[] = {
      {ConsoleEncoding::kShiftJis, false, "\x83\x58\x83\x8c\x83\x62\x83\x68\n"},
      {ConsoleEncoding::kShiftJis, true, "\x83\x58\x83\x8c\x83\x62\x83\x68\r\n"},
      {ConsoleEncoding::kUtf8, false, utf8 + "\n"},
      {ConsoleEncoding::kUtf16, true, utf16Bytes + crlf16Bytes},
      {ConsoleEncoding::kUtf16, false, utf16Bytes + crlf16Bytes},  // always CR LF
  };
  const ConsoleMessage message = {text("\x83\x58\x83\x8c\x83\x62\x83\x68"),
                                  text("\xe3\x82\xb9\xe3\x83\xac\xe3\x83\x83\xe3\x83\x89"),
                                  text(u"\u30b9\u30ec\u30c3\u30c9")};
  for (const auto& row : rows) {
    gFiles = Files{};
    auto output = std::make_unique<BlockWriter>();
    initBlockWriter(output.get(), writeConsoleSink, nullptr);
    printMessage(Console{output.get(), row.encoding, row.crlf}, message);
    ASSERT_TRUE(flushBlocks(output.get()));
    EXPECT_TRUE(gFiles.console == row.console) << "encoding " << static_cast<int>(row.encoding);
  }
}

}  // namespace
}  // namespace kakolink
