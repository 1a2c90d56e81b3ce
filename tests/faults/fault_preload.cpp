// Preloaded into the program (LD_PRELOAD) to make its system calls fail on
// purpose, so that the retry loops and error paths of the POSIX file layer
// run for real. Each fault is set by an environment variable:
//   KAKOLINK_FAULT_WRITE_CAP=N     every write moves at most N bytes
//   KAKOLINK_FAULT_READ_EINTR=K    every Kth read fails with EINTR
//   KAKOLINK_FAULT_WRITE_EINTR=K   every Kth write fails with EINTR
//   KAKOLINK_FAULT_READ_EIO=K      the Kth read fails with EIO
//   KAKOLINK_FAULT_WRITE_ENOSPC=K  the Kth write to a file other than
//                                  standard output fails with ENOSPC
//   KAKOLINK_FAULT_CLOSE_EIO=1     closing a file that was written to,
//                                  other than standard output, fails with EIO
//   KAKOLINK_FAULT_DISK_BYTES=N    a disk of N bytes: files other than the
//                                  standard ones take N bytes in all, the
//                                  write that reaches the end moves what
//                                  fits, the writes after it fail with ENOSPC
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

long setting(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::atol(value) : 0;
}

template <typename Function>
Function next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

long gReads = 0;
long gWrites = 0;
long gFileWrites = 0;
long gDiskBytes = 0;
bool gWritten[1024];

}  // namespace

extern "C" ssize_t read(int fd, void* buf, size_t nbytes) {
  static const auto real = next<ssize_t (*)(int, void*, size_t)>("read");
  ++gReads;
  const long eintr = setting("KAKOLINK_FAULT_READ_EINTR");
  if (eintr > 0 && gReads % eintr == 0) {
    errno = EINTR;
    return -1;
  }
  if (gReads == setting("KAKOLINK_FAULT_READ_EIO")) {
    errno = EIO;
    return -1;
  }
  return real(fd, buf, nbytes);
}

extern "C" ssize_t write(int fd, const void* buf, size_t n) {
  static const auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
  ++gWrites;
  const long eintr = setting("KAKOLINK_FAULT_WRITE_EINTR");
  if (eintr > 0 && gWrites % eintr == 0) {
    errno = EINTR;
    return -1;
  }
  if (fd != STDOUT_FILENO) {
    if (fd >= 0 && fd < 1024) gWritten[fd] = true;
    if (++gFileWrites == setting("KAKOLINK_FAULT_WRITE_ENOSPC")) {
      errno = ENOSPC;
      return -1;
    }
  }
  const long cap = setting("KAKOLINK_FAULT_WRITE_CAP");
  if (cap > 0 && n > static_cast<size_t>(cap)) n = static_cast<size_t>(cap);
  const long disk = setting("KAKOLINK_FAULT_DISK_BYTES");
  if (disk > 0 && fd > STDERR_FILENO && n > 0) {
    if (gDiskBytes >= disk) {
      errno = ENOSPC;
      return -1;
    }
    if (n > static_cast<size_t>(disk - gDiskBytes)) n = static_cast<size_t>(disk - gDiskBytes);
    const ssize_t count = real(fd, buf, n);
    if (count > 0) gDiskBytes += count;
    return count;
  }
  return real(fd, buf, n);
}

extern "C" int close(int fd) {
  static const auto real = next<int (*)(int)>("close");
  const bool written = fd > STDOUT_FILENO && fd < 1024 && gWritten[fd];
  const int result = real(fd);
  if (written && setting("KAKOLINK_FAULT_CLOSE_EIO") == 1) {
    errno = EIO;
    return -1;
  }
  return result;
}
