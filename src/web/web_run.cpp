#include "web/web_run.h"

#include "common/messages.h"
#include "common/piece.h"
#include "conversion/odd_reason.h"
#include "reading/text_input.h"
#include "run/run_step.h"
#include "writing/block_writer.h"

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
  if (gSupply.available == 0) {
    if (!gSupply.fileDone) return kakolink::kReadLater;
    return gSupply.readFailed ? -1 : 0;
  }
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
kakolink::BlockWriter gRecords;
// What the run found so far.
struct Counts {
  std::size_t records;
  std::size_t oddLines;
  std::size_t oddPieces;
  std::size_t blankLines;
  std::size_t lines;  // lines begun: the number of the line a piece is in
};

// The line the last piece was in: whether it goes on in the next piece, and
// what its pieces so far were.
struct Line {
  bool begun;
  bool odd;    // a piece was odd
  bool blank;  // every piece was blank
};

Counts gCounts;
Line gLine;

// Counts the line that just ended.
void endLine() {
  if (gLine.blank) ++gCounts.blankLines;
  gLine.begun = false;
}

const kakolink::ConsoleMessage* messageOf(int which) {
  return which == 0 ? &kakolink::kMsgOddThreadKey : &kakolink::kMsgInputReadFailed;
}

}  // namespace

void kakolinkBegin() {
  gCounts = Counts{0, 0, 0, 0, 0};
  gSupply = Supply{0, false, false};
  gLine = Line{false, false, false};
  initTextInput(&gInput, readFromPage, nullptr);
  initBlockWriter(&gRecords, writeToPage, nullptr);
}

void kakolinkGo(std::size_t available, int fileDone, int readFailed) {
  using kakolink::RunStep;
  gSupply = Supply{available, fileDone != 0, readFailed != 0};
  kakolink::Piece piece;
  kakolink::OddReason reason;
  for (;;) {
    const RunStep step = convertNext(&gInput, &gRecords, &piece, &reason);
    if (step == RunStep::kNeedBytes) return;
    if (step == RunStep::kInputOver) break;
    if (!gLine.begun) {
      ++gCounts.lines;
      gLine = Line{true, false, true};
    }
    if (step == RunStep::kRecord) {
      ++gCounts.records;
      gLine.blank = false;
    } else if (step == RunStep::kOddLine) {
      ++gCounts.oddPieces;
      if (!gLine.odd) ++gCounts.oddLines;
      gLine.odd = true;
      gLine.blank = false;
      kakolinkTakeOddLine(gCounts.lines, static_cast<int>(reason), piece.text.data(),
                          piece.text.size());
    }
    // A piece that ends in LF ends its line; a longer line goes on.
    if (piece.text.back() == '\n') endLine();
  }
  // The input is over: its end, a Ctrl-Z or a read error. A last line
  // without a line break ends with it.
  if (gLine.begun) endLine();
  flushBlocks(&gRecords);
  kakolinkTakeCounts(gCounts.records, gCounts.oddLines, gCounts.oddPieces, gCounts.blankLines,
                     gInput.failed ? 1 : 0);
}

const char* kakolinkMessage(int which) { return messageOf(which)->utf8.data; }

std::size_t kakolinkMessageLength(int which) { return messageOf(which)->utf8.length; }

const char* kakolinkReasonName(int reason) {
  return reason >= 0 && reason < kakolink::kOddReasonCount ? kakolink::kOddReasonNames[reason]
                                                           : nullptr;
}
