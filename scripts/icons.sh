#!/usr/bin/env bash
# Renders the application icon's PNGs (the hicolor sizes and the window icon) and the Windows
# icon file from its SVG, and the views' symbols (core/views/icons) from theirs. Run after
# changing an SVG or a size below and commit what it writes: the build then needs no SVG
# renderer, and scripts/test-package.sh checks that the files are current.
# --check renders into a scratch folder and fails when a committed file differs, is missing or
# is no longer rendered.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh package
icons=host/resources/icons
sizes=(16 24 32 48 64 128 256)
symbols=core/views/icons
# Each symbol at the logical sizes the views draw it at: the header's buttons and the result
# rows 24, the small buttons and the resize button 18, the footer's e-mail link 13, the empty
# state 56.
symbol_sizes=(
  "24 light_mode dark_mode brightness_auto language more_vert image check_circle error error_outline"
  "18 add_photo_alternate clear_all photo_size_select_large"
  "13 mail"
  "56 photo_size_select_large"
)
# For screens at 100, 200 and 300 %; the program scales the nearest for any other. Black on
# transparent: the program keeps only the coverage and tints it in the theme's colours.
scales=(1 2 3)

app_out=$icons
symbol_out=$symbols
if [[ "${1:-}" == "--check" ]]; then
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  app_out=$scratch/app
  symbol_out=$scratch/symbols
  mkdir "$app_out" "$symbol_out"
else
  # Sizes no longer listed leave no file behind.
  rm -f "$symbols"/*.png
fi

for size in "${sizes[@]}"; do
  rsvg-convert --width "$size" --height "$size" "$icons/photo-scaler.svg" --output "$app_out/photo-scaler-$size.png"
done
# 32 bits per pixel throughout: the small sizes as bitmaps, 256 as PNG, as Windows stores it.
bitmaps=()
for size in "${sizes[@]:0:6}"; do bitmaps+=("$app_out/photo-scaler-$size.png"); done
icotool --create --output "$app_out/photo-scaler.ico" "${bitmaps[@]}" --raw="$app_out/photo-scaler-256.png"

for row in "${symbol_sizes[@]}"; do
  read -r size names <<<"$row"
  for name in $names; do
    for scale in "${scales[@]}"; do
      pixels=$((size * scale))
      rsvg-convert --width "$pixels" --height "$pixels" "$symbols/$name.svg" --output "$symbol_out/$name-$pixels.png"
    done
  done
done

if [[ "$app_out" != "$icons" ]]; then
  stale=0
  for pair in "$app_out:$icons" "$symbol_out:$symbols"; do
    for file in "${pair%%:*}"/*; do
      committed=${pair#*:}/$(basename "$file")
      cmp -s "$file" "$committed" || { echo "icons.sh: $committed is out of date" >&2; stale=1; }
    done
  done
  for file in "$symbols"/*.png; do
    [[ -e "$symbol_out/$(basename "$file")" ]] || { echo "icons.sh: $file is no longer rendered" >&2; stale=1; }
  done
  [[ $stale -eq 0 ]] || { echo "icons.sh: run scripts/icons.sh and commit the result" >&2; exit 1; }
fi
