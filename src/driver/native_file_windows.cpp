#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "driver/native_file.h"

namespace kakolink {

const bool kConsoleUsesCrLf = true;

// Files are opened in binary mode: the project's own text layer does the
// line-break translation, byte for byte as the C runtime's text mode would.
int openInputFile(const char* name) {
  const int file = _open(name, _O_RDONLY | _O_BINARY);
  if (file == kNoFile) return kNoFile;
  struct _stat64 info;
  if (_fstat64(file, &info) != 0 || (info.st_mode & _S_IFMT) == _S_IFDIR) {
    _close(file);
    return kNoFile;
  }
  return file;
}

namespace {

// True when the two open files are one: the same volume and file index.
bool sameFile(int first, int second) {
  BY_HANDLE_FILE_INFORMATION a;
  BY_HANDLE_FILE_INFORMATION b;
  const auto handle = [](int file) { return reinterpret_cast<HANDLE>(_get_osfhandle(file)); };
  return GetFileInformationByHandle(handle(first), &a) &&
         GetFileInformationByHandle(handle(second), &b) &&
         a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

}  // namespace

int openOutputFile(const char* name, int input) {
  const int file = _open(name, _O_WRONLY | _O_CREAT | _O_BINARY, _S_IREAD | _S_IWRITE);
  if (file == kNoFile) return kNoFile;
  bool usable = input == kNoFile || !sameFile(input, file);
  // Only a file on disk has contents to empty; a device such as NUL has
  // none.
  if (usable && GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(file))) == FILE_TYPE_DISK) {
    usable = _chsize_s(file, 0) == 0;
  }
  if (!usable) {
    _close(file);
    return kNoFile;
  }
  return file;
}

int standardOutput() {
  const int file = _fileno(stdout);
  _setmode(file, _O_BINARY);
  return file;
}

namespace {

HANDLE handleOf(int file) { return reinterpret_cast<HANDLE>(_get_osfhandle(file)); }

// A console, rather than a file or a pipe, takes UTF-16 text.
bool isConsole(int file) {
  DWORD mode;
  return GetConsoleMode(handleOf(file), &mode) != 0;
}

}  // namespace

ConsoleEncoding consoleEncoding(int console) {
  return isConsole(console) ? ConsoleEncoding::kUtf16 : ConsoleEncoding::kShiftJis;
}

bool writeConsole(int console, const char* data, std::size_t length) {
  if (!isConsole(console)) return writeFile(console, data, length);
  // The units are copied out of the byte buffer, a part at a time.
  wchar_t units[512];
  while (length >= sizeof(wchar_t)) {
    const std::size_t count = std::min(length / sizeof(wchar_t), std::size(units));
    std::memcpy(units, data, count * sizeof(wchar_t));
    DWORD written = 0;
    if (!WriteConsoleW(handleOf(console), units, static_cast<DWORD>(count), &written, nullptr) ||
        written == 0) {
      return false;
    }
    data += written * sizeof(wchar_t);
    length -= written * sizeof(wchar_t);
  }
  return true;
}

long readFile(int file, char* buffer, std::size_t capacity) {
  if (capacity > INT_MAX) capacity = INT_MAX;
  return _read(file, buffer, static_cast<unsigned>(capacity));
}

bool writeFile(int file, const char* data, std::size_t length) {
  while (length > 0) {
    const unsigned chunk = length > INT_MAX ? INT_MAX : static_cast<unsigned>(length);
    const int count = _write(file, data, chunk);
    if (count <= 0) return false;
    data += count;
    length -= static_cast<std::size_t>(count);
  }
  return true;
}

bool closeFile(int file) { return _close(file) == 0; }

}  // namespace kakolink
