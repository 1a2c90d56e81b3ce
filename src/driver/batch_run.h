// The whole run: "uho.txt" in, "yaranaika.txt" out, messages on the console.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/messages.h"
#include "reading/text_input.h"
#include "writing/block_writer.h"

namespace kakolink {

// The file operations a run uses, as in native_file.h. The program passes
// the platform's own; the tests pass layers that fail on purpose.
struct FileLayer {
  int (*openInput)(const char* name);
  int (*openOutput)(const char* name, int input);
  long (*read)(int file, char* buffer, std::size_t capacity);
  std::size_t (*write)(int file, const char* data, std::size_t length);
  bool (*cut)(int file, std::uint64_t length);
  bool (*close)(int file);
  bool (*sameFile)(int first, int second);
  bool (*writeConsole)(int console, const char* data, std::size_t length);
  int console;  // the file that standard output is
  ConsoleEncoding consoleEncoding;
  int errorConsole;  // the file that standard error is
  ConsoleEncoding errorConsoleEncoding;
};

// Where messages go, how they are encoded there, and how their lines end.
struct Console {
  BlockWriter* output;
  ConsoleEncoding encoding;
  bool crlf;  // lines end in CR LF (in UTF-16 they always do), else in LF
};

// Appends `message` to the console in its encoding, with its line break.
void printMessage(Console console, const ConsoleMessage& message);

// Converts every piece of `input` in order: each record goes to `records`,
// each odd-key warning to `console`, blank pieces nowhere. The first time
// writing `records` fails, kMsgOutputWriteFailed goes to `console`; an
// output that had failed (or was never opened) before the call is not
// reported again. A source that has no byte yet ends it as the end does:
// the program's files always have one.
void convertAll(TextInput* input, BlockWriter* records, Console console);

// Opens the two files in the working directory through `files`, converts
// the input and reports on the console what cannot be opened, read or
// written. Messages never go into the files: where the console is the
// output or the input file itself, they go to the error console instead,
// and nowhere where that is one of them too. A write that fails leaves the file
// cut back to its last whole record, where the file can be cut. Returns
// the exit status: 0 when the input was read to its end, every record
// reached the file and the console was written (or left out as above), 1
// otherwise.
int runBatchWith(const FileLayer& files);

// runBatchWith on the platform's own files, standard output and standard
// error, once the standard files are open; 1 at once where they cannot be.
int runBatch();

}  // namespace kakolink
