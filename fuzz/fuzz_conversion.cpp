// libFuzzer target: arbitrary bytes through the whole conversion in memory,
// piece splitting included, with the invariants of the output checked;
// through every block indexer the machine runs; and through the run's step
// fed in chunks, as the page feeds it, which may not change a byte or a reason.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "common/bits.h"
#include "common/char_class.h"
#include "common/messages.h"
#include "conversion/archive_link.h"
#include "driver/batch_run.h"
#include "model/piece_model.h"
#include "reading/block_index.h"
#include "run/run_step.h"

namespace kakolink {
namespace {

void require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
  }
}

// Serves the input in reads of a size taken from its first byte, so that
// pieces straddle blocks at many places.
struct MemorySource {
  const char* data;
  std::size_t size;
  std::size_t chunk;
};

long readMemory(void* source, char* buffer, std::size_t capacity) {
  auto* memory = static_cast<MemorySource*>(source);
  const std::size_t count = std::min({capacity, memory->chunk, memory->size});
  std::memcpy(buffer, memory->data, count);
  memory->data += count;
  memory->size -= count;
  return static_cast<long>(count);
}

bool appendMemory(void* sink, const char* data, std::size_t length) {
  static_cast<std::string*>(sink)->append(data, length);
  return true;
}

// True when the piece has exactly six fields and the last, the key, is
// white space, a sign and digits that run to the piece's end.
bool keyRunsToCut(std::string_view piece) {
  if (piece.find('\0') != std::string_view::npos || !isDigit(piece.back())) return false;
  std::size_t fields = 0;
  for (std::size_t i = 0; i < piece.size(); ++i) {
    if (piece[i] != '/' && (i == 0 || piece[i - 1] == '/')) ++fields;
  }
  if (fields != 6) return false;
  std::string_view key = piece.substr(piece.rfind('/') + 1);
  key.remove_prefix(std::min(key.find_first_not_of(" \t\n\v\f\r"), key.size()));
  if (!key.empty() && (key[0] == '+' || key[0] == '-')) key.remove_prefix(1);
  return !key.empty() && key.find_first_not_of("0123456789") == std::string_view::npos;
}

// Takes `text` from the front of `rest`, or reports that it is not there.
bool take(std::string_view* rest, std::string_view text) {
  if (rest->substr(0, text.size()) != text) return false;
  rest->remove_prefix(text.size());
  return true;
}

std::string_view takeUntil(std::string_view* rest, char stop) {
  const std::size_t end = rest->find(stop);
  require(end != std::string_view::npos, "record field unterminated");
  const std::string_view field = rest->substr(0, end);
  rest->remove_prefix(end + 1);
  return field;
}

// One record: the template with the board twice, and directories that are
// the leading digits of the key.
void checkRecord(std::string_view record) {
  std::string_view rest = record;
  require(take(&rest, kRecordHead), "record head");
  const std::string_view board = takeUntil(&rest, '/');
  require(!board.empty() && board.size() <= kMaxBoardLength, "board");
  const std::string_view server = takeUntil(&rest, '.');
  require(!server.empty() && server.size() <= kMaxHostLength, "server name");
  require(take(&rest, kRecordDomain + 1), "board domain");
  require(take(&rest, board) && take(&rest, kRecordKako), "board twice");
  const std::string_view dir1 = takeUntil(&rest, '/');
  const std::string_view dir2 = takeUntil(&rest, '/');
  const std::string_view key = takeUntil(&rest, '.');
  require(rest == "dat\r\n", "record tail");
  require(key.find_first_not_of("0123456789") == std::string_view::npos && key[0] != '0',
          "key digits");
  const bool ten = key.size() == 10 && key <= "2147483647";
  const bool nine = key.size() == 9 && key[0] == '9';
  require(ten || nine, "key range");
  require(dir1 == key.substr(0, ten ? 4 : 2), "dir1 leads the key");
  require(dir2 == key.substr(0, ten ? 5 : 3), "dir2 leads the key");
}

// Every block indexer this machine runs marks the input as the portable
// one does.
void checkIndexers(const char* data, std::size_t size) {
  static testing::BuiltIndexer built[testing::kMaxIndexers];
  static const std::size_t count = testing::builtIndexers(built);
  const std::size_t words = (size + kBytesPerMarkWord - 1) / kBytesPerMarkWord;
  std::string block(data, size);
  block.resize(words * kBytesPerMarkWord, 'p');
  std::vector<std::uint64_t> want(2 * words);
  const std::size_t wantEnd =
      built[0].indexer.index(block.data(), words, want.data(), want.data() + words);
  for (std::size_t i = 1; i < count; ++i) {
    if (!built[i].runsHere) continue;
    std::vector<std::uint64_t> got(2 * words);
    const std::size_t gotEnd =
        built[i].indexer.index(block.data(), words, got.data(), got.data() + words);
    require(got == want && gotEnd == wantEnd, "indexers agree with the portable one");
  }
}

// The piece `text` read as an input of its own, then converted. A piece
// cut before a digit is read with a digit after it. A CR that stands before
// the piece's LF is written as CR CR LF, which reads as CR LF.
LineOutcome convertAlone(const testing::ModelPiece& piece, char* record, std::size_t* length,
                         OddReason* reason) {
  std::string bytes = piece.text;
  if (bytes.size() >= 2 && bytes.compare(bytes.size() - 2, 2, "\r\n") == 0)
    bytes.insert(bytes.size() - 1, "\r");
  if (piece.beforeDigit) bytes += '0';
  static TextInput alone;
  MemorySource source{bytes.data(), bytes.size(), bytes.size()};
  initTextInput(&alone, readMemory, &source);
  Piece read;
  require(readPiece(&alone, &read) == PieceRead::kPiece, "a piece read alone");
  require(read.text == piece.text, "the piece read alone");
  return convertLine(read, record, length, reason);
}

// Hands the input over in chunks, as the page does: no byte until the next
// chunk is given, then at most what it holds; 0 once all were given.
struct ChunkedSource {
  const char* data;
  std::size_t left;  // not yet given
  std::size_t held;  // given and not yet read
};

long readChunked(void* source, char* buffer, std::size_t capacity) {
  auto* chunks = static_cast<ChunkedSource*>(source);
  if (chunks->held == 0) return chunks->left == 0 ? 0 : kReadLater;
  const std::size_t count = std::min(capacity, chunks->held);
  std::memcpy(buffer, chunks->data, count);
  chunks->data += count;
  chunks->held -= count;
  return static_cast<long>(count);
}

// The records and the reasons of the odd pieces of the run's step, fed one
// byte at a time, so that the reader waits at every byte, or in chunks of
// sizes taken from the input's own bytes, from 1 to about 64 KiB.
std::string convertInChunks(const char* data, std::size_t size, bool byteByByte,
                            std::vector<OddReason>* oddPieces) {
  static TextInput input;
  static BlockWriter output;
  std::string records;
  ChunkedSource source{data, size, 0};
  initTextInput(&input, readChunked, &source);
  initBlockWriter(&output, appendMemory, &records);
  std::size_t next = 0;
  oddPieces->clear();
  Piece piece;
  OddReason reason;
  for (;;) {
    const RunStep step = convertNext(&input, &output, &piece, &reason);
    if (step == RunStep::kInputOver) break;
    if (step == RunStep::kOddLine) oddPieces->push_back(reason);
    if (step != RunStep::kNeedBytes) continue;
    require(source.held == 0 && source.left > 0, "more bytes asked for only when none are held");
    const auto b = static_cast<unsigned char>(data[next++ % size]);
    std::size_t chunk = b < 128 ? 1u + b % 8u : b < 224 ? 1u + b : 1u + (b - 224u) * 2048u;
    if (byteByByte) chunk = 1;
    source.held = std::min(chunk, source.left);
    source.left -= source.held;
  }
  require(flushBlocks(&output), "flush of the chunked records");
  return records;
}

}  // namespace
}  // namespace kakolink

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  using namespace kakolink;
  const char* data = reinterpret_cast<const char*>(bytes);
  checkIndexers(data, size);
  MemorySource source{data, size, size > 0 ? 1u + bytes[0] % 200u : 1u};
  std::string records;
  std::string console;
  // Large blocks: kept across runs rather than allocated for each.
  static TextInput input;
  static BlockWriter recordOutput;
  static BlockWriter consoleOutput;
  initTextInput(&input, readMemory, &source);
  initBlockWriter(&recordOutput, appendMemory, &records);
  initBlockWriter(&consoleOutput, appendMemory, &console);
  convertAll(&input, &recordOutput, Console{&consoleOutput, ConsoleEncoding::kShiftJis, false});
  require(flushBlocks(&recordOutput) && flushBlocks(&consoleOutput), "flush");

  // The same pieces, each read and converted as an input of its own, must
  // give the same output, and every piece that is not blank yields one
  // record or one warning.
  std::string expected;
  std::vector<OddReason> reasons;
  std::size_t recordCount = 0;
  for (const testing::ModelPiece& piece : testing::modelPieces(std::string_view(data, size))) {
    char record[kRecordRoom];
    std::size_t length = 0;
    OddReason reason;
    switch (convertAlone(piece, record, &length, &reason)) {
      case LineOutcome::kRecord:
        require(length <= kMaxRecordLength, "record length");
        // A key cut short by the piece's end would name another thread:
        // when the input goes on with a digit, the key field may not be
        // the piece's last field with its digits running to the end.
        if (piece.beforeDigit) require(!keyRunsToCut(piece.text), "key cut by the piece's end");
        expected.append(record, length);
        ++recordCount;
        break;
      case LineOutcome::kOddKey:
        require(static_cast<int>(reason) < kOddReasonCount, "a reason that has a name");
        reasons.push_back(reason);
        break;
      case LineOutcome::kBlank:
        break;
    }
  }
  require(records == expected, "streamed records equal piece-by-piece records");
  for (const bool byteByByte : {true, false}) {
    std::vector<OddReason> chunkedReasons;
    require(convertInChunks(data, size, byteByByte, &chunkedReasons) == records &&
                chunkedReasons == reasons,
            "records and reasons in chunks equal those of one stream");
  }
  std::string warning(kMsgOddThreadKey.shiftJis.data, kMsgOddThreadKey.shiftJis.length);
  warning += '\n';
  require(console.size() == reasons.size() * warning.size(), "one warning per odd piece");
  for (std::size_t at = 0; at < console.size(); at += warning.size()) {
    require(console.compare(at, warning.size(), warning) == 0, "warning text");
  }

  std::size_t start = 0;
  std::size_t seen = 0;
  for (std::size_t at = 0; at < records.size(); ++at) {
    if (records[at] != '\n') continue;
    require(at > 0 && records[at - 1] == '\r', "LF without CR");
    checkRecord(std::string_view(records).substr(start, at + 1 - start));
    start = at + 1;
    ++seen;
  }
  require(start == records.size() && seen == recordCount, "whole records");
  return 0;
}
