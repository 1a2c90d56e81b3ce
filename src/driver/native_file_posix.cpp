#include <fcntl.h>
#include <langinfo.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <clocale>
#include <csignal>
#include <limits>

#include "driver/native_file.h"

namespace kakolink {

const bool kConsoleUsesCrLf = false;

bool openStandardFiles() {
  for (int file = STDIN_FILENO; file <= STDERR_FILENO; ++file) {
    if (fcntl(file, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor is taken: the closed one itself, as
    // those below it are open by now.
    const int null = open("/dev/null", file == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (null == kNoFile) return false;
    if (null != file) {
      const bool moved = dup2(null, file) == file;
      close(null);
      if (!moved) return false;
    }
  }
  return true;
}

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
  bool usable = fstat(file, &output) == 0;
  if (usable && input != kNoFile) usable = !sameFile(file, input);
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

int standardError() { return STDERR_FILENO; }

bool sameFile(int first, int second) {
  struct stat a;
  struct stat b;
  return fstat(first, &a) == 0 && fstat(second, &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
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
  return writeFile(console, data, length) == length;
}

long readFile(int file, char* buffer, std::size_t capacity) {
  if (capacity > SSIZE_MAX) capacity = SSIZE_MAX;
  for (;;) {
    const ssize_t count = read(file, buffer, capacity);
    if (count >= 0) return static_cast<long>(count);
    if (errno != EINTR) return -1;
  }
}

std::size_t writeFile(int file, const char* data, std::size_t length) {
  std::size_t written = 0;
  while (written < length) {
    const ssize_t count = write(file, data + written, length - written);
    if (count <= 0) {
      if (count < 0 && errno == EINTR) continue;
      break;
    }
    written += static_cast<std::size_t>(count);
  }
  return written;
}

bool cutFile(int file, std::uint64_t length) {
  if (length > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) return false;
  for (;;) {
    if (ftruncate(file, static_cast<off_t>(length)) == 0) return true;
    if (errno != EINTR) return false;
  }
}

bool closeFile(int file) { return close(file) == 0; }

}  // namespace kakolink
