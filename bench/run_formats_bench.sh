#!/usr/bin/env bash
# Output formats benchmark: four generated AVI files (DURATION seconds each,
# 600 by default; MPEG-4 video at a tiny size, AC-3 stereo audio) converted
# by Varnello's unattended mode, one file at a time, to each later format
# (FLAC, Opus, AAC, Ogg Vorbis) through a profile, against a shell loop that
# runs the bare ffmpeg line of the same profile (the line the command-line
# window and the script export show). RUNS rounds of each, alternating;
# prints the median ratio per format (target: at most 1.05). The difference
# is Varnello's own work per file: analysis, naming, tagging.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD_DIR:-build}
RUNS=${RUNS:-3}
SECONDS_LONG=${DURATION:-600}

cmake -S . -B "$BUILD" -G Ninja >/dev/null
nice cmake --build "$BUILD" -j2 --target varnello >/dev/null

FFMPEG=$(command -v ffmpeg)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/prog/profiles" "$WORK/in" "$WORK/a" "$WORK/b"
cp "$BUILD/varnello" "$WORK/prog/varnello"

# name, OutputFormat, extension, the ffmpeg audio options of its defaults
FORMATS=(
  "flac|FLAC|flac|-c:a flac -compression_level 5"
  "opus|OPUS|opus|-c:a libopus -b:a 128k -vbr on -ar 48000"
  "aac|AAC|m4a|-c:a aac -b:a 192k"
  "ogg|OGG|ogg|-c:a libvorbis -q:a 5"
)
for f in "${FORMATS[@]}"; do
  IFS='|' read -r name value _ _ <<<"$f"
  printf '[MAIN]\nAppName=Varnello\nAppVer=1.3\n[AUDIO]\nOutputFormat=%s\n' "$value" >"$WORK/prog/profiles/bench_$name.ini"
done

echo "Generating four ${SECONDS_LONG}-second AVI files ..."
"$FFMPEG" -y -hide_banner -loglevel error \
  -f lavfi -i "testsrc=size=64x48:rate=25:duration=$SECONDS_LONG" \
  -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=$SECONDS_LONG" \
  -ac 2 -c:v mpeg4 -c:a ac3 -b:a 192k -shortest "$WORK/in/clip1.avi"
for i in 2 3 4; do cp "$WORK/in/clip1.avi" "$WORK/in/clip$i.avi"; done

now() { date +%s.%N; }
secs() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }
ratio() { awk -v v="$1" -v l="$2" 'BEGIN { printf "%.4f", v / l }'; }
median() { printf '%s\n' "$@" | sort -g | awk '{ a[NR] = $1 } END { if (NR % 2) print a[(NR + 1) / 2]; else printf "%.4f\n", (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }

for f in "${FORMATS[@]}"; do
  IFS='|' read -r name _ ext opts <<<"$f"
  ratios=()
  for ((r = 1; r <= RUNS; r++)); do
    rm -f "$WORK"/a/* "$WORK"/b/*
    t0=$(now)
    "$WORK/prog/varnello" -AUTOCONVERT -AUTOCLOSE -SILENT "-PROFILE=bench_$name" -OVERWRITE=1 -JOBS=1 "-OUTDIR=$WORK/a" \
      "$WORK"/in/clip1.avi "$WORK"/in/clip2.avi "$WORK"/in/clip3.avi "$WORK"/in/clip4.avi
    t1=$(now)
    for i in 1 2 3 4; do
      [ -s "$WORK/a/clip$i.$ext" ] || { echo "varnello wrote no clip$i.$ext" >&2; exit 1; }
    done
    for i in 1 2 3 4; do
      # shellcheck disable=SC2086
      "$FFMPEG" -y -i "$WORK/in/clip$i.avi" -vn -sn $opts "$WORK/b/clip$i.$ext" </dev/null 2>/dev/null
    done
    t2=$(now)
    v=$(secs "$t0" "$t1"); l=$(secs "$t1" "$t2")
    ratios+=("$(ratio "$v" "$l")")
    echo "$name round $r: Varnello ${v}s, bare ffmpeg ${l}s"
  done
  echo "$name: median ratio Varnello / bare ffmpeg $(median "${ratios[@]}") (target <= 1.05)"
done
