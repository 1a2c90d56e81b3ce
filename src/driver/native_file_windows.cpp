#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "driver/native_file.h"

namespace kakolink {

const bool kConsoleUsesCrLf = true;

bool openStandardFiles() {
  const DWORD kinds[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  for (int file = 0; file < 3; ++file) {
    const HANDLE handle = GetStdHandle(kinds[file]);
    // The C runtime marks a descriptor it found no handle for with -1 or
    // -2, and never gives the number to another file.
    const std::intptr_t runtime = _get_osfhandle(file);
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE && runtime != -1 && runtime != -2) {
      continue;
    }
    const int null = _open("NUL", (file == 0 ? _O_RDONLY : _O_WRONLY) | _O_BINARY);
    if (null == kNoFile) return false;
    const bool moved = _dup2(null, file) == 0;
    _close(null);
    if (!moved || !SetStdHandle(kinds[file], reinterpret_cast<HANDLE>(_get_osfhandle(file)))) {
      return false;
    }
  }
  return true;
}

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

bool sameFile(int first, int second) {
  const auto handle = [](int file) { return reinterpret_cast<HANDLE>(_get_osfhandle(file)); };
  // The 128-bit file ID and the volume serial (Windows 8 on). A serial of
  // 0 is one that could not be told: Wine gives it for a handle that it
  // was handed by a POSIX parent (`kakolink.exe > yaranaika.txt` from a
  // shell). The IDs then decide; where they mislead, the messages go to
  // standard error, no worse.
  FILE_ID_INFO a;
  FILE_ID_INFO b;
  if (GetFileInformationByHandleEx(handle(first), FileIdInfo, &a, sizeof a) &&
      GetFileInformationByHandleEx(handle(second), FileIdInfo, &b, sizeof b)) {
    return std::memcmp(&a.FileId, &b.FileId, sizeof a.FileId) == 0 &&
           (a.VolumeSerialNumber == b.VolumeSerialNumber || a.VolumeSerialNumber == 0 ||
            b.VolumeSerialNumber == 0);
  }
  BY_HANDLE_FILE_INFORMATION c;
  BY_HANDLE_FILE_INFORMATION d;
  return GetFileInformationByHandle(handle(first), &c) &&
         GetFileInformationByHandle(handle(second), &d) &&
         c.dwVolumeSerialNumber == d.dwVolumeSerialNumber && c.nFileIndexHigh == d.nFileIndexHigh &&
         c.nFileIndexLow == d.nFileIndexLow;
}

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

// Descriptors 1 and 2 rather than those of the C runtime's streams: a
// stream with no handle at the start has none (-2), while the descriptors
// have the null device by now.
int standardOutput() {
  _setmode(1, _O_BINARY);
  return 1;
}

int standardError() {
  _setmode(2, _O_BINARY);
  return 2;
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
  if (!isConsole(console)) return writeFile(console, data, length) == length;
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

std::size_t writeFile(int file, const char* data, std::size_t length) {
  const long long start = _telli64(file);
  std::size_t written = 0;
  while (written < length) {
    const std::size_t left = length - written;
    const unsigned chunk = left > INT_MAX ? INT_MAX : static_cast<unsigned>(left);
    const int count = _write(file, data + written, chunk);
    if (count <= 0) break;
    written += static_cast<std::size_t>(count);
  }
  // A write that fails may have put part of its bytes in the file and said
  // none (Wine, on a full disk): the file's position tells how far it got.
  if (written < length && start >= 0) {
    const long long end = _telli64(file);
    if (end > start && static_cast<unsigned long long>(end - start) > written) {
      written = std::min(length, static_cast<std::size_t>(end - start));
    }
  }
  return written;
}

bool cutFile(int file, std::uint64_t length) {
  if (length > static_cast<std::uint64_t>(INT64_MAX)) return false;
  return _chsize_s(file, static_cast<long long>(length)) == 0;
}

bool closeFile(int file) { return _close(file) == 0; }

}  // namespace kakolink
