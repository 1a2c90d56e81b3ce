#!/usr/bin/env bash
# Runs clang-tidy, with the checks of .clang-tidy, over the project's own
# translation units in a build's compile database (default: build/debug).
# Any finding fails.
set -eu
cd "$(dirname "$0")/.."
build=${1:-build/debug}
run-clang-tidy -quiet -p "$build" -j 2 "^$PWD/(src|tests|fuzz|bench)/" >"$build/tidy.log" 2>&1 ||
  { grep -v '^clang-tidy-[0-9]* -' "$build/tidy.log"; exit 1; }
