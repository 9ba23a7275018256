#!/usr/bin/env bash
# Builds the libFuzzer target over every decoder (clang, ASan, UBSan) and runs it for a bounded time,
# seeded with the third-party samples, the kept regression inputs and the damaged inputs of
# fuzz/seeds. A finding fails the script and leaves its input in build/fuzz/findings/.
# Usage: scripts/fuzz.sh [seconds]   (default 90; PHOTO_SCALER_TESTDATA overrides the samples folder)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-90}"
testdata="${PHOTO_SCALER_TESTDATA:-$(pwd)/../shared/testdata}"
build="${PHOTO_SCALER_FUZZ_BUILD:-build/fuzz}"

scripts/setup.sh build test
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPHOTO_SCALER_FUZZ=ON -DPHOTO_SCALER_TESTS=OFF >/dev/null
cmake --build "$build" --target decode_any_fuzzer

# The first folder receives what the run discovers; the seed folders are only read.
mkdir -p "$build/corpus" "$build/findings"
seeds=(imaging/tests/fuzz_regressions fuzz/seeds)
if [[ -d "$testdata" ]]; then
  seeds+=("$testdata")
else
  echo "fuzz.sh: no samples at $testdata; seeding from the regression inputs only" >&2
fi

# The codec libraries' own small leaks are not findings.
export LSAN_OPTIONS="suppressions=$(pwd)/testing/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

# One frame may legitimately take 2^28 pixels of RgbaF32 (4 GiB), so the limits sit just above that:
# an allocation past them is a fault.
"$build/fuzz/decode_any_fuzzer" "$build/corpus" "${seeds[@]}" \
  -max_total_time="$seconds" -max_len=262144 -timeout=10 \
  -malloc_limit_mb=4608 -rss_limit_mb=10240 \
  -artifact_prefix="$build/findings/" -print_final_stats=1
