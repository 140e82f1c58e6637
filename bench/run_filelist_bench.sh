#!/usr/bin/env bash
# File list benchmarks. Targets: adding 10,000 files in the faNone mode under
# 3 s, removing 5,000 checked rows of 10,000 under 0.5 s, peak memory with
# 10,000 rows under 150 MB (maximum resident set size from /usr/bin/time -v);
# the faFull run reports seconds per generated AVI.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD_DIR:-build-bench}

cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVARNELLO_BUILD_BENCH=ON -DVARNELLO_BUILD_TESTS=OFF >/dev/null
nice cmake --build "$BUILD" -j2 --target varnello_filelist_bench >/dev/null

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
/usr/bin/time -v -o "$WORK/time.txt" "$BUILD/varnello_filelist_bench" none "${COUNT:-10000}"
grep -E "Maximum resident set size|Elapsed" "$WORK/time.txt"
"$BUILD/varnello_filelist_bench" full "${FULL_COUNT:-500}"
