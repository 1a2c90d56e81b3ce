// The floor of a one-line run: what any program that does kakolink's job
// must do at least. It opens uho.txt, creates and empties yaranaika.txt,
// and exits; it reads and writes nothing.
#include <fcntl.h>
#include <unistd.h>

int main() {
  const int input = open("uho.txt", O_RDONLY | O_CLOEXEC);
  const int output = open("yaranaika.txt", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  const bool opened = input >= 0 && output >= 0;
  if (input >= 0) close(input);
  if (output >= 0) close(output);
  return opened ? 0 : 1;
}
