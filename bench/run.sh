#!/usr/bin/env bash
# Builds the release program, the other builds whose instructions are
# counted (the release code with debug information, SSE2 pinned, portable,
# ARM64 and s390x) and the page, then runs the benchmark; the results land in
# docs/benchmarks.md. Pass --quick for a smaller run, whose report goes to
# build/bench-quick/ instead.
set -eu
cd "$(dirname "$0")/.."
. scripts/need.sh
need "${kBuildPackages[@]}" hyperfine mawk time valgrind \
  qemu-user g++-aarch64-linux-gnu g++-s390x-linux-gnu googletest emscripten chromium \
  chromium-driver python3-selenium
cmake --preset release >/dev/null
cmake --build --preset release --target kakolink kakolink_unit_tests kakolink_startup_floor >/dev/null
for preset in profile x86-sse2 portable linux-arm64 linux-s390x; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" --target kakolink >/dev/null
done
cmake --preset web >/dev/null
cmake --build --preset web >/dev/null
exec python3 bench/run.py "$@"
