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

# /usr/bin/time gives wall-clock and CPU seconds (user + system, the tool included).
measure() { /usr/bin/time -f '%e %U %S' -o "$WORK/time.txt" "$@"; read -r e u s <"$WORK/time.txt"; echo "$e $(awk -v u="$u" -v s="$s" 'BEGIN { printf "%.2f", u + s }')"; }
direct_wall=(); direct_cpu=(); runner_wall=(); runner_cpu=()
for i in $(seq 1 "$RUNS"); do
  # Alternate the order so that neither side always runs second.
  order="direct runner"
  [ $((i % 2)) -eq 0 ] && order="runner direct"
  for side in $order; do
    if [ "$side" = direct ]; then
      read -r wall cpu < <(measure "$FFMPEG" -y -hide_banner -i "$WORK/input.avi" -vn -sn -c:a libmp3lame -q:a 2 "$WORK/out.mp3" </dev/null 2>/dev/null)
      direct_wall+=("$wall"); direct_cpu+=("$cpu")
    else
      read -r wall cpu < <(measure "$BUILD/varnello_runner_run" "$FFMPEG" "$PARAMS")
      runner_wall+=("$wall"); runner_cpu+=("$cpu")
    fi
    printf '  run %d %-6s wall %6.2f s  cpu %6.2f s\n' "$i" "$side" "$wall" "$cpu"
  done
done

median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.4f", a / b }'; }
mdw=$(median "${direct_wall[@]}"); mrw=$(median "${runner_wall[@]}")
mdc=$(median "${direct_cpu[@]}"); mrc=$(median "${runner_cpu[@]}")
echo "Whole process, median of $RUNS runs (target ratio <= 1.02):"
printf '  wall clock: ffmpeg direct %.2f s, through the runner %.2f s, ratio %s\n' "$mdw" "$mrw" "$(ratio "$mrw" "$mdw")"
printf '  cpu time:   ffmpeg direct %.2f s, through the runner %.2f s, ratio %s\n' "$mdc" "$mrc" "$(ratio "$mrc" "$mdc")"

echo "Line throughput (200 MB of CR-terminated lines; bytes_per_second, target >= 200 MB/s):"
"$BUILD/varnello_runner_bench"
