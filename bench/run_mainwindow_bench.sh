#!/usr/bin/env bash
# The main window with long lists, offscreen. Targets at 10,000 rows: the
# window shown with every row listed within 1 s (analysis "None"; the first
# rows within 1 s for "Quick" and "Full"), select all within 0.2 s, sorting
# with every row selected within 0.3 s, check all within 0.1 s, the full
# analysis of 10,000 two-second files within 25 s on 2 cores; at 50,000 rows
# no operation above 5 times its 10,000-row time, peak memory below 150 MB.
# COUNTS and MODES choose the runs (defaults below). Beside the timed full
# analysis, the floor: the analysis libraries alone on the same files and cores.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD_DIR:-build-bench}

cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVARNELLO_BUILD_BENCH=ON -DVARNELLO_BUILD_TESTS=OFF >/dev/null
nice cmake --build "$BUILD" -j2 --target varnello_mainwindow_bench >/dev/null

export QT_QPA_PLATFORM=offscreen
for n in ${COUNTS:-1000 10000 50000}; do
  for mode in ${MODES:-none quick full}; do
    wait=""
    # The whole full analysis is timed at 10,000 files.
    if [ "$mode" = full ] && [ "$n" -le 10000 ]; then wait=wait; fi
    "$BUILD/varnello_mainwindow_bench" "$n" "$mode" $wait
    echo
    if [ -n "$wait" ]; then
      "$BUILD/varnello_mainwindow_bench" "$n" floor
      echo
    fi
  done
done
