#!/usr/bin/env bash
# Installs what is missing, builds Varnello with its tests and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh -DVARNELLO_BUILD_TESTS=ON
cd build
ctest --output-on-failure -j2 --timeout 600
