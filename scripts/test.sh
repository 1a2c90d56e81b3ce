#!/usr/bin/env bash
# Builds and runs every Linux test, in the debug and the release build;
# qemu-user runs the x86-64 program on an emulated processor without AVX2.
set -eu
cd "$(dirname "$0")/.."
. scripts/need.sh
need "${kBuildPackages[@]}" qemu-user
cmake --workflow --preset debug
cmake --workflow --preset release
