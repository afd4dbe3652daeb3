#!/usr/bin/env bash
# The line benchmark: auto-detection of 32 drives and the parameter view's
# polling over a simulated line at 9600 and 115200 baud, each run printed as
# total time / wire time and the median host turnaround. A Release build in
# build-bench/ (the test build compiles it but never runs it).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-4}
bash scripts/setup.sh
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" \
  -DQUILLON_TESTS=ON >/dev/null
cmake --build build-bench --target bench_line -j"$jobs" >/dev/null
QT_QPA_PLATFORM=offscreen build-bench/tests/bench/bench_line
