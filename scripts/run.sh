#!/usr/bin/env bash
# Builds the desktop program and starts it; arguments are passed on (the program ignores them).
# scripts/run.sh --cli ARGS... builds and runs the command-line resizer instead.
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ "${1:-}" == "--cli" ]]; then
  shift
  scripts/setup.sh build
  cmake --preset release -DPHOTO_SCALER_TESTS=OFF >/dev/null
  cmake --build --preset release --target photo_scaler_cli
  exec build/release/cli/photo_scaler_cli "${@:---help}"
fi
scripts/setup.sh build desktop
cmake --preset release -DPHOTO_SCALER_TESTS=OFF >/dev/null
cmake --build --preset release --target photo_scaler_host
exec build/release/host/photo_scaler "$@"
