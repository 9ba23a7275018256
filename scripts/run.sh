#!/usr/bin/env bash
# Builds the program and starts it; arguments are passed on.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build
cmake --preset release -DPHOTO_SCALER_TESTS=OFF >/dev/null
cmake --build --preset release --target photo_scaler_cli
exec build/release/cli/photo_scaler_cli "${@:---help}"
