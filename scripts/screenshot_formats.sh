#!/usr/bin/env bash
# The audio panel's controls of the later formats (called by screenshots.sh):
# starts Varnello under a virtual display with a last-session profile set to
# each format in turn and saves the main window as docs/mainwindow-<format>.png.
# Needs xvfb, xdotool and imagemagick. DISPLAY_NUMBER picks the display.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
[ -x build/varnello ] || bash scripts/build.sh -DVARNELLO_BUILD_TESTS=OFF
for tool in Xvfb xdotool import ffmpeg; do
  command -v "$tool" >/dev/null || { echo "screenshot_formats.sh needs $tool" >&2; exit 1; }
done

work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

prog=$work/prog
mkdir -p "$prog/profiles" "$work/videos"
cp build/varnello "$prog/"
for d in lang styles data; do
  [ -d "build/$d" ] && cp -r "build/$d" "$prog/"
done
printf '[MAIN]\nAcceptAllMediaFiles=1\n' >"$prog/Varnello.ini"
ffmpeg -y -hide_banner -loglevel error -f lavfi -i "testsrc=size=160x120:rate=25:duration=3" \
  -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=3" -c:v libvpx -c:a libopus -shortest \
  "$work/videos/Talk.webm"

display=:${DISPLAY_NUMBER:-$((90 + RANDOM % 9))}
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
sleep 1
export DISPLAY=$display
unset WAYLAND_DISPLAY QT_QPA_PLATFORM

window_of() {
  for _ in $(seq 50); do
    id=$(xdotool search --onlyvisible --name '^Varnello' 2>/dev/null | head -1 || true)
    [ -n "$id" ] && { echo "$id"; return; }
    sleep 0.2
  done
  echo "the window did not appear" >&2
  exit 1
}

for format in FLAC OPUS AAC OGG; do
  printf '[MAIN]\nAppName=Varnello\nAppVer=1.3\n[AUDIO]\nOutputFormat=%s\n' "$format" >"$prog/profiles/__Last.ini"
  "$prog/varnello" "$work/videos/Talk.webm" &
  app_pid=$!
  win=$(window_of)
  sleep 2
  name=$(echo "$format" | tr '[:upper:]' '[:lower:]')
  import -window "$win" "png8:$root/docs/mainwindow-$name.png"
  echo "saved docs/mainwindow-$name.png"
  kill "$app_pid" 2>/dev/null || true
  wait "$app_pid" 2>/dev/null || true
  app_pid=""
done
