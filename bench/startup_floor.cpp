// The floor of a one-line run: what any program that does kakolink's job
// must do at least. It reads uho.txt, creates or empties yaranaika.txt and
// writes into it the records of expected.txt (kakolink's own, made by the
// benchmark beforehand), and exits.
#include <fcntl.h>
#include <unistd.h>

namespace {

// Reads all of `name` into `buffer`; the count, or -1.
long readAll(const char* name, char* buffer, unsigned long capacity) {
  const int file = open(name, O_RDONLY | O_CLOEXEC);
  if (file < 0) return -1;
  const long count = read(file, buffer, capacity);
  close(file);
  return count;
}

}  // namespace

int main() {
  static char input[1 << 16];
  static char records[1 << 16];
  const long inputBytes = readAll("uho.txt", input, sizeof input);
  const long recordBytes = readAll("expected.txt", records, sizeof records);
  const int output = open("yaranaika.txt", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  bool done = inputBytes >= 0 && recordBytes >= 0 && output >= 0;
  if (done) done = write(output, records, static_cast<unsigned long>(recordBytes)) == recordBytes;
  if (output >= 0 && close(output) != 0) done = false;
  return done ? 0 : 1;
}
