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
// Takes an odd piece, one for each of the program's console warnings: the
// number of its line, counted from 1, why it is odd (a reason that
// kakolinkReasonName names), and its bytes. A line of more than 127 bytes
// gives several pieces, each under the line's number.
void kakolinkTakeOddLine(std::size_t line, int reason, const char* data, std::size_t length);

// Takes what a run found, once it is over and its records are all taken.
// Lines are those of the file: a line that runs past 127 bytes is one line,
// however many pieces it is read in, and the last line counts whether or
// not a line break ends it.
//   records     the records written (a long line may give more than one)
//   oddLines    the lines with at least one odd piece
//   oddPieces   the odd pieces: as many as kakolinkTakeOddLine took, and as
//               the program's console warns
//   blankLines  the lines of nothing but white space (before any NUL),
//               passed over without a word
//   readFailed  1 when reading stopped at an error
void kakolinkTakeCounts(std::size_t records, std::size_t oddLines, std::size_t oddPieces,
                        std::size_t blankLines, int readFailed);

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

// The name of the reason an odd piece is odd, from 0 up: a short ASCII word,
// NUL-terminated, that stays the same from one version to the next (new
// reasons only ever come after the last); nullptr past the last reason.
//   fields  fewer than six fields split at "/"
//   host    a host (field 2) over 31 bytes
//   board   a board (field 5) over 15 bytes
//   dots    a host made only of dots
//   cut     the key runs to the 127-byte cut and its line goes on with a
//           digit (or a read error): only the key's start is in the piece
//   key     no key: no digit in field 6 after its blanks and sign, or zero
//   sign    a "-" before the key
//   short   a key of fewer than ten digits, and not nine starting with 9
//   large   a key above 2147483647
const char* kakolinkReasonName(int reason);
}
