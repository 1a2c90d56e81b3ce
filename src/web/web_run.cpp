#include "web/web_run.h"

#include "common/messages.h"
#include "common/piece.h"
#include "conversion/archive_link.h"
#include "driver/text_output.h"
#include "reading/text_input.h"

namespace {

// What the worker holds of the file and has not yet handed on, and whether
// more follows.
struct Supply {
  std::size_t available;
  bool fileDone;
  bool readFailed;
};

Supply gSupply;

long readFromPage(void* /*source*/, char* buffer, std::size_t capacity) {
  if (gSupply.available == 0) return gSupply.readFailed ? -1 : 0;
  const std::size_t count = capacity < gSupply.available ? capacity : gSupply.available;
  kakolinkTakeBytes(buffer, count);
  gSupply.available -= count;
  return static_cast<long>(count);
}

bool writeToPage(void* /*sink*/, const char* data, std::size_t length) {
  kakolinkTakeRecords(data, length);
  return true;
}

// The blocks are large, so they live outside the stack.
kakolink::TextInput gInput;
kakolink::TextOutput gRecords;
// What the run found so far.
struct Counts {
  std::size_t records;
  std::size_t oddLines;
  std::size_t blankLines;
  std::size_t lines;  // lines begun: the number of the line a piece is in
};

Counts gCounts;
bool gLineBegun;

const kakolink::ConsoleMessage* messageOf(int which) {
  return which == 0 ? &kakolink::kMsgOddThreadKey : &kakolink::kMsgInputReadFailed;
}

// Whether the reader may need more bytes than the worker holds to cut the
// next piece: it looks at most kPieceLookahead bytes ahead, and a read of
// nothing would end the input.
bool mayRunDry() {
  return !gSupply.fileDone &&
         (gInput.end - gInput.begin) + gSupply.available < kakolink::kPieceLookahead;
}

}  // namespace

void kakolinkBegin() {
  gCounts = Counts{0, 0, 0, 0};
  gSupply = Supply{0, false, false};
  gLineBegun = false;
  initTextInput(&gInput, readFromPage, nullptr);
  initTextOutput(&gRecords, writeToPage, nullptr);
}

void kakolinkGo(std::size_t available, int fileDone, int readFailed) {
  using kakolink::LineOutcome;
  gSupply = Supply{available, fileDone != 0, readFailed != 0};
  kakolink::Piece piece;
  for (;;) {
    if (mayRunDry()) return;
    if (!readPiece(&gInput, &piece)) break;
    if (!gLineBegun) ++gCounts.lines;
    // A piece that ends in LF ends its line; a longer line goes on.
    gLineBegun = piece.text.back() != '\n';
    char* record = reserveBytes(&gRecords, kakolink::kRecordRoom);
    std::size_t length = 0;
    switch (convertLine(piece, record, &length)) {
      case LineOutcome::kRecord:
        commitBytes(&gRecords, length);
        ++gCounts.records;
        break;
      case LineOutcome::kOddKey:
        ++gCounts.oddLines;
        kakolinkTakeOddLine(gCounts.lines, piece.text.data(), piece.text.size());
        break;
      case LineOutcome::kBlank:
        ++gCounts.blankLines;
        break;
    }
  }
  // The input is over: its end, a Ctrl-Z or a read error.
  flushText(&gRecords);
  kakolinkTakeCounts(gCounts.records, gCounts.oddLines, gCounts.blankLines,
                     gInput.failed ? 1 : 0);
}

const char* kakolinkMessage(int which) { return messageOf(which)->utf8.data; }

std::size_t kakolinkMessageLength(int which) { return messageOf(which)->utf8.length; }
