#!/usr/bin/env bash
# Photographs the program's windows under a virtual X display, in a light and
# a dark look, into docs/ (small PNG files). Builds first.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh -DVARNELLO_BUILD_TESTS=ON
mkdir -p docs
export QT_QPA_PLATFORM=xcb
# DISPLAY_NUMBER=93 picks the virtual display; otherwise a free one is taken.
if [ -n "${DISPLAY_NUMBER:-}" ]; then
  run() { xvfb-run -n "$DISPLAY_NUMBER" -s "-screen 0 1600x1000x24" "$@"; }
else
  run() { xvfb-run -a -s "-screen 0 1600x1000x24" "$@"; }
fi
if [ -x build/varnello_dialog_shots ]; then
  run build/varnello_dialog_shots docs
fi
# Keep the files small: 8-bit palette PNGs.
if command -v mogrify >/dev/null; then
  mogrify -strip -colors 256 docs/window-*.png docs/mainwindow-audiotracks.png docs/mainwindow-collapsed.png \
    docs/mainwindow-metadata.png docs/mainwindow-metadata-de-*.png 2>/dev/null || true
fi
# The main window with a few generated files, idle and converting.
bash scripts/screenshot_mainwindow.sh
# The audio panel with each later format's own controls.
bash scripts/screenshot_formats.sh
ls -l docs/*.png
