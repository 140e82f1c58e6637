#!/usr/bin/env bash
# Installs what is missing, builds Varnello without its tests (Release, with
# Debian's hardening flags) in build-package/ and makes the Debian package
# build-package/varnello_<version>_<arch>.deb
# (install it with apt-get install ./build-package/varnello_*.deb).
# The tests build in build/ (scripts/test.sh); the package needs none of them.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DVARNELLO_BUILD_TESTS=OFF >/dev/null
cmake --build build-package -j2
cd build-package
rm -f varnello_*.deb
cpack -G DEB >/dev/null
ls -1 "$PWD"/varnello_*.deb
