// The page's own layer: the run of the program, with the page's file in
// place of uho.txt and the page in place of yaranaika.txt and the console.
// It is built for WebAssembly and driven by the page's worker (worker.js),
// which reads the file in chunks, ahead of the conversion, and gives the
// functions below that it calls back.
#pragma once

#include <cstddef>

extern "C" {

// Given by the worker. Copies the next `count` bytes of the file, which it
// holds, into `buffer`.
void kakolinkTakeBytes(char* buffer, std::size_t count);
// Takes `length` bytes of records, in order, each ending in CR LF.
void kakolinkTakeRecords(const char* data, std::size_t length);
// Takes an odd line's piece: the number of its line, counted from 1, and
// its bytes (a line of more than 127 bytes gives several pieces).
void kakolinkTakeOddLine(std::size_t line, const char* data, std::size_t length);

// Takes what a run found, once it is over and its records are all taken:
// the records, the pieces that warned (as the program's console counts
// them), the blank pieces passed over without a word, and 1 when reading
// stopped at an error.
void kakolinkTakeCounts(std::size_t records, std::size_t oddLines, std::size_t blankLines,
                        int readFailed);

// Starts a run.
void kakolinkBegin();

// Converts what `available` more bytes of the file allow, as the program
// does uho.txt. `fileDone` says that no byte follows them (the end of the
// file, or with `readFailed`, a read error). Once the input is over (its
// end, a Ctrl-Z or a read error), the records are flushed and the counts
// given; until then it returns when it needs more bytes.
void kakolinkGo(std::size_t available, int fileDone, int readFailed);

// The program's console messages in UTF-8, without line breaks: 0 the odd
// key, 1 the failed read. Their lengths through kakolinkMessageLength.
const char* kakolinkMessage(int which);
std::size_t kakolinkMessageLength(int which);
}
