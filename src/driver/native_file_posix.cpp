#include <fcntl.h>
#include <langinfo.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <clocale>
#include <csignal>

#include "driver/native_file.h"

namespace kakolink {

const bool kConsoleUsesCrLf = false;

int openInputFile(const char* name) {
  const int file = open(name, O_RDONLY | O_CLOEXEC);
  if (file == kNoFile) return kNoFile;
  // A folder opens on POSIX but cannot be read as a file.
  struct stat info;
  if (fstat(file, &info) != 0 || S_ISDIR(info.st_mode)) {
    close(file);
    return kNoFile;
  }
  return file;
}

int openOutputFile(const char* name, int input) {
  const int file = open(name, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (file == kNoFile) return kNoFile;
  struct stat output;
  struct stat source;
  bool usable = fstat(file, &output) == 0;
  if (usable && input != kNoFile) {
    usable = fstat(input, &source) == 0 &&
             !(output.st_dev == source.st_dev && output.st_ino == source.st_ino);
  }
  // Only a regular file has contents to empty; a device such as a
  // terminal has none.
  if (usable && S_ISREG(output.st_mode)) usable = ftruncate(file, 0) == 0;
  if (!usable) {
    close(file);
    return kNoFile;
  }
  return file;
}

int standardOutput() {
  // A console whose reader has gone (`kakolink | head`) must not end the
  // run before the records are written: the write fails with EPIPE
  // instead, as a full disk's does.
  std::signal(SIGPIPE, SIG_IGN);
  return STDOUT_FILENO;
}

ConsoleEncoding consoleEncoding(int console) {
  if (isatty(console) != 1 || std::setlocale(LC_CTYPE, "") == nullptr) {
    return ConsoleEncoding::kShiftJis;
  }
  const char* set = nl_langinfo(CODESET);
  const bool utf8 =
      set != nullptr && (strcasecmp(set, "UTF-8") == 0 || strcasecmp(set, "UTF8") == 0);
  return utf8 ? ConsoleEncoding::kUtf8 : ConsoleEncoding::kShiftJis;
}

bool writeConsole(int console, const char* data, std::size_t length) {
  return writeFile(console, data, length);
}

long readFile(int file, char* buffer, std::size_t capacity) {
  if (capacity > SSIZE_MAX) capacity = SSIZE_MAX;
  for (;;) {
    const ssize_t count = read(file, buffer, capacity);
    if (count >= 0) return static_cast<long>(count);
    if (errno != EINTR) return -1;
  }
}

bool writeFile(int file, const char* data, std::size_t length) {
  while (length > 0) {
    const ssize_t count = write(file, data, length);
    if (count < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += count;
    length -= static_cast<std::size_t>(count);
  }
  return true;
}

bool closeFile(int file) { return close(file) == 0; }

}  // namespace kakolink
