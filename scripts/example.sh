#!/usr/bin/env bash
# Builds the release program without the tests (so no GoogleTest is
# needed), in build/example, and runs it on examples/uho.txt in a scratch
# folder, then shows the console (as UTF-8) and yaranaika.txt.
set -eu
cd "$(dirname "$0")/.."
. scripts/need.sh
# iconv (libc-bin) shows the console's Shift_JIS as UTF-8.
need cmake make g++ libc-bin
cmake --preset release -B build/example -DKAKOLINK_BUILD_TESTS=OFF >/dev/null
cmake --build build/example --target kakolink >/dev/null
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp examples/uho.txt "$scratch/"
status=0
(cd "$scratch" && "$OLDPWD/build/example/kakolink") >"$scratch/console" || status=$?
echo "== console (Shift_JIS shown as UTF-8), exit status $status"
iconv -f CP932 -t UTF-8 "$scratch/console"
echo "== yaranaika.txt"
tr -d '\r' <"$scratch/yaranaika.txt"
