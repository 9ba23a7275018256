#!/usr/bin/env bash
# Renders the desktop program's screens into docs/*.png on a virtual X display (xcb, the installed
# fonts), from the widget tests whose names contain "Screenshot".
# A module adds its screens with screenshot tests in its widget-test executable and one line below.
set -euo pipefail
cd "$(dirname "$0")/.."

# build target : executable under build/release
suites=(
  "views_tests:core/views/views_tests"
  "resizer_views_tests:resizer/views/resizer_views_tests"
)

scripts/setup.sh build desktop test
cmake --preset release -DPHOTO_SCALER_TESTS=ON >/dev/null
targets=()
for suite in "${suites[@]}"; do targets+=("${suite%%:*}"); done
cmake --build --preset release --target "${targets[@]}"

mkdir -p docs
for suite in "${suites[@]}"; do
  xvfb-run --auto-servernum --server-args="-screen 0 1920x1080x24" \
    env QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=1 PHOTO_SCALER_SCREENSHOTS="$PWD/docs" \
    "build/release/${suite#*:}" --gtest_filter='*Screenshot*' --gtest_brief=1
done
ls docs/*.png
