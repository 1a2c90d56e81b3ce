#include "driver/batch_run.h"

#include "common/messages.h"
#include "driver/native_file.h"
#include "run/run_step.h"

namespace kakolink {
namespace {

// One open file of a run, with the layer it is reached through.
struct LayerFile {
  const FileLayer* files;
  int file;
};

long readFromLayer(void* source, char* buffer, std::size_t capacity) {
  const auto* from = static_cast<LayerFile*>(source);
  return from->files->read(from->file, buffer, capacity);
}

// The output file, with the length it had after its last whole block.
struct OutputFile {
  const FileLayer* files;
  int file;
  std::uint64_t length;
};

bool writeRecords(void* sink, const char* data, std::size_t length) {
  auto* to = static_cast<OutputFile*>(sink);
  const std::size_t written = to->files->write(to->file, data, length);
  if (written == length) {
    to->length += length;
    return true;
  }
  // A block holds whole records only, each ending in the only LF it has:
  // what was written of it is kept up to its last LF, and the rest of a
  // record cut by the failure goes.
  std::size_t whole = written;
  while (whole > 0 && data[whole - 1] != '\n') --whole;
  to->files->cut(to->file, to->length + whole);
  return false;
}

bool dropBytes(void*, const char*, std::size_t) { return true; }

// True when `console` is one of the run's two files.
bool isFileOfRun(const FileLayer& files, int console, int input, int output) {
  return (output != kNoFile && files.sameFile(console, output)) ||
         (input != kNoFile && files.sameFile(console, input));
}

bool writeConsoleOfLayer(void* sink, const char* data, std::size_t length) {
  const auto* to = static_cast<LayerFile*>(sink);
  return to->files->writeConsole(to->file, data, length);
}

// The blocks are large, so they live outside the stack.
TextInput gInput;
BlockWriter gRecords;
BlockWriter gConsole;

}  // namespace

void printMessage(Console console, const ConsoleMessage& message) {
  switch (console.encoding) {
    case ConsoleEncoding::kShiftJis:
      writeBytes(console.output, message.shiftJis.data, message.shiftJis.length);
      break;
    case ConsoleEncoding::kUtf8:
      writeBytes(console.output, message.utf8.data, message.utf8.length);
      break;
    case ConsoleEncoding::kUtf16: {
      // A console that takes UTF-16 is a Windows one: its lines end in CR LF.
      constexpr char16_t kBreak[] = u"\r\n";
      writeBytes(console.output, reinterpret_cast<const char*>(message.utf16.data),
                 message.utf16.length * sizeof(char16_t));
      writeBytes(console.output, reinterpret_cast<const char*>(kBreak), 2 * sizeof(char16_t));
      return;
    }
  }
  if (console.crlf) {
    writeBytes(console.output, "\r\n", 2);
  } else {
    writeBytes(console.output, "\n", 1);
  }
}

void convertAll(TextInput* input, BlockWriter* records, Console console) {
  bool failureReported = records->failed;
  Piece piece;
  // The console says the same for every reason.
  OddReason reason;
  for (;;) {
    const RunStep step = convertNext(input, records, &piece, &reason);
    if (records->failed && !failureReported) {
      printMessage(console, kMsgOutputWriteFailed);
      failureReported = true;
    }
    if (step == RunStep::kOddLine) {
      printMessage(console, kMsgOddThreadKey);
    } else if (step == RunStep::kInputOver || step == RunStep::kNeedBytes) {
      return;
    }
  }
}

int runBatchWith(const FileLayer& files) {
  // Both opens are attempted whatever the other's outcome, so a missing
  // input still leaves an empty output file behind. The output is not
  // emptied when it is the input under another name.
  LayerFile input{&files, files.openInput(kInputFileName)};
  OutputFile output{&files, files.openOutput(kOutputFileName, input.file), 0};

  // A console that is the output file (`kakolink > yaranaika.txt`) would
  // put the messages among the records, and one that is the input
  // (`kakolink >> uho.txt`) would feed them back in as odd lines, without
  // end: they go to the error console, or nowhere where that is one of the
  // files too.
  LayerFile consoleFile{&files, files.console};
  ConsoleEncoding encoding = files.consoleEncoding;
  WriteFunction consoleSink = writeConsoleOfLayer;
  if (isFileOfRun(files, files.console, input.file, output.file)) {
    consoleFile.file = files.errorConsole;
    encoding = files.errorConsoleEncoding;
    if (isFileOfRun(files, files.errorConsole, input.file, output.file)) consoleSink = dropBytes;
  }
  initBlockWriter(&gConsole, consoleSink, &consoleFile);
  const Console console{&gConsole, encoding, kConsoleUsesCrLf};
  if (input.file == kNoFile) printMessage(console, kMsgInputOpenFailed);
  if (output.file == kNoFile) printMessage(console, kMsgOutputOpenFailed);

  initBlockWriter(&gRecords, output.file == kNoFile ? nullptr : writeRecords, &output);
  bool ok = input.file != kNoFile;
  if (input.file != kNoFile) {
    initTextInput(&gInput, readFromLayer, &input);
    convertAll(&gInput, &gRecords, console);
    if (gInput.failed) {
      printMessage(console, kMsgInputReadFailed);
      ok = false;
    }
    files.close(input.file);
  }
  // A write of the last block, or the close, may be the first to fail.
  const bool failedBefore = gRecords.failed;
  bool written = flushBlocks(&gRecords);
  if (output.file != kNoFile && !files.close(output.file)) written = false;
  if (!written) {
    ok = false;
    if (output.file != kNoFile && !failedBefore) printMessage(console, kMsgOutputWriteFailed);
  }
  // A console that cannot be written has no way left to say so.
  if (!flushBlocks(&gConsole)) ok = false;
  return ok ? 0 : 1;
}

int runBatch() {
  // A closed standard file would be taken by the first file opened, and
  // the messages would go into it; with no null device to hold its place,
  // nothing is opened at all. Marked unlikely: as a plain branch, GCC
  // compiled the conversion loop inlined below it into 3% more
  // instructions.
  if (!openStandardFiles()) [[unlikely]] {
    return 1;
  }
  const int console = standardOutput();
  const int errorConsole = standardError();
  const FileLayer native = {openInputFile, openOutputFile,
                            readFile,      writeFile,
                            cutFile,       closeFile,
                            sameFile,      writeConsole,
                            console,       consoleEncoding(console),
                            errorConsole,  consoleEncoding(errorConsole)};
  return runBatchWith(native);
}

}  // namespace kakolink
