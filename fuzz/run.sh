#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer into build-fuzz/ and runs each for SECONDS
# (default 60), starting from its seed corpus in fuzz/corpus/<target>/.
# A crash, leak, sanitizer report, broken property or an input taking more
# than 2 s is a finding: the input is kept in build-fuzz/findings/<target>/,
# and the script exits non-zero. The last line counts targets and findings.
#
#   bash fuzz/run.sh [SECONDS] [TARGET...]
set -uo pipefail
cd "$(dirname "$0")/.."
SECONDS_PER_TARGET=${1:-60}
shift || true
BUILD=build-fuzz

bash scripts/setup.sh || exit 2
for p in clang libclang-rt-14-dev; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "$p" >/dev/null || exit 2
  fi
done

flags="-g -O1 -fno-omit-frame-pointer -fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=all"
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=None -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DVARNELLO_BUILD_TESTS=OFF -DVARNELLO_BUILD_FUZZ=ON >/dev/null || exit 2
cmake --build "$BUILD" -j2 --target fuzz_targets || exit 2

if (($#)); then
  targets=("$@")
else
  targets=()
  for src in fuzz/fuzz_*.cpp; do
    targets+=("$(basename "$src" .cpp)")
  done
fi

export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
findings=0
for t in "${targets[@]}"; do
  corpus="$BUILD/corpus/$t"
  out="$BUILD/findings/$t"
  mkdir -p "$corpus" "$out"
  log="$BUILD/$t.log"
  echo "fuzzing $t for ${SECONDS_PER_TARGET}s"
  # The working corpus grows in the build folder; the seeds in the
  # repository stay as they are.
  "$BUILD/$t" "$corpus" "fuzz/corpus/$t" -max_total_time="$SECONDS_PER_TARGET" -timeout=2 \
    -rss_limit_mb=2048 -max_len=16384 -artifact_prefix="$out/" -print_final_stats=1 >"$log" 2>&1
  rc=$?
  if ((rc != 0)); then
    findings=$((findings + 1))
    echo "  FINDING in $t (exit $rc):"
    grep -E "ERROR: |runtime error|property broken|Test unit written|timeout" "$log" | head -8 | sed 's/^/    /'
  else
    grep -E "stat::number_of_executed_units|cov: " "$log" | tail -2 | sed 's/^/    /'
  fi
done
echo "fuzz: ${#targets[@]} targets, $findings findings"
((findings == 0))
