#!/usr/bin/env bash
# Builds the release program and runs the benchmark; the results land in
# docs/benchmarks.md and docs/benchmark-scaling.svg. Pass --quick for a
# smaller run.
set -eu
cd "$(dirname "$0")/.."
. scripts/need.sh
need "${kBuildPackages[@]}" hyperfine mawk time gnuplot-nox
cmake --preset release >/dev/null
cmake --build --preset release --target kakolink >/dev/null
exec python3 bench/run.py "$@"
