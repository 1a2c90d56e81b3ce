#!/usr/bin/env bash
# Builds and runs every Linux test, in the debug and the release build.
set -eu
cd "$(dirname "$0")/.."
. scripts/need.sh
need "${kBuildPackages[@]}"
cmake --workflow --preset debug
cmake --workflow --preset release
