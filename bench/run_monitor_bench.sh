#!/usr/bin/env bash
# Encoder output monitor: 1,000,000 tool lines through the line handler (and
# 10,000 and 100,000, to show the time per line stays flat), against the old
# whole-log scan per line on small logs.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD_DIR:-build-bench}

cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVARNELLO_BUILD_BENCH=ON -DVARNELLO_BUILD_TESTS=OFF >/dev/null
nice cmake --build "$BUILD" -j2 --target varnello_monitor_bench >/dev/null
"$BUILD/varnello_monitor_bench" "${LINES:-1000000}"
