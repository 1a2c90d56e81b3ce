#!/usr/bin/env bash
# Checks that every C++ file of the project is formatted by .clang-format;
# with --fix, formats them in place.
set -eu
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = --fix ]; then
  clang-format -i "${files[@]}"
else
  clang-format --dry-run -Werror "${files[@]}"
fi
