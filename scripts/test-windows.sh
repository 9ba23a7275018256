#!/usr/bin/env bash
# Builds the Win32 code and the portable logic that decodes no image, with their tests, with the
# mingw-w64 cross compiler and runs them under Wine, in a fresh Wine prefix and on a virtual X
# display (the window tests create real windows). Then, when the Windows SDK of
# scripts/windows-sdk.sh is built, the whole program: its installer installed in a fresh prefix
# and the installed program tested (scripts/windows-program-tests.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh windows
cmake --preset windows >/dev/null
cmake --build --preset windows

wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
started=$SECONDS

WINEPREFIX=$(mktemp -d)
export WINEPREFIX
export WINEDEBUG=-all
# No Mono or Gecko: nothing here needs .NET or HTML, and their installers would only cost time.
export WINEDLLOVERRIDES="mscoree,mshtml="
trap '"$wineserver" -k 2>/dev/null || true; rm -rf "$WINEPREFIX"' EXIT

tests=(build/windows/core/core_tests.exe build/windows/resizer/resizer_tests.exe build/windows/host/host_tests.exe)

# One display and one wineserver for the prefix set-up and every test executable; the exit code
# is the first failing executable's.
xvfb-run --auto-servernum --server-args="-screen 0 2560x1600x24" bash -c '
  wine=$1 wineserver=$2
  shift 2
  "$wine" wineboot --init >/dev/null 2>&1
  "$wineserver" -w
  status=0
  for test in "$@"; do
    echo "== $test"
    "$wine" "$test" --gtest_brief=1 || { code=$?; echo "== $test failed (exit code $code)"; [[ $status -ne 0 ]] || status=$code; }
  done
  "$wineserver" -k 2>/dev/null || true
  exit $status
' windows-tests "$wine" "$wineserver" "${tests[@]}"

echo "Windows tests passed under Wine in $((SECONDS - started)) s (fresh prefix included)."

if ! scripts/windows-sdk.sh --print-dir >/dev/null; then
  echo "The Windows program is untested here: its SDK is not built (scripts/windows-sdk.sh builds it)."
  exit 0
fi
started=$SECONDS
scripts/windows-program.sh
# The Linux build the Windows program's outputs are compared with.
cmake --preset release >/dev/null
cmake --build --preset release --target photo_scaler_cli
xvfb-run --auto-servernum --server-args="-screen 0 1920x1080x24" scripts/windows-program-tests.sh \
  build/windows-program/dist/photo-scaler-*-setup.exe build/release/cli/photo_scaler_cli build/windows/host/window_probe.exe
echo "Windows program tests passed under Wine in $((SECONDS - started)) s (build and fresh prefix included)."
