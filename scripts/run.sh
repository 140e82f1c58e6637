#!/usr/bin/env bash
# Installs what is missing, builds Varnello and runs it. Extra arguments go to
# the program; without any, it converts a generated sample video unattended.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh -DVARNELLO_BUILD_TESTS=OFF
if (($#)); then
  exec ./build/varnello "$@"
fi
sample_dir=build/sample
mkdir -p "$sample_dir"
if [ ! -s "$sample_dir/sample.avi" ]; then
  ffmpeg -y -hide_banner -loglevel error \
    -f lavfi -i "testsrc=size=320x240:rate=25:duration=5" \
    -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=5" \
    -c:v mpeg4 -c:a libmp3lame -shortest "$sample_dir/sample.avi"
fi
./build/varnello -AUTOCONVERT -AUTOCLOSE -SILENT -OVERWRITE=1 "$PWD/$sample_dir/sample.avi"
echo "Converted: $sample_dir/sample.mp3"
