// Raw access to the two files and to standard output: bytes in and out,
// untranslated. One implementation per platform.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/messages.h"

namespace kakolink {

inline constexpr int kNoFile = -1;

// True where console line breaks are CR LF (Windows), false where LF.
extern const bool kConsoleUsesCrLf;

// Makes sure the three standard files are open before any other file is:
// descriptors 0, 1 and 2 that are closed (on Windows, a standard handle or
// a C runtime descriptor that is missing) are opened on the null device,
// for reading (0) or writing (1, 2), so that no file of the run can take
// their place. False when the null device cannot be opened.
bool openStandardFiles();

// Opens `name` for reading. Returns kNoFile when it cannot be opened or is
// a folder.
int openInputFile(const char* name);

// Opens `name` for writing, creating or emptying it. Returns kNoFile on
// failure, and also, with nothing emptied, when `name` is the file `input`
// (kNoFile for none) under another name: a hard or symbolic link. The
// check is made on the open files themselves, before emptying, so nothing
// can swap the file in between.
int openOutputFile(const char* name, int input);

// The descriptor of standard output, set up for untranslated bytes, and so
// that a write to it that cannot be made fails and ends nothing (a pipe
// whose reader is gone, say).
int standardOutput();

// The descriptor of standard error, set up as standardOutput's.
int standardError();

// True when the two open files are one: the same device and inode on
// POSIX, the same volume and file index on Windows. False where either
// cannot be told (a descriptor not open, say).
bool sameFile(int first, int second);

// How messages to `console` can be read: UTF-16 on a Windows console,
// UTF-8 on a POSIX terminal whose locale's character set is UTF-8, and
// Shift_JIS bytes everywhere else (a file, a pipe, any other terminal).
ConsoleEncoding consoleEncoding(int console);

// Writes console text: bytes, or for a console whose encoding is kUtf16,
// UTF-16 code units (`length` counts bytes). False on any error.
bool writeConsole(int console, const char* data, std::size_t length);

// Reads up to `capacity` bytes. Returns the count, 0 at the end of the file,
// or -1 on a read error.
long readFile(int file, char* buffer, std::size_t capacity);

// Writes all `length` bytes. Returns how many were written: `length`, or
// fewer where an error (a full disk, say) stopped it.
std::size_t writeFile(int file, const char* data, std::size_t length);

// Cuts the file `file` down to its first `length` bytes. False where that
// cannot be done (a device, a pipe).
bool cutFile(int file, std::uint64_t length);

// Closes `file`; false when the close reports an error.
bool closeFile(int file);

}  // namespace kakolink
