#!/usr/bin/env bash
# The Debian package: built by CPack from the build folder into a temporary
# folder, named varnello_<version>_<arch>.deb, with the files an installed
# program needs and the packages it runs with as dependencies. Unpacked with
# dpkg-deb -x (no root, no container), it runs as a user would run it.
#
# Usage: package_test.sh BUILD_DIR VERSION
set -euo pipefail
build=$(cd "$1" && pwd)
version=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/install_testlib.sh"

private_install_script "$build" "$tmp/install"
# Before installing, cpack builds the "preinstall" target of a Makefile build
# in the folder it installs from; the private folder is no build folder, and
# the build is complete when the tests run, so cpack is told the generator is
# one without that step (Ninja), whichever generator built the folder.
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$tmp/pkg" -D CPACK_CMAKE_GENERATOR=Ninja \
  -D "CPACK_INSTALL_CMAKE_PROJECTS=$tmp/install;Varnello;ALL;/" >"$tmp/cpack.log" 2>&1 ||
  fail "cpack failed: $(cat "$tmp/cpack.log")"
deb=$tmp/pkg/varnello_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "no package named $(basename "$deb"): $(ls "$tmp/pkg")"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = varnello ] || fail "package name: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "package version: $(field Version)"
description=$(field Description)
for format in MP3 WAV FLAC Opus AAC "Ogg Vorbis" "original audio stream"; do
  grep -qF "$format" <<<"$description" || fail "the description does not name $format: $description"
done
depends=$(field Depends)
# The libraries come from dpkg-shlibdeps (Qt Gui and Widgets join once the
# program links them); the tools, MediaInfo and the platform plugins are named.
for dep in ffmpeg libmediainfo0v5 libtag1v5 libqt6core6 qt6-qpa-plugins; do
  grep -Eq "(^|, )$dep([ ,-]|\$)" <<<"$depends" || fail "Depends lacks $dep: $depends"
done

# Qt's own dialog texts in the chosen language come with this package.
grep -q "qt6-translations-l10n" <<<"$(field Recommends)" || fail "Recommends lacks qt6-translations-l10n: $(field Recommends)"

# Everything lies below /usr; nothing else, no build leftovers.
dpkg-deb -c "$deb" | awk '{print $6}' >"$tmp/files"
if grep -v '^\./usr/\|^\./$' "$tmp/files"; then fail "files outside /usr"; fi
if grep -Eq '\.(o|a|cmake|h|cpp)$|CMakeFiles|varnello_tests' "$tmp/files"; then fail "build files in the package"; fi

root=$tmp/root
dpkg-deb -x "$deb" "$root"
check_installed_files "$root/usr"
check_desktop_files "$root/usr"
check_installed_program "$root/usr/bin/varnello"
# Debian's own judgement: no lintian error or warning (a maintainer who can be
# written to, the changelog, the copyright file, the manual page, the
# hardening flags, description lines of at most 80 columns, ...).
if command -v lintian >/dev/null; then
  lintian --fail-on error,warning --tag-display-limit 0 "$deb" >"$tmp/lintian.log" 2>&1 ||
    fail "lintian: $(cat "$tmp/lintian.log")"
else
  echo "lintian not installed: the package was not checked by it"
fi

# The switches that --help lists, each once: "-SILENT[=1|TRUE]" and
# "-SILENT=2|NOERRORS" are both -SILENT.
run_varnello "$root/usr/bin/varnello" "$tmp/home" "" --help || fail "--help ended with status $status"
switches=$(grep -E '^ +-' "$tmp/out" | grep -oE '(^| )-{1,2}[A-Za-z][A-Za-z-]*' | tr -d ' ' | sort -u)
[ "$(wc -l <<<"$switches")" -gt 10 ] || fail "too few switches read from --help: $switches"

# The manual page renders without a warning and names every switch.
page=$root/usr/share/man/man1/varnello.1.gz
if command -v man >/dev/null; then
  LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" >"$tmp/man.txt" 2>"$tmp/man.err" ||
    fail "man cannot render the page: $(cat "$tmp/man.err")"
  [ ! -s "$tmp/man.err" ] || fail "man warns about the page: $(cat "$tmp/man.err")"
  for sw in $switches; do
    grep -qF -- "$sw" "$tmp/man.txt" || fail "the manual page does not name $sw"
  done
else
  echo "man not installed: the manual page was not rendered"
fi

# Shell completion, loaded as bash-completion loads it on first use. Each
# case: the words on the line (the last one being completed, "=" a word of
# its own as readline splits it), what must be offered, what must not.
if [ -r /usr/share/bash-completion/bash_completion ]; then
  mkdir -p "$tmp/compl/outdir" "$tmp/xdg-compl/Varnello/profiles"
  : >"$tmp/compl/outfile.avi"
  : >"$tmp/xdg-compl/Varnello/profiles/Speech.ini"
  XDG_DATA_DIRS=$root/usr/share XDG_CONFIG_HOME=$tmp/xdg-compl switches=$switches tmp=$tmp \
    bash --norc --noprofile -c '
    source /usr/share/bash-completion/bash_completion
    __load_completion varnello || { echo "bash-completion finds no completion for varnello"; exit 1; }
    func=$(complete -p varnello | sed -n "s/.*-F \([^ ]*\).*/\1/p")
    offered() {
      COMP_WORDS=("$@")
      COMP_CWORD=$(($# - 1))
      COMP_LINE="$*"
      COMP_POINT=${#COMP_LINE}
      COMPREPLY=()
      "$func" varnello "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}" 2>/dev/null
      printf "%s\n" "${COMPREPLY[@]}"
    }
    status=0
    check() { # WANTED UNWANTED WORD...
      local want=$1 unwanted=$2 got
      shift 2
      got=$(offered "$@")
      if ! grep -qxF -- "$want" <<<"$got" || { [ -n "$unwanted" ] && grep -qxF -- "$unwanted" <<<"$got"; }; then
        echo "completing \"$*\" offers [$got]: wanted $want${unwanted:+, not $unwanted}"
        status=1
      fi
    }
    check -OVERWRITE= -AUTOCONVERT varnello -OVER
    check SKIP RENAME varnello -overwrite = s
    check NOERRORS "" varnello -SILENT = no
    check AUTO "" varnello a.avi -JOBS =
    check OPUS OGG varnello -FORMAT = op
    check DEFAULT "" varnello -PROFILE = D
    check Speech DEFAULT varnello -PROFILE = Sp
    check "$tmp/compl/outdir" "$tmp/compl/outfile.avi" varnello -OUTDIR = "$tmp/compl/out"
    check "-OUTDIR=$tmp/compl/outdir" "" varnello "-OUTDIR=$tmp/compl/out"
    check "$tmp/compl/outfile.avi" "" varnello -AUTOCONVERT "$tmp/compl/outf"
    for sw in $switches; do
      got=$(offered varnello -)
      grep -qE -- "^$sw=?\$" <<<"$got" || { echo "completing \"varnello -\" does not offer $sw"; status=1; }
    done
    exit $status
  ' >"$tmp/completion.log" 2>&1 || fail "bash completion: $(cat "$tmp/completion.log")"
else
  echo "bash-completion not installed: the completion was not tried"
fi

echo "package test passed: $(basename "$deb"), Depends: $depends"
