# Checks shared by the install test and the package test (sourced).
# Everything is written below $tmp, which disappears when the test ends.

app_id=org.varnello.Varnello
icon_sizes=(16 24 32 48 64 128 256)

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# A short AVI with MP3 audio, made fresh for the test.
media=$tmp/media/clip.avi
mkdir -p "$tmp/media"
ffmpeg -nostdin -y -hide_banner -loglevel error \
  -f lavfi -i "testsrc=size=160x120:rate=10:duration=2" \
  -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=2" \
  -c:v mpeg4 -c:a libmp3lame -shortest "$media" || fail "could not make the test video"

# private_install_script BUILD_DIR DIR: a copy of the build's install script
# in DIR that writes CMake's install manifest into DIR instead of the build
# folder, so that installing for a test leaves the build folder as it was.
private_install_script() {
  local build=$1 dir=$2
  mkdir -p "$dir"
  sed "s|file(WRITE \"$build/\${CMAKE_INSTALL_MANIFEST}\"|file(WRITE \"$dir/\${CMAKE_INSTALL_MANIFEST}\"|" \
    "$build/cmake_install.cmake" >"$dir/cmake_install.cmake"
  grep -qF "file(WRITE \"$dir/" "$dir/cmake_install.cmake" || fail "the install script has no manifest line to move"
}

# run_varnello PROGRAM HOME XDG_CONFIG_HOME ARGS...: runs the program as a
# user would, from the temporary folder; an empty XDG_CONFIG_HOME is unset.
# Sets $status; standard output and error land in $tmp/out and $tmp/err.
run_varnello() {
  local program=$1 home=$2 xdg=$3
  shift 3
  status=0
  (
    cd "$tmp"
    export HOME="$home"
    if [ -n "$xdg" ]; then export XDG_CONFIG_HOME="$xdg"; else unset XDG_CONFIG_HOME; fi
    # No display: the program runs on the console, as a script would run it.
    unset LD_LIBRARY_PATH DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
    timeout 120 "$program" "$@" </dev/null >"$tmp/out" 2>"$tmp/err"
  ) || status=$?
  return $status
}

# The width of a PNG file, from its header.
png_width() {
  od -An -tu1 -j16 -N4 "$1" | awk '{print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4}'
}

# check_installed_files PREFIX: every file lies where the desktop looks for
# it, and the shipped language and style files are those of the build folder
# ($build, which holds copies of them).
check_installed_files() {
  local prefix=$1
  for dir in lang styles; do
    if [ -d "$build/$dir" ]; then
      diff -r "$build/$dir" "$prefix/share/varnello/$dir" >/dev/null || fail "share/varnello/$dir differs from $dir/"
    fi
  done
  [ -x "$prefix/bin/varnello" ] || fail "no program in bin/"
  for f in share/varnello/lang/English.ini share/varnello/lang/German.ini share/varnello/doc/manual.html \
    share/applications/$app_id.desktop share/metainfo/$app_id.metainfo.xml \
    share/icons/hicolor/scalable/apps/$app_id.svg share/man/man1/varnello.1.gz \
    share/doc/varnello/copyright share/doc/varnello/changelog.gz \
    share/bash-completion/completions/varnello share/zsh/vendor-completions/_varnello; do
    [ -s "$prefix/$f" ] || fail "missing: $f"
  done
  for size in "${icon_sizes[@]}"; do
    local png=$prefix/share/icons/hicolor/${size}x${size}/apps/$app_id.png
    [ -s "$png" ] || fail "missing: the $size px icon"
    [ "$(png_width "$png")" = "$size" ] || fail "the $size px icon is $(png_width "$png") px wide"
  done
}

# check_desktop_files PREFIX: the launcher and the AppStream file pass the
# freedesktop validators (when installed) and name the installed icon and program.
check_desktop_files() {
  local prefix=$1
  local desktop=$prefix/share/applications/$app_id.desktop
  local metainfo=$prefix/share/metainfo/$app_id.metainfo.xml
  if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the launcher"
  else
    echo "desktop-file-validate not installed: launcher not validated"
  fi
  if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$metainfo" >"$tmp/appstream.log" 2>&1 ||
      fail "appstreamcli rejects the metainfo file: $(cat "$tmp/appstream.log")"
  else
    echo "appstreamcli not installed: metainfo not validated"
  fi
  grep -qx "Icon=$app_id" "$desktop" || fail "the launcher does not name the icon $app_id"
  grep -q "^Exec=varnello" "$desktop" || fail "the launcher does not start varnello"
  grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
    fail "the metainfo file does not name the launcher"
}

# A listing of every file and folder below $1 with its size, mode and
# content checksum, to see that a run changed nothing there.
tree_state() {
  (cd "$1" && find . -printf '%p %y %m %s\n' | sort && find . -type f -print0 | sort -z | xargs -0 sha256sum)
}

# check_installed_program PROGRAM: an installed program (PROGRAM is
# PREFIX/bin/varnello) converts a file and writes only into the user's
# configuration folder, honouring XDG_CONFIG_HOME.
check_installed_program() {
  local program=$1
  local prefix
  prefix=$(dirname "$(dirname "$program")")
  local before
  before=$(tree_state "$prefix")

  local home=$tmp/home
  mkdir -p "$home"
  # A German system: the language file is found in share/varnello/lang.
  LC_ALL=de_DE.UTF-8 run_varnello "$program" "$home" "" \
    -AUTOCONVERT -SILENT -OVERWRITE=1 "-OUTDIR=$tmp/out-installed" "$media" ||
    fail "the installed program did not convert (status $status): $(cat "$tmp/err")"
  [ -s "$tmp/out-installed/clip.mp3" ] || fail "installed run: no output file"
  local config=$home/.config/Varnello
  for f in Varnello.ini profiles/__Last.ini data/directories.ini; do
    [ -f "$config/$f" ] || fail "installed run: $f is not in $config"
  done
  grep -q '^LanguageIni=German.ini' "$config/Varnello.ini" ||
    fail "installed run: the shipped German language file was not found"

  # XDG_CONFIG_HOME names the configuration folder.
  local xdg=$tmp/xdg
  run_varnello "$program" "$home" "$xdg" -AUTOCONVERT -SILENT -OVERWRITE=1 "-OUTDIR=$tmp/out-xdg" "$media" ||
    fail "the installed program did not convert with XDG_CONFIG_HOME set (status $status): $(cat "$tmp/err")"
  [ -s "$tmp/out-xdg/clip.mp3" ] || fail "XDG run: no output file"
  [ -f "$xdg/Varnello/Varnello.ini" ] || fail "XDG run: the settings are not in \$XDG_CONFIG_HOME/Varnello"

  [ "$(tree_state "$prefix")" = "$before" ] || fail "a run changed the installed tree"
}
