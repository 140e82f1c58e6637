#!/usr/bin/env bash
# Builds Varnello and its tests with AddressSanitizer and UndefinedBehavior-
# Sanitizer into build-check/ and runs every test there. Any sanitizer report
# fails the test that caused it, so a green run means no report at all.
# Slower than scripts/test.sh, which is why CI does not run it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -g"
cmake -S . -B build-check -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVARNELLO_BUILD_TESTS=ON \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build build-check -j2
export ASAN_OPTIONS="abort_on_error=0:halt_on_error=1:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
cd build-check
ctest --output-on-failure -j2 --timeout 1200
