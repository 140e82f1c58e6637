#!/usr/bin/env bash
# Console runner benchmarks:
#  (a) converting a generated 10-minute AVI to MP3 through the runner and by
#      running ffmpeg directly, RUNS times each; prints the median ratio
#      (target: at most 1.02);
#  (b) the runner's line throughput on 200 MB of short CR-terminated lines
#      (target: at least 200 MB/s).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD_DIR:-build-bench}
RUNS=${RUNS:-5}

cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVARNELLO_BUILD_BENCH=ON -DVARNELLO_BUILD_TESTS=OFF >/dev/null
nice cmake --build "$BUILD" -j2 --target varnello_runner_run varnello_runner_bench varnello_linegen >/dev/null

FFMPEG=$(command -v ffmpeg)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

echo "Generating a 10-minute AVI ..."
"$FFMPEG" -y -hide_banner -loglevel error \
  -f lavfi -i testsrc=size=160x120:rate=25:duration=600 \
  -f lavfi -i sine=frequency=440:sample_rate=44100:duration=600 \
  -c:v mpeg4 -c:a libmp3lame -b:a 128k -shortest "$WORK/input.avi"

PARAMS="-y -hide_banner -i \"$WORK/input.avi\" -vn -sn -c:a libmp3lame -q:a 2 \"$WORK/out.mp3\""

now() { date +%s.%N; }
direct_times=()
runner_times=()
for i in $(seq 1 "$RUNS"); do
  # Alternate the order so that neither side always runs on a warm cache.
  for side in direct runner; do
    [ $((i % 2)) -eq 0 ] && side=$([ "$side" = direct ] && echo runner || echo direct)
    t0=$(now)
    if [ "$side" = direct ]; then
      "$FFMPEG" -y -hide_banner -i "$WORK/input.avi" -vn -sn -c:a libmp3lame -q:a 2 "$WORK/out.mp3" </dev/null 2>/dev/null
    else
      "$BUILD/varnello_runner_run" "$FFMPEG" "$PARAMS"
    fi
    t1=$(now)
    t=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.6f", b - a }')
    if [ "$side" = direct ]; then direct_times+=("$t"); else runner_times+=("$t"); fi
    printf '  run %d %-6s %.3f s\n' "$i" "$side" "$t"
  done
done

median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
md=$(median "${direct_times[@]}")
mr=$(median "${runner_times[@]}")
ratio=$(awk -v a="$mr" -v b="$md" 'BEGIN { printf "%.6f", a / b }')
printf 'Whole process: ffmpeg direct median %.3f s, through the runner %.3f s, ratio %.4f (target <= 1.02)\n' "$md" "$mr" "$ratio"

echo "Line throughput (200 MB of CR-terminated lines; bytes_per_second, target >= 200 MB/s):"
"$BUILD/varnello_runner_bench"
