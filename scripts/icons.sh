#!/usr/bin/env bash
# Renders the application icon's PNGs (the hicolor sizes and the window icon) and the Windows
# icon file from its SVG. Run after changing the SVG and commit what it writes: the build then
# needs no SVG renderer, and scripts/test-package.sh checks that the files are current.
# --check renders into a scratch folder and fails when a committed file differs.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh package
icons=host/resources/icons
sizes=(16 24 32 48 64 128 256)

out=$icons
if [[ "${1:-}" == "--check" ]]; then
  out=$(mktemp -d)
  trap 'rm -rf "$out"' EXIT
fi

for size in "${sizes[@]}"; do
  rsvg-convert --width "$size" --height "$size" "$icons/photo-scaler.svg" --output "$out/photo-scaler-$size.png"
done
# 32 bits per pixel throughout: the small sizes as bitmaps, 256 as PNG, as Windows stores it.
bitmaps=()
for size in "${sizes[@]:0:6}"; do bitmaps+=("$out/photo-scaler-$size.png"); done
icotool --create --output "$out/photo-scaler.ico" "${bitmaps[@]}" --raw="$out/photo-scaler-256.png"

if [[ "$out" != "$icons" ]]; then
  stale=0
  for file in "$out"/*; do
    cmp -s "$file" "$icons/$(basename "$file")" || { echo "icons.sh: $icons/$(basename "$file") is out of date" >&2; stale=1; }
  done
  [[ $stale -eq 0 ]] || { echo "icons.sh: run scripts/icons.sh and commit the result" >&2; exit 1; }
fi
