#!/usr/bin/env bash
# Builds the release program, the other builds whose instructions are
# counted (the release code with debug information, SSE2 pinned, portable,
# ARM64 and s390x) and the page, and installs the npm packages that drive
# Firefox, then runs the benchmark; the results land in docs/benchmarks.md.
# Pass --quick for a smaller run, whose report goes to build/bench-quick/
# instead; --old-page PAGE times the page against another build's.
set -eu
cd "$(dirname "$0")/.."
. scripts/need.sh
need "${kBuildPackages[@]}" hyperfine mawk time valgrind \
  qemu-user g++-aarch64-linux-gnu g++-s390x-linux-gnu googletest emscripten chromium \
  chromium-driver python3-selenium nodejs firefox-esr webkit2gtk-driver xvfb
command -v npm >/dev/null || need npm
cmake --preset release >/dev/null
cmake --build --preset release --target kakolink kakolink_unit_tests kakolink_startup_floor >/dev/null
for preset in profile x86-sse2 portable linux-arm64 linux-s390x; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" --target kakolink >/dev/null
done
cmake --preset web >/dev/null
cmake --build --preset web >/dev/null
cmake -DSOURCE="$PWD" -DPROGRAM="$PWD/build/release/kakolink" -DPACKAGES="$PWD/tests/web" \
  -DMODULES="$PWD/build/web/tests/web/npm" -P tests/web/needs.cmake
exec python3 bench/run.py "$@"
