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
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$tmp/pkg" \
  -D "CPACK_INSTALL_CMAKE_PROJECTS=$tmp/install;Varnello;ALL;/" >"$tmp/cpack.log" 2>&1 ||
  fail "cpack failed: $(cat "$tmp/cpack.log")"
deb=$tmp/pkg/varnello_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "no package named $(basename "$deb"): $(ls "$tmp/pkg")"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = varnello ] || fail "package name: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "package version: $(field Version)"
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
echo "package test passed: $(basename "$deb"), Depends: $depends"
