#!/usr/bin/env bash
# Even loudness benchmark: four generated AVI files (DURATION seconds each,
# 600 by default; MPEG-4 video at a tiny size, AC-3 stereo audio) converted
# by Varnello's unattended mode, one file at a time, with the default MP3
# line through a profile: plain, and with "Normalize loudness" (a measuring
# pass with ffmpeg's EBU R128 meter on the audio as the encoder takes it,
# which only decodes, then the conversion with the gain it asks for).
# RUNS rounds of each, alternating; prints the median ratio normalised /
# plain (target: at most 1.3), and the same ratio for the bare ffmpeg lines
# (the machine's own floor for the two passes).
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=bench/lib.sh
source bench/lib.sh
mkdir -p "$WORK/out"
printf '[MAIN]\nAppName=Varnello\nAppVer=1.3\n[AUDIO]\nOutputFormat=MP3\n' >"$WORK/prog/profiles/bench_plain.ini"
printf '[MAIN]\nAppName=Varnello\nAppVer=1.3\n[AUDIO]\nOutputFormat=MP3\n[FORMATS]\nNormalizeLoudness=1\nLoudnessTarget=-16\n' \
  >"$WORK/prog/profiles/bench_loud.ini"

varnello() {
  rm -f "$WORK"/out/*
  "$WORK/prog/varnello" -AUTOCONVERT -AUTOCLOSE -SILENT "-PROFILE=$1" -OVERWRITE=1 -JOBS=1 "-OUTDIR=$WORK/out" \
    "$WORK"/in/clip1.avi "$WORK"/in/clip2.avi "$WORK"/in/clip3.avi "$WORK"/in/clip4.avi
  for i in 1 2 3 4; do
    [ -s "$WORK/out/clip$i.mp3" ] || { echo "varnello wrote no clip$i.mp3 ($1)" >&2; exit 1; }
  done
}

# The bare lines: the conversion, and the measurement followed by it with
# the gain the measurement asks for (the sine is far below full scale, so a
# constant gain is what Varnello applies too).
bare() {
  for i in 1 2 3 4; do
    if [ "$1" = loud ]; then
      "$FFMPEG" -hide_banner -nostats -i "$WORK/in/clip$i.avi" -vn -sn \
        -af aformat=sample_rates=48000,ebur128=peak=sample:framelog=verbose \
        -f null - </dev/null >/dev/null 2>&1
      af=(-af aformat=sample_rates=48000,volume=4.00dB)
    else
      af=()
    fi
    "$FFMPEG" -y -i "$WORK/in/clip$i.avi" -vn -sn "${af[@]}" -c:a libmp3lame -b:a 128k "$WORK/out/bare$i.mp3" \
      </dev/null >/dev/null 2>&1
  done
}

ratios=() bareRatios=()
for ((r = 1; r <= RUNS; r++)); do
  t0=$(now); varnello bench_plain
  t1=$(now); varnello bench_loud
  t2=$(now); bare plain
  t3=$(now); bare loud
  t4=$(now)
  p=$(secs "$t0" "$t1"); l=$(secs "$t1" "$t2"); bp=$(secs "$t2" "$t3"); bl=$(secs "$t3" "$t4")
  ratios+=("$(ratio "$l" "$p")"); bareRatios+=("$(ratio "$bl" "$bp")")
  echo "round $r: Varnello plain ${p}s, normalised ${l}s; bare ffmpeg plain ${bp}s, measure + convert ${bl}s"
done
echo "median ratio normalised / plain: Varnello $(median "${ratios[@]}") (target <= 1.3), bare ffmpeg lines $(median "${bareRatios[@]}")"
