#include "driver/batch_run.h"

#include "common/messages.h"
#include "conversion/archive_link.h"
#include "driver/native_file.h"

namespace kakolink {
namespace {

long readFromFile(void* source, char* buffer, std::size_t capacity) {
  return readFile(*static_cast<int*>(source), buffer, capacity);
}

bool writeToFile(void* sink, const char* data, std::size_t length) {
  return writeFile(*static_cast<int*>(sink), data, length);
}

void printMessage(TextOutput* console, ConsoleMessage message) {
  writeLine(console, message.bytes, message.length);
}

// The blocks are large, so they live outside the stack.
TextInput gInput;
TextOutput gRecords;
TextOutput gConsole;

}  // namespace

void convertAll(TextInput* input, TextOutput* records, TextOutput* console) {
  char* piece;
  std::size_t length;
  while (readPiece(input, &piece, &length)) {
    // The record is built in place, at the end of the buffered output.
    char* record = lineSpace(records, kRecordRoom);
    std::size_t recordLength;
    switch (convertLine(TextSpan{piece, length}, record, &recordLength)) {
      case LineOutcome::kRecord:
        endLine(records, recordLength);
        break;
      case LineOutcome::kOddKey:
        printMessage(console, kMsgOddThreadKey);
        break;
      case LineOutcome::kBlank:
        break;
    }
  }
}

int runBatch() {
  int consoleFile = standardOutput();
  initTextOutput(&gConsole, writeToFile, &consoleFile, kConsoleUsesCrLf);

  // Both opens are attempted whatever the other's outcome, so a missing
  // input still leaves an empty output file behind.
  int inputFile = openInputFile(kInputFileName);
  if (inputFile == kNoFile) printMessage(&gConsole, kMsgInputOpenFailed);
  int outputFile = openOutputFile(kOutputFileName);
  if (outputFile == kNoFile) printMessage(&gConsole, kMsgOutputOpenFailed);

  initTextOutput(&gRecords, outputFile == kNoFile ? nullptr : writeToFile,
                 &outputFile, true);
  bool ok = inputFile != kNoFile;
  if (inputFile != kNoFile) {
    initTextInput(&gInput, readFromFile, &inputFile);
    convertAll(&gInput, &gRecords, &gConsole);
    ok = !gInput.failed;
    closeFile(inputFile);
  }
  if (!flushText(&gRecords)) ok = false;
  if (outputFile != kNoFile && !closeFile(outputFile)) ok = false;
  if (!flushText(&gConsole)) ok = false;
  return ok ? 0 : 1;
}

}  // namespace kakolink
