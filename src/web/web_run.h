// The page's own layer: the run of the program, with the page's file in
// place of uho.txt and the page in place of yaranaika.txt and the console.
// It is built for WebAssembly and driven by the page's worker (worker.js),
// which gives the functions below that it calls back.
#pragma once

#include <cstddef>

extern "C" {

// Given by the worker. Reads up to `capacity` more bytes of the file into
// `buffer`: the count, 0 at its end, or a negative value when it cannot be
// read.
long kakolinkReadFile(char* buffer, std::size_t capacity);
// Takes `length` bytes of records, in order, each ending in CR LF.
void kakolinkTakeRecords(const char* data, std::size_t length);
// Takes an odd line's piece: the number of its line, counted from 1, and
// its bytes (a line of more than 127 bytes gives several pieces).
void kakolinkTakeOddLine(std::size_t line, const char* data, std::size_t length);

// What a run found.
struct KakolinkCounts {
  std::size_t records;
  std::size_t oddLines;    // pieces that warned, as the program's console counts them
  std::size_t blankLines;  // blank pieces, passed over without a word
  std::size_t lines;       // lines begun
  int readFailed;          // 1 when reading stopped at an error
};

// Converts the whole file, as the program does uho.txt, and returns the
// counts (in a record that stays until the next run).
const KakolinkCounts* kakolinkRun();

// The program's console messages in UTF-8, without line breaks: 0 the odd
// key, 1 the failed read. Their lengths through kakolinkMessageLength.
const char* kakolinkMessage(int which);
std::size_t kakolinkMessageLength(int which);

// The archive host and board domain this page was built with.
const char* kakolinkArchiveHost();
const char* kakolinkBoardDomain();
}
