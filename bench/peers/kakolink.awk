# What a user might otherwise write for the common case: thread addresses of
# the form scheme://host/test/read.cgi/board/key/, one per CR LF line.
# Variables: archive, domain, odd (the warning, already in Shift_JIS).
BEGIN {
  FS = "/"
  out = "yaranaika.txt"
  printf "" > out
  head = "http://" archive "/search/perl/dattohtml.pl?http://" archive "/log/2ch/"
}
{ sub(/\r$/, "") }
/^[ \t]*$/ { next }
{
  key = $7 + 0
  if (key >= 1000000000 && key <= 2147483647) {
    d1 = int(key / 1000000); d2 = int(key / 100000)
  } else if (key >= 900000000 && key < 1000000000) {
    d1 = int(key / 10000000); d2 = int(key / 1000000)
  } else {
    print odd
    next
  }
  split($3, labels, ".")
  printf "%s%s/%s.%s/%s/kako/%d/%d/%d.dat\r\n", head, $6, labels[1], domain, $6, d1, d2, key > out
}
