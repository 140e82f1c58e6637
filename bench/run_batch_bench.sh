#!/usr/bin/env bash
# Batch benchmark: four generated 10-minute AVI files (MPEG-4 video at a tiny
# size, AC-3 stereo audio) converted to MP3 with the default preset
#  (a) by Varnello's unattended mode one file at a time (-JOBS=1: analysis,
#      naming, the two waits per file, tagging included),
#  (b) the same with two conversions side by side (-JOBS=2), and
#  (c) by a shell loop running the same ffmpeg command line per file, and
#  (d) by the shell two at a time (xargs -P2) with the same command lines:
#      the best two at a time this machine gives at that moment, which is
#      the floor for (b). On a virtual machine whose two cores are not two
#      whole cores, (d) is well above 0.50 of (c).
# RUNS rounds of each, alternating; prints the medians and the median of the
# per-round ratios against the loop (targets: -JOBS=1 at most 1.15, -JOBS=2
# at most 0.55 on two cores, where 0.50 is the limit), and what -JOBS=2 takes
# beyond (d).
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=bench/lib.sh
source bench/lib.sh

# Its encoder profile: MP3, LAME preset mode with the default preset (item 3).
mkdir -p "$WORK/a" "$WORK/b" "$WORK/c" "$WORK/d"
printf '[MAIN]\nAppName=Varnello\nAppVer=1.3\n[AUDIO]\nOutputFormat=MP3\nAudioBitrateMode=2\nLamePreset=3\n' \
  >"$WORK/prog/profiles/bench_preset.ini"

varnello() { # $1: -JOBS= value, $2: output folder
  "$WORK/prog/varnello" -AUTOCONVERT -AUTOCLOSE -SILENT -PROFILE=bench_preset -OVERWRITE=1 "-JOBS=$1" "-OUTDIR=$2" \
    "$WORK"/in/clip1.avi "$WORK"/in/clip2.avi "$WORK"/in/clip3.avi "$WORK"/in/clip4.avi
  for i in 1 2 3 4; do
    [ -s "$2/clip$i.mp3" ] || { echo "varnello -JOBS=$1 wrote no clip$i.mp3" >&2; exit 1; }
  done
}
one_wall=(); two_wall=(); loop_wall=(); pair_wall=(); one_ratios=(); two_ratios=(); pair_ratios=(); beyond=()
two_pair=(); row_cost=()
for ((r = 1; r <= RUNS; r++)); do
  rm -f "$WORK"/a/* "$WORK"/b/* "$WORK"/c/* "$WORK"/d/*
  t0=$(now)
  varnello 1 "$WORK/a"
  t1=$(now)
  # The command line that profile gives (see the script export).
  for f in "$WORK"/in/*.avi; do
    "$FFMPEG" -y -i "$f" -vn -sn -c:a libmp3lame -q:a 2 "$WORK/b/$(basename "${f%.avi}").mp3" </dev/null 2>/dev/null
  done
  t2=$(now)
  varnello 2 "$WORK/c"
  t3=$(now)
  printf '%s\n' "$WORK"/in/*.avi | FFMPEG="$FFMPEG" OUT="$WORK/d" xargs -P2 -I{} sh -c \
    '"$FFMPEG" -y -i "$1" -vn -sn -c:a libmp3lame -q:a 2 "$OUT/$(basename "${1%.avi}").mp3" </dev/null 2>/dev/null' sh {}
  t4=$(now)
  one=$(secs "$t0" "$t1"); loop=$(secs "$t1" "$t2"); two=$(secs "$t2" "$t3"); pair=$(secs "$t3" "$t4")
  one_wall+=("$one"); loop_wall+=("$loop"); two_wall+=("$two"); pair_wall+=("$pair")
  one_ratios+=("$(ratio "$one" "$loop")"); two_ratios+=("$(ratio "$two" "$loop")"); pair_ratios+=("$(ratio "$pair" "$loop")")
  beyond+=("$(secs "$pair" "$two")")
  two_pair+=("$(ratio "$two" "$pair")")
  row_cost+=("$(awk -v a="$one" -v l="$loop" 'BEGIN { printf "%.3f", (a - l) / 4 }')")
  echo "round $r: -JOBS=1 ${one}s, shell loop ${loop}s, -JOBS=2 ${two}s, shell two at a time ${pair}s"
done

echo "median wall time: -JOBS=1 $(median "${one_wall[@]}")s, -JOBS=2 $(median "${two_wall[@]}")s, shell loop $(median "${loop_wall[@]}")s, shell two at a time $(median "${pair_wall[@]}")s"
echo "median ratio -JOBS=1 / shell loop: $(median "${one_ratios[@]}") (target <= 1.15)"
echo "median ratio -JOBS=2 / shell loop: $(median "${two_ratios[@]}") (target <= 0.55; two cores: >= 0.50)"
echo "median ratio shell two at a time / shell loop: $(median "${pair_ratios[@]}") (this machine's floor for -JOBS=2)"
echo "median time -JOBS=2 takes beyond the shell two at a time: $(median "${beyond[@]}")s"
echo "median ratio -JOBS=2 / shell two at a time (same round): $(median "${two_pair[@]}") (target <= 1.03)"
echo "median fixed cost per row of -JOBS=1 beyond the shell loop: $(median "${row_cost[@]}")s (target <= 0.40; 0.30 are the two waits)"
