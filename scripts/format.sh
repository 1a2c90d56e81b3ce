#!/usr/bin/env bash
# Checks that every C++ file of the project is formatted by .clang-format;
# with --fix, formats them in place. The files are git's in a git checkout
# where git is installed, else those of the project's source folders;
# finding none is a failure, never a pass.
set -eu
cd "$(dirname "$0")/.."
if [ -e .git ] && command -v git >/dev/null; then
  files=$(git ls-files '*.cpp' '*.h')
else
  files=$(find src tests fuzz bench \( -name '*.cpp' -o -name '*.h' \) -type f 2>/dev/null | sort)
fi
if [ -z "$files" ]; then
  echo "format.sh: no C++ files to check in $PWD"
  exit 1
fi
mapfile -t files <<<"$files"
if [ "${1:-}" = --fix ]; then
  clang-format -i "${files[@]}"
else
  clang-format --dry-run -Werror "${files[@]}"
fi
