#!/usr/bin/env bash
# The main window (called by screenshots.sh): starts Varnello under a virtual display (Xvfb) with a few generated video
# files and saves screenshots of the main window into docs/: the window as
# it starts, with the metadata panel open, and during a conversion.
# Needs xvfb, xdotool and imagemagick (apt-get install xvfb xdotool imagemagick).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
[ -x build/varnello ] || bash scripts/build.sh -DVARNELLO_BUILD_TESTS=OFF
for tool in Xvfb xdotool import ffmpeg; do
  command -v "$tool" >/dev/null || { echo "screenshots.sh needs $tool" >&2; exit 1; }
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

# The program in a folder of its own (its settings are written beside it).
prog=$work/prog
mkdir -p "$prog" "$work/videos"
cp build/varnello "$prog/"
for d in lang styles data; do
  [ -d "build/$d" ] && cp -r "build/$d" "$prog/"
done

make_video() { # name seconds frequency [frame rate]
  ffmpeg -y -hide_banner -loglevel error \
    -f lavfi -i "testsrc=size=160x120:rate=${4:-25}:duration=$2" \
    -f lavfi -i "sine=frequency=$3:sample_rate=44100:duration=$2" \
    -c:v mpeg4 -c:a libmp3lame -b:a 128k -shortest "$work/videos/$1"
}
make_video "Holiday at the sea 2024.avi" 4 440
make_video "Concert - live recording.avi" 6 330
make_video "Interview.avi" 3 550
make_video "Long lecture.avi" 1800 220 1

display=:${DISPLAY_NUMBER:-$((90 + RANDOM % 9))}
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
sleep 1
export DISPLAY=$display
unset WAYLAND_DISPLAY QT_QPA_PLATFORM

shot() { # window-id file (the whole screen when the id is "root": windows over it show too)
  import -window "$1" "png8:$root/docs/$2"
  [ "$1" = root ] || echo "title: $(xdotool getwindowname "$1")"
  echo "saved docs/$2"
}
window_of() {
  for _ in $(seq 50); do
    id=$(xdotool search --onlyvisible --name '^Varnello' 2>/dev/null | head -1 || true)
    [ -n "$id" ] && { echo "$id"; return; }
    sleep 0.2
  done
  echo "the window did not appear" >&2
  exit 1
}

cd "$work/videos"
"$prog/varnello" "$work/videos/Holiday at the sea 2024.avi" "$work/videos/Concert - live recording.avi" \
  "$work/videos/Interview.avi" "$work/videos/Long lecture.avi" &
app_pid=$!
win=$(window_of)
sleep 2
shot "$win" mainwindow.png

# A conversion started with Ctrl+E: the progress in the title and status bar.
xdotool windowfocus --sync "$win" 2>/dev/null || true
xdotool key --window "$win" ctrl+e
sleep 6
echo "title: $(xdotool getwindowname "$win")"
shot root mainwindow-converting.png
kill "$app_pid" 2>/dev/null || true
wait "$app_pid" 2>/dev/null || true
app_pid=""

# The same files under a dark style, named in the settings file.
rm -f "$work/videos/"*.mp3
printf '[MAIN]\r\nStyleName=Charcoal Dark Slate\r\n' > "$prog/Varnello.ini"
"$prog/varnello" "$work/videos/Holiday at the sea 2024.avi" "$work/videos/Concert - live recording.avi" \
  "$work/videos/Interview.avi" &
app_pid=$!
win=$(window_of)
sleep 2
shot "$win" mainwindow-dark.png
kill "$app_pid" 2>/dev/null || true
wait "$app_pid" 2>/dev/null || true
app_pid=""

# The note on files a list kept out (only AVI files are taken by default),
# with its button that admits them, light and dark.
cp "$work/videos/Interview.avi" "$work/videos/Birthday party.mp4"
cp "$work/videos/Interview.avi" "$work/videos/Garden 2023.mkv"
printf '%s\r\n' "$work/videos/Holiday at the sea 2024.avi" "$work/videos/Birthday party.mp4" \
  "$work/videos/Interview.avi" "$work/videos/Garden 2023.mkv" > "$work/videos/family.lst"
for look in light dark; do
  if [ "$look" = dark ]; then
    printf '[MAIN]\r\nStyleName=Charcoal Dark Slate\r\n' > "$prog/Varnello.ini"
  else
    rm -f "$prog/Varnello.ini"
  fi
  "$prog/varnello" "$work/videos/family.lst" &
  app_pid=$!
  win=$(window_of)
  sleep 2
  shot "$win" "mainwindow-refused-$look.png"
  kill "$app_pid" 2>/dev/null || true
  wait "$app_pid" 2>/dev/null || true
  app_pid=""
done
