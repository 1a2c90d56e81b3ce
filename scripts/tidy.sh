#!/usr/bin/env bash
# Runs clang-tidy, with the checks of .clang-tidy, over the project's own
# translation units in a build's compile database (default: build/debug).
# Any finding fails.
set -eu
cd "$(dirname "$0")/.."
build=${1:-build/debug}
mapfile -t units < <(python3 - "$build" <<'PY'
import json, os, sys
root = os.getcwd()
for entry in json.load(open(os.path.join(sys.argv[1], "compile_commands.json"))):
    path = os.path.relpath(entry["file"], root)
    if not path.startswith(("..", "build")):
        print(path)
PY
)
printf '%s\n' "${units[@]}" | xargs -P 2 -n 4 clang-tidy -p "$build" --quiet
