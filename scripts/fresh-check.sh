#!/usr/bin/env bash
# Tries the project as a newcomer would, on a fresh minimal Debian 12: makes
# a root with `debootstrap --variant=minbase bookworm`, copies the sources
# into it (the work tree as it is, without build/, dist/ and .git) and runs
# there, as root, with no LANG, no git, nothing on standard input and /tmp
# in memory, the README's two commands and the package build:
#   scripts/example.sh   (twice: the first run may add only its one
#                         "installing" line to what the second shows)
#   scripts/test.sh      (every test passes, none is skipped)
#   scripts/package.sh   (and the .deb installed as the README says)
# Each script installs what it needs, so this shows that their lists miss
# nothing. Needs root, debootstrap (installed when missing) and Debian's
# package servers; the root, a few GB, is made under /var/tmp and removed.
#   usage: scripts/fresh-check.sh [MIRROR]   (default http://deb.debian.org/debian)
set -eu
cd "$(dirname "$0")/.."
. scripts/need.sh
mirror=${1:-http://deb.debian.org/debian}
if [ "$(id -u)" != 0 ]; then
  echo "fresh-check.sh makes a root and mounts in it: run it as root"
  exit 1
fi
need debootstrap

work=$(mktemp -d /var/tmp/kakolink-fresh.XXXXXX)
root=$work/root
# Whatever is still mounted below the root, ours or what a failed
# debootstrap left, deepest first.
mountedBelowRoot() {
  awk -v root="$root/" 'index($2, root) == 1 { print $2 }' /proc/self/mounts | sort -r
}
cleanup() {
  local point
  while read -r point; do
    umount "$point" || umount --lazy "$point"
  done < <(mountedBelowRoot)
  if [ -n "$(mountedBelowRoot)" ]; then
    echo "still mounted below $root; it is left in place"
    return 1
  fi
  rm -rf --one-file-system "$work"
}
trap cleanup EXIT
# A signal ends the run through the same clean-up.
trap 'exit 130' INT TERM HUP

elapsed() { echo "$1: $((SECONDS - start)) s"; }
# A command in the root, as a newcomer's shell gives it: root, no locale,
# the standard PATH, nothing on standard input.
inRoot() {
  chroot "$root" /usr/bin/env -i HOME=/root \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    /bin/bash -c "cd /root/kakolink && $1" </dev/null
}
# Runs a step in the root with its output in a log, shown when it fails.
step() {
  local name=$1 log=$work/$1.log
  start=$SECONDS
  if ! inRoot "$2" >"$log" 2>&1; then
    tail -n 80 "$log"
    echo "fresh root: $name failed"
    return 1
  fi
  elapsed "$name"
}

echo "-- a fresh root: debootstrap --variant=minbase bookworm"
start=$SECONDS
if ! debootstrap --variant=minbase bookworm "$root" "$mirror" >"$work/debootstrap.log" 2>&1; then
  tail -n 40 "$work/debootstrap.log"
  exit 1
fi
elapsed debootstrap
# The host's name servers, for apt-get in the root.
if [ -e /etc/resolv.conf ]; then
  cp -L /etc/resolv.conf "$root/etc/resolv.conf"
fi
# Only what the scripts use: processes, pseudo-terminals (the terminal
# check) and a /tmp in memory.
mount -t proc proc "$root/proc"
mount -t devpts devpts "$root/dev/pts"
mount -t tmpfs tmpfs "$root/tmp"
mkdir "$root/root/kakolink"
tar -c --exclude=./build --exclude=./dist --exclude=./.git -f - . |
  tar -x -C "$root/root/kakolink" -f -
if inRoot 'command -v git' >/dev/null || inRoot 'locale -a' | grep -qv '^\(C\|C.utf8\|POSIX\)$'; then
  echo "the root is not fresh: it has git or a locale beyond C"
  exit 1
fi

echo "-- scripts/example.sh, as the README gives it"
start=$SECONDS
inRoot scripts/example.sh >"$work/example.first" 2>&1 || { cat "$work/example.first"; exit 1; }
elapsed "example.sh, installing"
inRoot scripts/example.sh >"$work/example.second" 2>&1 || { cat "$work/example.second"; exit 1; }
cat "$work/example.first"
# The result and one line naming what was installed: no apt output.
if ! grep -v '^installing ' "$work/example.first" | diff - "$work/example.second"; then
  echo "scripts/example.sh printed more than its result while installing"
  exit 1
fi
grep -q '^http://' "$work/example.second"

echo "-- scripts/test.sh: every test, none skipped"
step test.sh scripts/test.sh
grep -E 'tests passed' "$work/test.sh.log"
grep -Eq 'no_avx2 .*Passed' "$work/test.sh.log"
if grep -E 'Skipped|Not Run' "$work/test.sh.log"; then
  echo "scripts/test.sh left tests out"
  exit 1
fi

echo "-- scripts/package.sh, and the .deb installed as the README says (root, no sudo)"
step package.sh scripts/package.sh
cat "$root/root/kakolink/dist/SHA256SUMS"
step 'the .deb' 'cd dist && sha256sum --check --quiet SHA256SUMS &&
  apt-get install -y -qq ./kakolink_*_amd64.deb >/dev/null &&
  mkdir /tmp/run && cp ../examples/uho.txt /tmp/run && cd /tmp/run && kakolink >/dev/null &&
  test -s yaranaika.txt'
echo "fresh root: every step passed"
