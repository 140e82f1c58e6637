#!/usr/bin/env bash
# Installs what is missing, builds Varnello and makes the Debian package
# build/varnello_<version>_<arch>.deb (install it with apt-get install ./build/varnello_*.deb).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
cd build
rm -f varnello_*.deb
cpack -G DEB >/dev/null
ls -1 "$PWD"/varnello_*.deb
