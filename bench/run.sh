#!/usr/bin/env bash
# Builds the release program and runs the benchmark; the results land in
# docs/benchmarks.md and docs/benchmark-scaling.svg. Pass --quick for a
# smaller run, whose report goes to build/bench-quick/ instead.
set -eu
cd "$(dirname "$0")/.."
. scripts/need.sh
need "${kBuildPackages[@]}" hyperfine mawk time gnuplot-nox libbenchmark-dev valgrind
cmake --preset release >/dev/null
cmake --build --preset release --target kakolink kakolink_convert_bench >/dev/null
exec python3 bench/run.py "$@"
