#!/usr/bin/env bash
# Runs the built program in fresh scratch folders and compares its console
# bytes, the bytes of yaranaika.txt and its exit status with what each case
# expects.
#
# usage: run_e2e.sh PROGRAM [EMULATOR...]
# environment: KAKOLINK_ARCHIVE_HOST, KAKOLINK_BOARD_DOMAIN (the values the
# program was built with), KAKOLINK_CONSOLE_CRLF=1 where console line breaks
# are CR LF, KAKOLINK_FAULT_PRELOAD=library that makes system calls fail (see
# tests/faults/fault_preload.cpp), where it can be preloaded,
# KAKOLINK_NO_HANDLES=launcher that starts a Windows program with no
# standard handles (tests/e2e/no_handles.cpp).
set -u

program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
shift
emulator=("$@")
archive=${KAKOLINK_ARCHIVE_HOST:?}
domain=${KAKOLINK_BOARD_DOMAIN:?}
# Console line breaks are CR LF for the Windows program alone.
if [ "${KAKOLINK_CONSOLE_CRLF:-0}" = 1 ]; then brk=$'\r\n'; posix=no; else brk=$'\n'; posix=yes; fi

# The messages, encoded here by iconv rather than taken from the program.
# Their texts are the lines of tests/messages.txt, in its order.
sjis() { sed -n "$1p" "$(dirname "$0")/../messages.txt" | tr -d '\n' | iconv -f UTF-8 -t CP932; }
msg_in=$(sjis 1)
msg_out=$(sjis 2)
msg_odd=$(sjis 3)
msg_write=$(sjis 4)
msg_read=$(sjis 5)
preload=${KAKOLINK_FAULT_PRELOAD:-}

root=$(mktemp -d)
mounts=()
trap 'for m in "${mounts[@]}"; do umount -l "$m"; done; rm -rf "$root"' EXIT
passed=0
failed=0
n=0

# Starts a case in a new scratch folder.
begin() {
  name=$1
  n=$((n + 1))
  dir=$root/$n
  mkdir -p "$dir/run"
  cd "$dir/run" || exit 1
  : >"$dir/want.out"
  : >"$dir/want.con"
  : >"$dir/want.err"
  check_out=yes
  run_env=()
  run_with=()
  run_program=$program
  stdout_to=$dir/got.con
}
input() { printf "$1" >uho.txt; }
# Appends the record of one thread to the expected yaranaika.txt.
rec() {  # board server key dir1 dir2
  printf 'http://%s/search/perl/dattohtml.pl?http://%s/log/2ch/%s/%s.%s/%s/kako/%s/%s/%s.dat\r\n' \
    "$archive" "$archive" "$1" "$2" "$domain" "$1" "$4" "$5" "$3" >>"$dir/want.out"
}
con() { printf '%s%s' "$1" "$brk" >>"$dir/want.con"; }
# A message expected on the error stream.
err() { printf '%s%s' "$1" "$brk" >>"$dir/want.err"; }

# Runs the program with the given arguments and checks the outcome.
expect() {  # status [args...]
  local want=$1 status problems=""
  shift
  : >"$dir/got.con"
  "${run_with[@]}" env "${run_env[@]}" "${emulator[@]}" "$run_program" "$@" >"$stdout_to" 2>"$dir/got.err"
  status=$?
  [ "$status" = "$want" ] || problems+=" status $status, want $want;"
  cmp -s "$dir/got.con" "$dir/want.con" || problems+=" console differs;"
  # The program writes to the error stream only where standard output is
  # yaranaika.txt; a sanitizer report shows here too.
  cmp -s "$dir/got.err" "$dir/want.err" || problems+=" error stream: $(head -c 300 "$dir/got.err");"
  if [ "$check_out" = yes ]; then
    cmp -s yaranaika.txt "$dir/want.out" || problems+=" yaranaika.txt differs;"
  fi
  if [ -z "$problems" ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAIL: $name:$problems"
    for f in want.con got.con want.err want.out; do echo "--- $f"; od -c "$dir/$f" | head -20; done
    [ -f yaranaika.txt ] && { echo "--- got.out"; od -c yaranaika.txt | head -20; }
  fi
}

url='http://srv.bbs.example/test/read.cgi'

begin "three records in input order"
input "$url/news/1234567890/\r\nhttps://a.bbs.example/test/read.cgi/b/987654321/\r\nttp://c.x.example/t/r/live/2147483647\r\n"
rec news srv 1234567890 1234 12345
rec b a 987654321 98 987
rec live c 2147483647 2147 21474
expect 0

begin "the address forms the docs list"
h=news.bbs.example
input "https://$h/test/read.cgi/poverty/1234567890/\nhttp://$h/test/read.cgi/poverty/1234567890/l50\nhttps://$h/test/read.cgi/poverty/1234567890/1-100\nhttps://$h/test/read.cgi/poverty/1234567890?v=pc\nhttps://$h/test/read.cgi/poverty/1234567890#5\nhttps://$h/test/read.cgi/poverty/1234567890\n"
for _ in 1 2 3 4 5 6; do rec poverty news 1234567890 1234 12345; done
printf '%s\n' "$h/test/read.cgi/poverty/1234567890/" "https://$h/poverty/1234567890/" \
  "https://$h/test/read.cgi?bbs=poverty&key=1234567890" \
  "https://$h/test/read.cgi/poverty/１２３４５６７８９０/" >>uho.txt
for _ in 1 2 3 4; do con "$msg_odd"; done
# Several addresses on a line: the first converts.
printf '%s\n' "https://$h/test/read.cgi/poverty/1234567890/ https://$h/test/read.cgi/poverty/1111111111/" >>uho.txt
rec poverty news 1234567890 1234 12345
# What the key is: the leading number of the sixth field.
printf '%s\n' "https://$h/test/read.cgi/poverty/+1234567890" "https://$h/test/read.cgi/poverty/ 1234567890" \
  "https://$h/test/read.cgi/poverty/1234567890x" "https://$h/test/read.cgi/poverty/0987654321" \
  "https://$h/test/read.cgi/poverty/3000000000" >>uho.txt
for _ in 1 2 3; do rec poverty news 1234567890 1234 12345; done
rec poverty news 987654321 98 987
con "$msg_odd"
expect 0

begin "arguments make no difference"
input "$url/news/1234567890/\n"
rec news srv 1234567890 1234 12345
expect 0 a "b c" --help /

begin "empty input"
input ""
expect 0

begin "last line without LF, LF and CR LF line ends"
input "$url/a/1100000000/\n$url/b/1200000000/\r\n$url/c/1300000000"
rec a srv 1100000000 1100 11000
rec b srv 1200000000 1200 12000
rec c srv 1300000000 1300 13000
expect 0

begin "blank lines pass without a word"
input "\n\r\n  \t\n$url/a/1100000000/\n\v\f\r\r\n\n"
rec a srv 1100000000 1100 11000
expect 0

begin "odd keys warn and write nothing"
input "$url/a/899999999/\n$url/a/0/\n$url/a/-1234567890/\n$url/a/abc\n$url/a/\n$url/a\nnonsense\n"
for _ in 1 2 3 4 5 6 7; do con "$msg_odd"; done
expect 0

begin "a key above the 32-bit range is odd, not wrapped"
# 5529535186 is 2^32 + 1234567890; wrapped, it would name another thread.
input "$url/a/5529535186/\n$url/a/4294967297/\n$url/a/2147483648/\n"
for _ in 1 2 3; do con "$msg_odd"; done
expect 0

begin "overlong host or board is odd, not cut"
input "http://hhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhh/t/r/b/1234567890\nhttp://s/t/r/bbbbbbbbbbbbbbbb/1234567890\nhttp://.../t/r/b/1234567890\nhttp://hhhhhhhhhhhhhhhhhhhhhhhhhhhhhhh/t/r/bbbbbbbbbbbbbbb/1234567890\n"
con "$msg_odd"; con "$msg_odd"; con "$msg_odd"
rec bbbbbbbbbbbbbbb hhhhhhhhhhhhhhhhhhhhhhhhhhhhhhh 1234567890 1234 12345
expect 0

begin "a 199-character line is two pieces"
line="$url/news/1234567890/"
line+=$(printf '%*s' $((199 - ${#line})) '' | tr ' ' x)
input "$line\n"
rec news srv 1234567890 1234 12345
con "$msg_odd"  # the second piece: 72 characters and LF, one field
expect 0

begin "bytes after 0x1A are ignored"
input "$url/a/1100000000/\n$url/b/1200000000\r\x1a\n$url/c/1300000000/\n"
rec a srv 1100000000 1100 11000
rec b srv 1200000000 1200 12000
expect 0

begin "lone CRs are kept and NUL ends what the conversion sees"
input "$url/a\r/1100000000/\r\r\n\0$url/b/1200000000/\n$url/c/1300000000\0/x\n"
printf 'http://%s/search/perl/dattohtml.pl?http://%s/log/2ch/a\r/srv.%s/a\r/kako/1100/11000/1100000000.dat\r\n' \
  "$archive" "$archive" "$domain" >>"$dir/want.out"
rec c srv 1300000000 1300 13000
expect 0

begin "a lone CR is a byte of its field, white space before a key"
# In the host it reaches the record; before the key's digits it is skipped
# as white space; after a digit it ends the key.
input "http://s\rv.bbs.example/t/r/d/1400000000/\n$url/e/\r1500000000/\n$url/f/1\r600000000/\n"
rec d $'s\rv' 1400000000 1400 14000
rec e srv 1500000000 1500 15000
con "$msg_odd"
expect 0

begin "UTF-16 input warns without crashing"
printf 'http://srv.bbs.example/test/read.cgi/brd/1234567890/\r\n' | iconv -f UTF-8 -t UTF-16 >uho.txt
# The first line ends at its first NUL; the second starts with one and is blank.
con "$msg_odd"
expect 0

begin "missing input"
con "$msg_in"
expect 1

begin "input that is a folder"
mkdir uho.txt
con "$msg_in"
expect 1

begin "output that cannot be opened: warnings still printed"
input "$url/a/1100000000/\n$url/a/0/\n$url/b/5/\n"
mkdir yaranaika.txt
check_out=no
con "$msg_out"; con "$msg_odd"; con "$msg_odd"
expect 1
[ -d yaranaika.txt ] || { failed=$((failed + 1)); echo "FAIL: $name: folder replaced"; }

begin "neither file can be opened"
mkdir yaranaika.txt
check_out=no
con "$msg_in"; con "$msg_out"
expect 1

if [ -e /dev/full ]; then
  begin "output on a full disk: reported once, the run goes on"
  input "$url/a/1100000000/\n$url/a/0/\n"
  ln -s /dev/full yaranaika.txt
  check_out=no
  con "$msg_odd"; con "$msg_write"
  expect 1

  begin "console on a full disk: exit status 1, records written"
  input "$url/a/1100000000/\n$url/a/0/\n"
  rec a srv 1100000000 1100 11000
  stdout_to=/dev/full
  expect 1
fi

begin "console on a pipe whose reader is gone: exit status 1, records written"
# More messages than a pipe holds (64 KiB), so some write meets the closed
# pipe; the records come after them. The program starts with SIGPIPE at its
# default action, whatever the harness ignores, so a run that the signal
# ends shows as status 141.
{
  for _ in $(seq 4000); do printf 'bad line\r\n'; done
  for _ in $(seq 10); do printf '%s/brd/1100000000\r\n' "$url"; done
} >uho.txt
for _ in $(seq 10); do rec brd srv 1100000000 1100 11000; done
run_with=(bash -c '"$@" | true; exit "${PIPESTATUS[0]}"' sh env --default-signal=PIPE)
expect 1

# Standard output is yaranaika.txt: the records stay whole, and the
# messages go to the error stream, or nowhere where that is the file too.
for redirect in '>yaranaika.txt' '>>yaranaika.txt' '>yaranaika.txt 2>&1'; do
  begin "standard output is yaranaika.txt ($redirect)"
  input "$url/a/1100000000/\n$url/a/0/\n$url/b/1200000000/\n"
  printf 'old contents\r\n' >yaranaika.txt
  rec a srv 1100000000 1100 11000
  rec b srv 1200000000 1200 12000
  case $redirect in *'2>&1') ;; *) err "$msg_odd" ;; esac
  run_with=(bash -c '"$@" '"$redirect" sh)
  expect 0
done

begin "standard output appends to uho.txt: the messages are not read back"
# Appended to the input, each message would be read as an odd line that
# adds another, until the disk is full: files are held to 4 MiB here, and
# a run that goes past ends by SIGXFSZ.
for _ in $(seq 10000); do printf 'bad line\n'; done >uho.txt
cp uho.txt "$dir/uho.want"
for _ in $(seq 10000); do err "$msg_odd"; done
run_with=(bash -c 'ulimit -f 8192 && "$@" >>uho.txt' sh)
expect 0
cmp -s uho.txt "$dir/uho.want" || { failed=$((failed + 1)); echo "FAIL: $name: uho.txt changed"; }

begin "standard input, output and error closed"
# Closed, they would be the first files the program opens: yaranaika.txt
# as standard output would take the messages.
for _ in $(seq 5000); do printf 'bad line\n'; done >uho.txt
printf '%s/brd/1100000000\n' "$url" >>uho.txt
rec brd srv 1100000000 1100 11000
run_with=(bash -c '"$@" <&- >&- 2>&-' sh)
expect 0

if [ -n "${KAKOLINK_NO_HANDLES:-}" ]; then
  # Wine gives a program started with closed descriptors handles of its
  # own; a Windows parent can give it none.
  begin "no standard handles at all"
  for _ in $(seq 5000); do printf 'bad line\n'; done >uho.txt
  printf '%s/brd/1100000000\n' "$url" >>uho.txt
  rec brd srv 1100000000 1100 11000
  cp "$program" kakolink.exe
  run_program=$KAKOLINK_NO_HANDLES
  expect 0 kakolink.exe
fi

# The output under another name of the input: never emptied, never written.
for link in "ln uho.txt yaranaika.txt" "ln -s uho.txt yaranaika.txt" \
    "mv uho.txt yaranaika.txt; ln -s yaranaika.txt uho.txt"; do
  begin "the same file under both names ($link)"
  input "$url/a/1100000000/\n$url/a/0/\n"
  cp uho.txt "$dir/want.out"
  eval "$link"
  con "$msg_out"; con "$msg_odd"
  expect 1
done

if [ "$posix" = yes ]; then
  begin "the output takes the permissions the umask leaves"
  input "$url/a/1100000000/\n"
  rec a srv 1100000000 1100 11000
  run_with=(sh -c 'umask 002 && exec "$@"' sh)
  expect 0
  mode=$(stat -c %a yaranaika.txt)
  [ "$mode" = 664 ] || { failed=$((failed + 1)); echo "FAIL: $name: mode $mode, want 664"; }

  # Root reads any file; a user reads a read-only input, opened for reading.
  # The user runs a copy of the program in the scratch folder: the build
  # may be in a folder of root's that no other user can enter.
  if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null; then
    begin "a read-only input, run by an unprivileged user"
    input "$url/a/1100000000/\n"
    rec a srv 1100000000 1100 11000
    chmod 444 uho.txt
    cp "$program" "$dir/kakolink"
    chmod 755 "$root" "$dir" "$dir/kakolink"
    chmod 777 .
    run_with=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    run_program=$dir/kakolink
    expect 0
  else
    echo "skipped: a read-only input run by an unprivileged user (needs root and setpriv)"
  fi

  # Two fresh tmpfs mounts number their first files alike: the input and
  # the output then share an inode number, on two file systems.
  same_inode='mount -t tmpfs none "$0/a" && mount -t tmpfs none "$0/b" &&
    cp uho.txt "$0/a/" && : >"$0/b/yaranaika.txt" &&
    [ "$(stat -c %i "$0/a/uho.txt")" = "$(stat -c %i "$0/b/yaranaika.txt")" ]'
  mkdir -p "$root/probe/a" "$root/probe/b"
  if (cd "$root/probe" && : >uho.txt && unshare -rm sh -c "$same_inode" "$root/probe") 2>/dev/null; then
    begin "input and output on two file systems with the same inode number"
    input "$url/a/1100000000/\n"
    rec a srv 1100000000 1100 11000
    mkdir ../a ../b
    run_with=(unshare -rm sh -c "$same_inode"' && cd "$0/a" &&
      ln -s ../b/yaranaika.txt yaranaika.txt && { "$@"; status=$?; } &&
      cp yaranaika.txt "$0/run/" && exit $status' "$dir")
    expect 0
  else
    echo "skipped: two file systems with the same inode number (unshare -rm is not allowed here)"
  fi
fi

begin "a key cut by the 127-character limit is odd"
# Cut after 987654321, which would name another thread than 9876543210.
pad=$(printf '%*s' 70 '' | tr ' ' x)
# 70 + 1 + 57 = 128: the first piece of 127 ends inside the key 9876543210.
input "$pad https://news.bbs.example/test/read.cgi/poverty/9876543210/\n"
con "$msg_odd"  # the cut key
con "$msg_odd"  # the rest of the line: "0/" and LF
expect 0

begin "a key that ends at the cut converts"
# The key fills the piece to its 127th character; LF, CR LF, "/", a letter,
# 0x1A or the end of the input comes next.
pad=$(printf '%*s' 69 '' | tr ' ' x)
line="$pad https://news.bbs.example/test/read.cgi/poverty/1234567890"
input "$line\n$line\r\n$line/\n${line}x\n$line\x1a""1"
for _ in 1 2 3 4 5; do rec poverty news 1234567890 1234 12345; done
con "$msg_odd"  # "/" and LF
con "$msg_odd"  # "x" and LF
expect 0

# A full disk: yaranaika.txt is cut back to its last whole record. Records
# of one length, so that the file holds as many as fit in its room.
full_disk() {  # room in bytes
  local length count
  length=$(rec s s 1100000000 1100 11000 && wc -c <"$dir/want.out")
  : >"$dir/want.out"
  count=$(($1 / length))
  for _ in $(seq "$count"); do rec s s 1100000000 1100 11000; done
  con "$msg_write"
  expect 1
}
disk_input() { for _ in $(seq 2000); do printf 'http://s.bbs.example/t/r/s/1100000000\n'; done >uho.txt; }

if [ -n "$preload" ]; then
  # Every write moves a few bytes, reads and writes are interrupted: the
  # program retries and writes every byte once.
  for faults in KAKOLINK_FAULT_WRITE_CAP=3 KAKOLINK_FAULT_WRITE_CAP=1 \
      KAKOLINK_FAULT_READ_EINTR=2 KAKOLINK_FAULT_WRITE_EINTR=2; do
    begin "system calls that do part of the work: $faults"
    input "$url/a/1100000000/\n$url/a/0/\n$url/b/987654321\n"
    rec a srv 1100000000 1100 11000
    rec b srv 987654321 98 987
    con "$msg_odd"
    run_env=(LD_PRELOAD="$preload" "$faults")
    expect 0
  done

  begin "a read error"
  input "$url/a/1100000000/\n$url/a/0/\n"
  con "$msg_read"
  run_env=(LD_PRELOAD="$preload" KAKOLINK_FAULT_READ_EIO=1)
  expect 1

  begin "a write error"
  input "$url/a/1100000000/\n$url/a/0/\n"
  con "$msg_odd"; con "$msg_write"
  run_env=(LD_PRELOAD="$preload" KAKOLINK_FAULT_WRITE_ENOSPC=1)
  expect 1

  begin "a full disk (the fault layer): only whole records stay"
  disk_input
  run_env=(LD_PRELOAD="$preload" KAKOLINK_FAULT_DISK_BYTES=1000)
  full_disk 1000

  begin "a close error"
  input "$url/a/1100000000/\n$url/a/0/\n"
  rec a srv 1100000000 1100 11000
  con "$msg_odd"; con "$msg_write"
  run_env=(LD_PRELOAD="$preload" KAKOLINK_FAULT_CLOSE_EIO=1)
  expect 1
fi


if [ "$(id -u)" = 0 ]; then
  begin "a full disk (a small tmpfs): only whole records stay"
  if mount -t tmpfs -o size=128k kakolink-e2e . 2>/dev/null; then
    mounts+=("$dir/run")
    cd "$dir/run" || exit 1
    disk_input
    full_disk $(($(stat -f -c '%a * %S' .)))
    cd "$root" && umount "$dir/run" && unset 'mounts[-1]'
  else
    echo "skipped: a full disk on a small tmpfs (mount is not allowed here)"
  fi
else
  echo "skipped: a full disk on a small tmpfs (needs root)"
fi

begin "existing output is emptied"
input ""
printf 'old contents\r\n' >yaranaika.txt
expect 0

echo "end_to_end: $passed passed, $failed failed"
[ "$failed" = 0 ]
