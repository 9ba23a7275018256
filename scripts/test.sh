#!/usr/bin/env bash
# Builds and runs every test: the Linux suite, then the Windows code under Wine.
# --sanitize runs the Linux suite built with AddressSanitizer and UndefinedBehaviorSanitizer instead.
set -euo pipefail
cd "$(dirname "$0")/.."

preset=release
[[ "${1:-}" == "--sanitize" ]] && preset=sanitize

scripts/setup.sh build desktop test
cmake --preset "$preset" -DPHOTO_SCALER_TESTS=ON >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset"
[[ "$preset" == sanitize ]] || scripts/test-windows.sh
