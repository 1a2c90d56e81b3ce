#include "web/web_run.h"

#include "common/messages.h"
#include "common/piece.h"
#include "common/settings.h"
#include "conversion/archive_link.h"
#include "driver/text_output.h"
#include "reading/text_input.h"

namespace {

long readFromPage(void* /*source*/, char* buffer, std::size_t capacity) {
  return kakolinkReadFile(buffer, capacity);
}

bool writeToPage(void* /*sink*/, const char* data, std::size_t length) {
  kakolinkTakeRecords(data, length);
  return true;
}

// The blocks are large, so they live outside the stack.
kakolink::TextInput gInput;
kakolink::TextOutput gRecords;
KakolinkCounts gCounts;

const kakolink::ConsoleMessage* messageOf(int which) {
  return which == 0 ? &kakolink::kMsgOddThreadKey : &kakolink::kMsgInputReadFailed;
}

}  // namespace

const KakolinkCounts* kakolinkRun() {
  using kakolink::LineOutcome;
  gCounts = KakolinkCounts{0, 0, 0, 0, 0};
  initTextInput(&gInput, readFromPage, nullptr);
  initTextOutput(&gRecords, writeToPage, nullptr);
  kakolink::Piece piece;
  bool lineBegun = false;
  while (readPiece(&gInput, &piece)) {
    if (!lineBegun) ++gCounts.lines;
    // A piece that ends in LF ends its line; a longer line goes on.
    lineBegun = piece.text.back() != '\n';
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
  flushText(&gRecords);
  gCounts.readFailed = gInput.failed ? 1 : 0;
  return &gCounts;
}

const char* kakolinkMessage(int which) { return messageOf(which)->utf8.data; }

std::size_t kakolinkMessageLength(int which) { return messageOf(which)->utf8.length; }

const char* kakolinkArchiveHost() { return kakolink::kArchiveHost; }

const char* kakolinkBoardDomain() { return kakolink::kBoardDomain; }
