#!/usr/bin/env bash
# Times one batch job side by side with other resizers: every wallpaper JPEG of width >= 2560 from
# the Debian wallpaper packages, each to width 1920, JPEG quality 90, 4:4:4, files strictly one
# after another. Prints wall time and peak RSS per tool, our ratio to each, the same for those
# photos written as HEIC first (against vipsthumbnail, which reads them through the same libheif),
# the PSNR of our resampling against Pillow's BICUBIC of the fully decoded photo, and the
# resampler micro-benchmark.
# Usage: scripts/bench.sh [--quick] [--heic-only] [--photos N] [--repeat N] [--build FOLDER]
#   --quick         skips the slow ImageMagick and GraphicsMagick runs
#   --heic-only     runs the HEIC workload alone (no JPEG runs, PSNR or micro-benchmark)
#   --photos N      N of the photos, spread evenly over the corpus, for a shorter run
#   --repeat N      runs each tool N times and keeps its fastest run, against a busy machine
#   --build FOLDER  an already configured build with PHOTO_SCALER_BENCH=ON (such as build/release)
#                   instead of configuring build/bench
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  sed -n 's/^# \{0,1\}//; /^Usage:/,/^set /p' "$0" | sed '$d' >&2
  exit 2
}
quick=0 heic_only=0 photos=0 repeat=1 build=""
while [[ $# -gt 0 ]]; do
  case $1 in
    --quick) quick=1 ;;
    --heic-only) heic_only=1 ;;
    --photos) [[ "${2:-}" =~ ^[1-9][0-9]*$ ]] || usage; photos=$2; shift ;;
    --repeat) [[ "${2:-}" =~ ^[1-9][0-9]*$ ]] || usage; repeat=$2; shift ;;
    --build) [[ -n "${2:-}" ]] || usage; build=$2; shift ;;
    *) usage ;;
  esac
  shift
done

scripts/setup.sh build bench
if [[ -z "$build" ]]; then
  build=build/bench
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPHOTO_SCALER_BENCH=ON -DPHOTO_SCALER_TESTS=OFF >/dev/null
fi
targets=(convert_files)
[[ $heic_only -eq 1 ]] || targets+=(resample_bench)
cmake --build "$build" --target "${targets[@]}"
[[ -x "$build/cli/photo_scaler_cli" ]] || cmake --build "$build" --target photo_scaler_cli >/dev/null 2>&1 || true

python=/usr/bin/python3  # Debian's, which has python3-pil
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/in"

# The corpus, linked under unique names: several packages call their files 2560x1600.jpg.
find /usr/share/backgrounds /usr/share/wallpapers -type f \( -iname '*.jpg' -o -iname '*.jpeg' \) 2>/dev/null | sort |
  "$python" -c '
import os, sys
from PIL import Image
n = 0
for path in sys.stdin.read().split("\n"):
    if not path:
        continue
    try:
        with Image.open(path) as im:
            if im.format != "JPEG" or im.width < 2560:
                continue
    except OSError:
        continue
    n += 1
    name = "%02d_%s" % (n, "_".join(path.split("/")[-4:]).replace(" ", "_"))
    os.symlink(path, os.path.join(sys.argv[1], name))
' "$work/in"
files=("$work"/in/*)
if [[ $photos -gt 0 && $photos -lt ${#files[@]} ]]; then
  chosen=()
  for ((i = 0; i < photos; ++i)); do chosen+=("${files[$((i * ${#files[@]} / photos))]}"); done
  echo "Corpus: $photos of the ${#files[@]} JPEG photos of width >= 2560, spread evenly"
  files=("${chosen[@]}")
else
  echo "Corpus: ${#files[@]} JPEG photos of width >= 2560"
fi
"$python" -c 'import sys; from PIL import Image
print("        %.1f megapixels" % (sum(Image.open(f).width * Image.open(f).height for f in sys.argv[1:]) / 1e6))' "${files[@]}"

names=() walls=() rsses=()
# run NAME COMMAND...: runs once into a fresh output folder (the argument {out}, or $out in the
# environment), records wall seconds and peak RSS.
run() {
  local name=$1
  shift
  out="$work/out_${#names[@]}"
  mkdir -p "$out"
  export out
  local command=("${@//\{out\}/$out}")
  local best="" attempt
  for ((attempt = 0; attempt < repeat; ++attempt)); do
    # Only the outputs go: the command-line tool's inputs are links in the same folder.
    find "$out" -type f -delete
    /usr/bin/time -f "%e %M %U %S" -o "$work/time" "${command[@]}" >/dev/null 2>"$work/stderr" || {
      echo "$name failed:" >&2
      tail -5 "$work/stderr" >&2
    }
    # The last line: a failed command gets a line of its own before it.
    local line
    line=$(tail -n 1 "$work/time")
    [[ -n "$best" ]] && awk "BEGIN { exit !(${line%% *} >= ${best%% *}) }" || best=$line
  done
  read -r wall rss user system <<<"$best"
  names+=("$name")
  walls+=("$wall")
  rsses+=("$rss")
  printf '  %-28s %7.2f s %9.2f s %11.1f MB  (%d outputs)\n' "$name" "$wall" "$(awk "BEGIN { print $user + $system }")" \
    "$(awk "BEGIN { print $rss / 1024 }")" "$(find "$out" -type f | wc -l)"
}

pillow='
import os, sys
from PIL import Image
draft = sys.argv[1] == "draft"
for path in sys.argv[2:]:
    im = Image.open(path)
    size = (1920, max(1, round(im.height * 1920 / im.width)))
    if draft:
        im.draft(im.mode, size)
    im.resize(size, Image.BICUBIC).save(os.path.join(os.environ["out"], os.path.basename(path)), quality=90, subsampling=0)
'
if [[ $heic_only -eq 0 ]]; then
  echo
  echo "Each run: ${#files[@]} files to width 1920, quality 90, 4:4:4, one after another"
  echo "  tool                            wall   CPU (user+sys)     peak RSS"
  run "photo_scaler (convert_files)" "$build/bench/convert_files" --width 1920 --quality 90 {out} "${files[@]}"
  if [[ -x "$build/cli/photo_scaler_cli" ]]; then
    # The command-line tool writes next to its inputs: link them into the folder its run counts.
    cli_folder="$work/out_${#names[@]}"
    mkdir -p "$cli_folder"
    for f in "${files[@]}"; do ln -s "$(readlink "$f")" "$cli_folder/$(basename "$f")"; done
    run "photo_scaler_cli" "$build/cli/photo_scaler_cli" --mode width --width 1920 --quality 90 "$cli_folder"/*
  fi
  run "vipsthumbnail" sh -c 'vipsthumbnail --size 1920x -o "$out/%s.jpg[Q=90,no_subsample]" "$@"' sh "${files[@]}"
  if [[ $quick -eq 0 ]]; then
    run "ImageMagick convert" sh -c 'for f; do /usr/bin/convert "$f" -filter Catrom -resize 1920x -quality 90 \
      -sampling-factor 1x1 "$out/$(basename "$f")"; done' sh "${files[@]}"
    run "GraphicsMagick convert" sh -c 'for f; do gm convert "$f" -filter Catrom -resize 1920x -quality 90 \
      -sampling-factor 1x1 "$out/$(basename "$f")"; done' sh "${files[@]}"
  fi
  run "Pillow BICUBIC" "$python" -c "$pillow" full "${files[@]}"
  run "Pillow BICUBIC with draft" "$python" -c "$pillow" draft "${files[@]}"

  echo
  echo "photo_scaler against each (below 1 is better; targets against vipsthumbnail: wall <= 0.8, RSS <= 0.5)"
  for ((i = 1; i < ${#names[@]}; ++i)); do
    printf '  %-28s wall %5.2fx   peak RSS %5.2fx\n' "${names[$i]}" \
      "$(awk "BEGIN { print ${walls[0]} / ${walls[$i]} }")" "$(awk "BEGIN { print ${rsses[0]} / ${rsses[$i]} }")"
  done
fi

echo
echo "HEIC: the same photos written as HEIC at quality 90 by our encoder, then each to width 1920 as JPEG"
mkdir -p "$work/heic"
"$build/bench/convert_files" --width 0 --quality 90 --format heic "$work/heic" "${files[@]}"
heics=("$work"/heic/*.heic)
echo "  tool                            wall   CPU (user+sys)     peak RSS"
first_heic=${#names[@]}
run "photo_scaler (convert_files)" "$build/bench/convert_files" --width 1920 --quality 90 --format jpeg {out} "${heics[@]}"
if [[ -x "$build/cli/photo_scaler_cli" ]] && "$build/cli/photo_scaler_cli" --help | grep -q -- '--format'; then
  cli_folder="$work/out_${#names[@]}"
  mkdir -p "$cli_folder"
  for f in "${heics[@]}"; do ln -s "$f" "$cli_folder/$(basename "$f")"; done
  run "photo_scaler_cli" "$build/cli/photo_scaler_cli" --mode width --width 1920 --quality 90 --format jpeg "$cli_folder"/*
fi
run "vipsthumbnail" sh -c 'vipsthumbnail --size 1920x -o "$out/%s.jpg[Q=90,no_subsample]" "$@"' sh "${heics[@]}"
vips_heic=$((${#names[@]} - 1))
echo "  photo_scaler against vipsthumbnail on HEIC (targets: wall <= 0.8, RSS <= 0.5)"
for ((i = first_heic; i < vips_heic; ++i)); do
  printf '  %-28s wall %5.2fx   peak RSS %5.2fx\n' "${names[$i]}" \
    "$(awk "BEGIN { print ${walls[$i]} / ${walls[$vips_heic]} }")" "$(awk "BEGIN { print ${rsses[$i]} / ${rsses[$vips_heic]} }")"
done

[[ $heic_only -eq 1 ]] && exit 0

echo
echo "PSNR of our resampling (same pipeline, written losslessly) against Pillow BICUBIC of the full decode"
mkdir -p "$work/lossless"
"$build/bench/convert_files" --width 1920 --format png "$work/lossless" "${files[@]}"
"$python" - "$work/lossless" "${files[@]}" <<'PY'
import math, os, sys
from PIL import Image, ImageChops
folder, worst = sys.argv[1], math.inf
for path in sys.argv[2:]:
    ours = Image.open(os.path.join(folder, os.path.splitext(os.path.basename(path))[0] + ".png"))
    source = Image.open(path)
    source = source if source.mode in ("L", "RGB") else source.convert("RGB")
    reference = source.resize(ours.size, Image.BICUBIC)
    histogram = ImageChops.difference(ours.convert(reference.mode), reference).histogram()
    squares = sum(count * (i % 256) ** 2 for i, count in enumerate(histogram))
    samples = reference.width * reference.height * len(reference.getbands())
    psnr = math.inf if squares == 0 else 10 * math.log10(255 * 255 * samples / squares)
    worst = min(worst, psnr)
    print("  %6.2f dB  %s" % (psnr, os.path.basename(path)))
print("  lowest: %.2f dB (bar: 45 dB)" % worst)
PY

echo
echo "Resampler alone (6000x4000 RGB source)"
"$build/bench/resample_bench" --benchmark_counters_tabular=true 2>/dev/null | grep -E "resizePhoto|Benchmark"
