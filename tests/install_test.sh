#!/usr/bin/env bash
# The installed program, as `cmake --install` lays it out under DESTDIR: its
# files are where a desktop expects them, it converts a file with its shared
# files found in ../share/varnello, it writes its settings into the user's
# configuration folder and leaves the installed tree exactly as it was. A copy
# of the build folder, by contrast, keeps everything beside the program.
#
# Usage: install_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/install_testlib.sh"

# What `DESTDIR=$root cmake --install BUILD_DIR --prefix /usr` does.
root=$tmp/root
private_install_script "$build" "$tmp/install"
DESTDIR="$root" cmake -DCMAKE_INSTALL_PREFIX=/usr -P "$tmp/install/cmake_install.cmake" >/dev/null

check_installed_files "$root/usr"
check_desktop_files "$root/usr"
check_installed_program "$root/usr/bin/varnello"

# The build-folder layout: a copy of the program with its language files,
# writable, and no share/varnello above it.
portable=$tmp/portable
mkdir -p "$portable"
cp "$build/varnello" "$portable/"
cp -r "$build/lang" "$portable/"
home=$tmp/home-portable
mkdir -p "$home"
run_varnello "$portable/varnello" "$home" "" -AUTOCONVERT -SILENT -OVERWRITE=1 "-OUTDIR=$tmp/out-portable" "$media" \
  || fail "the portable copy did not convert (status $status): $(cat "$tmp/err")"
[ -s "$tmp/out-portable/clip.mp3" ] || fail "portable run: no output file"
for f in Varnello.ini profiles/__Last.ini data/directories.ini; do
  [ -f "$portable/$f" ] || fail "portable run: $f is not beside the program"
done
[ ! -e "$home/.config/Varnello" ] || fail "portable run wrote into the user's configuration folder"

echo "install test passed"
