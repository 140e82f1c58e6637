# Shared by the batch benchmarks (sourced from the repository's root): builds
# the program, makes a work folder with the program in a folder of its own
# (what it saves stays there) and four generated AVI files (DURATION seconds
# each, 600 by default; MPEG-4 video at a tiny size, AC-3 stereo audio), and
# gives the timing helpers. RUNS rounds (3 by default).
BUILD=${BUILD_DIR:-build}
RUNS=${RUNS:-3}
SECONDS_LONG=${DURATION:-600}

cmake -S . -B "$BUILD" -G Ninja >/dev/null
nice cmake --build "$BUILD" -j2 --target varnello >/dev/null

FFMPEG=$(command -v ffmpeg)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/prog/profiles" "$WORK/in"
cp "$BUILD/varnello" "$WORK/prog/varnello"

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
