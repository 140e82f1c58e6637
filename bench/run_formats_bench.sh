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
# shellcheck source=bench/lib.sh
source bench/lib.sh
mkdir -p "$WORK/a" "$WORK/b"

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

for f in "${FORMATS[@]}"; do
  IFS='|' read -r name _ ext opts <<<"$f"
  ratios=() floors=()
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
    # One at a time, each file has two specified pauses of 150 ms: the
    # bare loop with them is the least Varnello can take.
    floors+=("$(awk -v l="$l" 'BEGIN { printf "%.4f", (l + 4 * 0.3) / l }')")
    echo "$name round $r: Varnello ${v}s, bare ffmpeg ${l}s"
  done
  echo "$name: median ratio Varnello / bare ffmpeg $(median "${ratios[@]}") (target <= 1.05; the bare loop with the specified pauses: $(median "${floors[@]}"))"
done
