#!/usr/bin/env bash
# Times batch jobs side by side with other resizers, every output written and counted:
#   A     every wallpaper JPEG of width >= 2560 from the Debian wallpaper packages to width 1920,
#         JPEG quality 90, 4:4:4
#   B     the same photos to width 400 (thumbnails)
#   limit A again with --max-size 400K, beside our plain run and vipsthumbnail's: every output
#         checked to be within 400 000 bytes, and the qualities taken counted
#   C     10 of them written as PNG by our encoder, to width 1920 as PNG
#   heic  all of them written as HEIC at quality 90 by our encoder, to width 1920 as JPEG
#   anim  a 400-frame 1920x1080 GIF made by bench/make_animation, halved (ours alone: its memory)
#   photoanim  a 400-frame 1920x1080 GIF made with Pillow from the first photo (a panel of it moving
#         over it), halved
#   huge  20 frames of 8192x8192 in a GIF of 0.2 MB (bench/make_animation), halved: over the pixel
#         limit, so refused from its headers
#   window  the desktop program's window (offscreen): start-up to the first painted frame with an
#         empty list and with 100 000 stored files, and a dropped folder of 10 000 images (the
#         longest stall of the UI thread, target under 50 ms); A and B also run from its resize
#         button beside photo_scaler_cli (target: at most 1.1x its wall time)
# Each tool runs once per round, the tools of a workload in turn, for --repeat rounds; it prints
# every tool's median wall time, CPU time and peak RSS, the median of our per-round ratios to each,
# the PSNR of our resampling against Pillow's BICUBIC of the fully decoded photo on A and B, and
# the resampler micro-benchmark, and draws the wall times and peak memory of A, B and C as a chart.
# Usage: scripts/bench.sh [--quick] [--only LIST] [--photos N] [--repeat N] [--build FOLDER] [--chart FILE]
#                        [--baseline CLI]
#   --quick         skips the slow ImageMagick and GraphicsMagick runs
#   --only LIST     the workloads to run, comma-separated (A,B,limit,C,heic,anim,photoanim,huge,window);
#                   all by default
#   --photos N      N of the photos, spread evenly over the corpus, for a shorter run
#   --repeat N      rounds per workload (3 by default); ratios are the median of the rounds'
#   --build FOLDER  an already configured build with PHOTO_SCALER_BENCH=ON (such as build/release)
#                   instead of configuring build/bench
#   --chart FILE    where the chart goes (docs/benchmarks.png by default); drawn when A, B and C ran
#   --baseline CLI  another build of photo_scaler_cli (an earlier commit's, such as the one
#                   scripts/byte-identity.sh builds) run right after ours with the same options in
#                   every round of each workload that runs ours; its wall time and peak RSS are
#                   set beside ours at the end, ratios above 1.05 flagged
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  sed -n 's/^# \{0,1\}//; /^Usage:/,/^set /p' "$0" | sed '$d' >&2
  exit 2
}
quick=0 only="A,B,limit,C,heic,anim,photoanim,huge,window" photos=0 repeat=3 build="" chart=docs/benchmarks.png baseline=""
while [[ $# -gt 0 ]]; do
  case $1 in
    --quick) quick=1 ;;
    --only) [[ "${2:-}" =~ ^(A|B|limit|C|heic|anim|photoanim|huge|window)(,(A|B|limit|C|heic|anim|photoanim|huge|window))*$ ]] ||
      usage
      only=$2
      shift
      ;;
    --photos) [[ "${2:-}" =~ ^[1-9][0-9]*$ ]] || usage; photos=$2; shift ;;
    --repeat) [[ "${2:-}" =~ ^[1-9][0-9]*$ ]] || usage; repeat=$2; shift ;;
    --build) [[ -n "${2:-}" ]] || usage; build=$2; shift ;;
    --chart) [[ -n "${2:-}" ]] || usage; chart=$2; shift ;;
    --baseline) [[ -x "${2:-}" ]] || usage; baseline=$2; shift ;;
    *) usage ;;
  esac
  shift
done
wanted() { [[ ",$only," == *",$1,"* ]]; }

scripts/setup.sh build bench
if [[ -z "$build" ]]; then
  build=build/bench
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPHOTO_SCALER_BENCH=ON -DPHOTO_SCALER_TESTS=OFF >/dev/null
fi
targets=(convert_files resample_bench photo_scaler_cli)
{ wanted anim || wanted huge; } && targets+=(make_animation)
wanted window && targets+=(window_bench resizer_state_bench)
cmake --build "$build" --target "${targets[@]}"
cli=$build/cli/photo_scaler_cli
convert_files=$build/bench/convert_files
window_bench=$build/bench/window_bench

python=/usr/bin/python3  # Debian's, which has python3-pil and python3-matplotlib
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
all_photos=("$work"/in/*)
# spread N FILE...: N of the files, spread evenly.
spread() {
  local count=$1
  shift
  local files=("$@") i
  [[ $count -gt 0 && $count -lt ${#files[@]} ]] || count=${#files[@]}
  for ((i = 0; i < count; ++i)); do echo "${files[$((i * ${#files[@]} / count))]}"; done
}
mapfile -t photos_used < <(spread "$photos" "${all_photos[@]}")
echo "Corpus: ${#photos_used[@]} of the ${#all_photos[@]} JPEG photos of width >= 2560 (Debian's wallpaper packages)"
"$python" -c 'import sys; from PIL import Image
print("        %.1f megapixels" % (sum(Image.open(f).width * Image.open(f).height for f in sys.argv[1:]) / 1e6))' \
  "${photos_used[@]}"

results=$work/results.tsv
: >"$results"
tool_names=() tool_commands=()
# tool NAME COMMAND: COMMAND is run by bash with the inputs as "$@" and the output folder as $out.
tool() {
  tool_names+=("$1")
  tool_commands+=("$2")
}
# measure WORKLOAD INPUT...: runs the tools set up with `tool` for --repeat rounds, each round every
# tool once into a fresh output folder, and records wall, CPU, peak RSS, outputs and their bytes.
measure() {
  local workload=$1
  shift
  local round i
  echo "  running $workload: ${#tool_names[@]} tools, $repeat rounds"
  for ((round = 1; round <= repeat; ++round)); do
    for i in "${!tool_names[@]}"; do
      out="$work/out/$workload/$i"
      rm -rf "$out"
      mkdir -p "$out"
      export out
      if ! /usr/bin/time -f "%e %M %U %S" -o "$work/time" bash -c "${tool_commands[$i]}" bash "$@" \
        >/dev/null 2>"$work/stderr"; then
        echo "    ${tool_names[$i]} failed:" >&2
        tail -5 "$work/stderr" >&2
      fi
      local wall rss user system
      read -r wall rss user system <<<"$(tail -n 1 "$work/time")"
      printf '%s\t%s\t%d\t%s\t%s\t%s\t%d\t%d\n' "$workload" "${tool_names[$i]}" "$round" "$wall" \
        "$(awk "BEGIN { print $user + $system }")" "$rss" "$(find "$out" -type f | wc -l)" \
        "$(find "$out" -type f -printf '%s\n' | awk '{ s += $1 } END { print s + 0 }')" >>"$results"
    done
  done
  tool_names=() tool_commands=()
}

# same_outputs WORKLOAD INDEX: whether the command-line tool (the first tool) wrote byte for byte what
# our engine wrote one file at a time (the tool INDEX), file by file in name order.
same_outputs() {
  local ours=("$work/out/$1/0"/*) single=("$work/out/$1/$2"/*) i verdict="identical"
  [[ ${#ours[@]} -eq ${#single[@]} ]] || verdict="DIFFERENT (file counts)"
  for i in "${!ours[@]}"; do cmp -s "${ours[$i]}" "${single[$i]:-/dev/null}" || verdict="DIFFERENT (${ours[$i]##*/})"; done
  echo "  $1: photo_scaler_cli's ${#ours[@]} outputs against one file at a time: $verdict" >>"$work/identical"
}

magick_tools() {  # magick_tools RESIZE EXTENSION OPTIONS
  [[ $quick -eq 0 ]] || return 0
  tool "ImageMagick" "for f; do convert \"\$f\" -filter Catrom -resize $1 $3 \"\$out/\$(basename \"\${f%.*}\").$2\"; done"
  tool "GraphicsMagick" "for f; do gm convert \"\$f\" -filter Catrom -resize $1 $3 \"\$out/\$(basename \"\${f%.*}\").$2\"; done"
}
pillow_tools() {  # pillow_tools WIDTH EXTENSION: full decode, and JPEG's draft mode (decoder shrink)
  local script="
import os, sys
from PIL import Image
for path in sys.argv[2:]:
    im = Image.open(path)
    size = ($1, max(1, round(im.height * $1 / im.width)))
    if sys.argv[1] == 'draft':
        im.draft(im.mode, size)
    out = os.path.join(os.environ['out'], os.path.splitext(os.path.basename(path))[0] + '.$2')
    im.resize(size, Image.BICUBIC).save(out, quality=90, subsampling=0)
"
  tool "Pillow BICUBIC" "$python -c \"$script\" full \"\$@\""
  if [[ $2 == jpg ]]; then tool "Pillow BICUBIC, draft" "$python -c \"$script\" draft \"\$@\""; fi
}

# ours NAME ARGUMENTS: our command-line tool with ARGUMENTS, and the baseline with the same right
# after it, so that the two take turns round by round under the same load.
ours() {
  tool "$1" "$cli $2"
  [[ -z "$baseline" ]] || tool "baseline $1" "$baseline $2"
}

# photo_jobs WORKLOAD WIDTH: A and B.
photo_jobs() {
  ours "photo_scaler_cli" "--mode width --width $2 --quality 90 --output-dir \"\$out\" \"\$@\""
  local single=${#tool_names[@]}
  tool "photo_scaler, one at a time" "$convert_files --width $2 --quality 90 \"\$out\" \"\$@\""
  if wanted window; then tool "photo_scaler window" "$window_bench run $2 90 \"\$out\" \"\$@\""; fi
  tool "vipsthumbnail" "vipsthumbnail --size $2x -o \"\$out/%s.jpg[Q=90,no_subsample]\" \"\$@\""
  magick_tools "$2x" jpg "-quality 90 -sampling-factor 1x1"
  pillow_tools "$2" jpg
  measure "$1" "${photos_used[@]}"
  same_outputs "$1" "$single"
}

echo
wanted A && photo_jobs A 1920
wanted B && photo_jobs B 400

if wanted limit; then
  ours "photo_scaler_cli" "--mode width --width 1920 --quality 90 --output-dir \"\$out\" \"\$@\""
  limited=${#tool_names[@]}
  # Its lines go beside its folder, for the qualities.
  ours "photo_scaler_cli --max-size 400K" \
    "--mode width --width 1920 --quality 90 --max-size 400K --json --output-dir \"\$out\" \"\$@\" >\"\$out.jsonl\""
  tool "vipsthumbnail" "vipsthumbnail --size 1920x -o \"\$out/%s.jpg[Q=90,no_subsample]\" \"\$@\""
  measure limit "${photos_used[@]}"
  "$python" - "$work/out/limit/$limited" "$results" <<'PY' >"$work/limited"
import collections, json, os, statistics, sys
folder = sys.argv[1]
walls = collections.defaultdict(dict)  # tool -> round -> wall
for row in open(sys.argv[2]):
    workload, tool, round_, wall = row.split("\t")[:4]
    if workload == "limit":
        walls[tool][round_] = float(wall)
plain, limited = walls["photo_scaler_cli"], walls["photo_scaler_cli --max-size 400K"]
print("--max-size 400K takes %.2f times the wall time of our plain run (aim: at most 2.5), median of the rounds" %
      statistics.median(limited[r] / plain[r] for r in plain))
sizes = [os.path.getsize(os.path.join(folder, name)) for name in os.listdir(folder)]
lines = [json.loads(line) for line in open(folder + ".jsonl")]
over = [size for size in sizes if size > 400_000]
print("--max-size 400K: %d outputs, largest %d bytes, %d over 400000 bytes (%s)" %
      (len(sizes), max(sizes, default=0), len(over), "met" if not over and sizes else "MISSED"))
shrunk = sum(1 for line in lines if line["newWidth"] != 1920)
print("  narrower than 1920 to fit: %d; qualities taken:" % shrunk)
for quality, count in sorted(collections.Counter(line.get("quality") for line in lines).items()):
    print("    %3s %s %d" % (quality, "#" * count, count))
PY
fi

if wanted C; then
  mkdir -p "$work/png"
  mapfile -t png_sources < <(spread 10 "${photos_used[@]}")
  "$convert_files" --width 0 --format png "$work/png" "${png_sources[@]}" >/dev/null
  pngs=("$work"/png/*.png)
  echo "  C: ${#pngs[@]} PNGs of $(du -cm "${pngs[@]}" | tail -1 | cut -f1) MB"
  ours "photo_scaler_cli" "--mode width --width 1920 --output-dir \"\$out\" \"\$@\""
  single=${#tool_names[@]}
  tool "photo_scaler, one at a time" "$convert_files --width 1920 --format png \"\$out\" \"\$@\""
  tool "vipsthumbnail" "vipsthumbnail --size 1920x -o \"\$out/%s.png\" \"\$@\""
  magick_tools 1920x png ""
  pillow_tools 1920 png
  measure C "${pngs[@]}"
  same_outputs C "$single"
fi

if wanted heic; then
  mkdir -p "$work/heic"
  "$convert_files" --width 0 --quality 90 --format heic "$work/heic" "${photos_used[@]}" >/dev/null
  ours "photo_scaler_cli" "--mode width --width 1920 --quality 90 --format jpeg --output-dir \"\$out\" \"\$@\""
  tool "vipsthumbnail" "vipsthumbnail --size 1920x -o \"\$out/%s.jpg[Q=90,no_subsample]\" \"\$@\""
  measure heic "$work"/heic/*.heic
fi

# halving_tools: ours, and the baseline beside it when there is one. A file refused (exit status 1)
# is an outcome like any other here.
halving_tools() {
  ours "photo_scaler_cli" "--mode percent --percent 50 --output-dir \"\$out\" \"\$@\" || [[ \$? -eq 1 ]]"
}

if wanted anim; then
  "$build/bench/make_animation" --frames 400 --width 1920 --height 1080 "$work/long.gif"
  echo "  anim: $(du -k "$work/long.gif" | cut -f1) KB, 400 frames of 1920x1080"
  halving_tools
  measure anim "$work/long.gif"
  "$python" -c 'import sys; from PIL import Image
im = Image.open(sys.argv[1]); print("        output: %dx%d, %d frames" % (im.width, im.height, getattr(im, "n_frames", 1)))' \
    "$work"/out/anim/0/*
fi

if wanted photoanim; then
  # Each frame is the photo with a 480x270 panel of it, mirrored, at another place: frames after the
  # first store the area that changed, as a real animation made from a photo does.
  "$python" - "${photos_used[0]}" "$work/photo.gif" <<'PY'
import sys
from PIL import Image
base = Image.open(sys.argv[1]).convert("RGB").resize((1920, 1280), Image.LANCZOS).crop((0, 100, 1920, 1180))
palette = base.quantize(colors=255)
frames = []
for i in range(400):
    x, y = i * 37 % (1920 - 480), i * 23 % (1080 - 270)
    frame = base.copy()
    frame.paste(base.crop((1440 - x, 810 - y, 1920 - x, 1080 - y)).transpose(Image.FLIP_LEFT_RIGHT), (x, y))
    frames.append(frame.quantize(palette=palette, dither=Image.Dither.NONE))
frames[0].save(sys.argv[2], save_all=True, append_images=frames[1:], duration=40, loop=0, optimize=False)
PY
  echo "  photoanim: $(du -m "$work/photo.gif" | cut -f1) MB, 400 frames of 1920x1080 from $(basename "${photos_used[0]}")"
  halving_tools
  measure photoanim "$work/photo.gif"
fi

if wanted huge; then
  "$build/bench/make_animation" --frames 20 --width 8192 --height 8192 "$work/huge.gif"
  echo "  huge: $(du -k "$work/huge.gif" | cut -f1) KB, 20 frames of 8192x8192"
  halving_tools
  measure huge "$work/huge.gif"
  echo "        ours says: $("$cli" --dry-run --mode percent --percent 50 "$work/huge.gif" 2>/dev/null || true)"
fi

if wanted window; then
  echo
  echo "The window (offscreen), median of $repeat rounds"
  median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
  for files in 0 100000; do
    startup=$(for ((round = 1; round <= repeat; ++round)); do "$window_bench" startup $files 2>/dev/null | cut -f3; done | median)
    printf "  start-up to the first painted frame, %6d stored files: %7.1f ms\n" "$files" "$startup"
  done
  # 10 000 real files: links to one small JPEG, in folders of 500 as a camera writes them.
  mkdir -p "$work/drop"
  "$python" -c 'import sys; from PIL import Image; Image.new("RGB", (64, 48), (90, 140, 200)).save(sys.argv[1], quality=90)' "$work/one.jpg"
  for ((i = 0; i < 10000; ++i)); do
    folder="$work/drop/$((i / 500))"
    [[ -d "$folder" ]] || mkdir -p "$folder"
    ln "$work/one.jpg" "$folder/IMG_$((10000 + i)).jpg"
  done
  for ((round = 1; round <= repeat; ++round)); do "$window_bench" drop "$work/drop" 2>/dev/null; done >"$work/drops"
  printf "  a dropped folder of %d images: longest UI stall %.1f ms (target under 50), listed after %.1f ms\n" \
    "$(cut -f2 "$work/drops" | head -1)" "$(cut -f3 "$work/drops" | median)" "$(cut -f4 "$work/drops" | median)"
  echo "  an option changed (setWidth, settings written whole) with a short and a long list:"
  "$build/bench/resizer_state_bench" --benchmark_filter=setWidth 2>/dev/null | grep -E "^setWidth" | sed 's/^/    /'
fi

echo
"$python" - "$results" "$chart" <<'PY'
import collections, statistics, sys

results, chart = sys.argv[1], sys.argv[2]
runs = collections.defaultdict(list)  # (workload, tool) -> [(round, wall, cpu, rss KB, outputs, bytes)]
order = []
for line in open(results):
    workload, tool, round_, wall, cpu, rss, outputs, size = line.rstrip("\n").split("\t")
    if (workload, tool) not in runs:
        order.append((workload, tool))
    runs[workload, tool].append((int(round_), float(wall), float(cpu), int(rss), int(outputs), int(size)))

titles = {
    "A": "A: JPEG photos to width 1920, quality 90, 4:4:4",
    "B": "B: the same photos to width 400",
    "C": "C: 10 of them as PNG to width 1920, PNG",
    "heic": "HEIC: the photos as HEIC to width 1920 as JPEG",
    "anim": "Animation: a 400-frame 1920x1080 GIF halved (target: peak RSS under 200 MB)",
    "photoanim": "Animation from a photo: a 400-frame 1920x1080 GIF halved (target: as before the pixel limit)",
    "huge": "20 frames of 8192x8192 in a 0.2 MB GIF halved (target: refused in under a second)",
    "limit": "A with --max-size 400K (aim: at most 2.5 times the wall time of our plain run)",
}
targets = {"A": (0.6, 0.5), "B": (0.6, 0.5), "C": (0.8, 1.0), "heic": (0.8, 0.5)}
ours = "photo_scaler_cli"
summary = {}
for workload in dict.fromkeys(w for w, _ in order):
    tools = [t for w, t in order if w == workload]
    print(titles[workload])
    print("  %-30s %8s %9s %10s %8s %10s" % ("tool", "wall", "CPU", "peak RSS", "outputs", "bytes"))
    for tool in tools:
        rows = runs[workload, tool]
        wall = statistics.median(r[1] for r in rows)
        cpu = statistics.median(r[2] for r in rows)
        rss = max(r[3] for r in rows) / 1024
        summary[workload, tool] = (wall, rss)
        print("  %-30s %6.2f s %7.2f s %7.1f MB %8d %7.1f MB" % (tool, wall, cpu, rss, rows[0][4], rows[0][5] / 1e6))
    if len(tools) > 1 and (workload, ours) in runs:
        target = targets.get(workload)
        print("  %s against each, median of the rounds' ratios (below 1 is better%s)" % (
            ours, "; targets against vipsthumbnail: wall <= %.1f, RSS <= %.1f" % target if target else ""))
        mine = {r[0]: r for r in runs[workload, ours]}
        for tool in tools:
            if tool == ours:
                continue
            theirs = {r[0]: r for r in runs[workload, tool]}
            rounds = sorted(set(mine) & set(theirs))
            # A file refused from its headers can take less than the 0.01 s that time shows.
            wall = statistics.median(max(mine[r][1], 0.01) / max(theirs[r][1], 0.01) for r in rounds)
            rss = statistics.median(mine[r][3] / theirs[r][3] for r in rounds)
            size = mine[rounds[0]][5] / max(1, theirs[rounds[0]][5])
            print("    %-28s wall %5.2fx   peak RSS %5.2fx   output bytes %5.2fx" % (tool, wall, rss, size))
    print()

# Ours against the baseline build on each workload both ran: what a change did to time and memory.
pairs = [(w, t) for w, t in order if (w, "baseline " + t) in runs]
if pairs:
    print("%s against the baseline: median wall time and peak RSS; ratios ours/baseline, the median of the "
          "rounds', above 1.05 flagged" % ours)
    print("  %-9s %-34s %8s %8s %7s %9s %9s %7s" % ("workload", "tool", "wall", "baseline", "ratio", "peak RSS",
                                                  "baseline", "ratio"))
    flagged = []
    for workload, tool in pairs:
        mine = {r[0]: r for r in runs[workload, tool]}
        theirs = {r[0]: r for r in runs[workload, "baseline " + tool]}
        rounds = sorted(set(mine) & set(theirs))
        wall = statistics.median(max(mine[r][1], 0.01) / max(theirs[r][1], 0.01) for r in rounds)
        rss = statistics.median(mine[r][3] / theirs[r][3] for r in rounds)
        marks = []
        for what, ratio in (("wall", wall), ("peak RSS", rss)):
            marks.append("%5.2fx%s" % (ratio, " !" if ratio > 1.05 else "  "))
            if ratio > 1.05:
                flagged.append("%s %s %.2fx" % (workload if tool == ours else "%s (%s)" % (workload, tool), what, ratio))
        (wall_ours, rss_ours), (wall_base, rss_base) = summary[workload, tool], summary[workload, "baseline " + tool]
        print(("  %-9s %-34s %6.2f s %6.2f s %s %6.1f MB %6.1f MB %s" % (workload, tool, wall_ours, wall_base, marks[0],
                                                                        rss_ours, rss_base, marks[1])).rstrip())
    print("  above 1.05: " + (", ".join(flagged) if flagged else "none"))
    print()

drawn = [w for w in ("A", "B", "C") if (w, ours) in runs]
if drawn == ["A", "B", "C"]:
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    rounds = max(r[0] for rows in runs.values() for r in rows)
    figure, axes = plt.subplots(1, 3, figsize=(13, 3.6), dpi=110)
    count = lambda workload: runs[workload, ours][0][4]
    headings = {"A": "A: %d JPEG photos → width 1920" % count("A"), "B": "B: the same → width 400",
                "C": "C: %d PNGs → width 1920" % count("C")}
    for axis, workload in zip(axes, drawn):
        tools = [t for w, t in order if w == workload][::-1]
        walls = [summary[workload, t][0] for t in tools]
        colours = ["#3f51b5" if t == ours else "#9fa8da" if t.startswith("photo_scaler") else
                   "#e08a2c" if t == "vipsthumbnail" else "#a0a0a0" for t in tools]
        axis.barh(range(len(tools)), walls, color=colours, height=0.7)
        for y, tool in enumerate(tools):
            wall, rss = summary[workload, tool]
            axis.text(wall, y, "  %.2f s · %.0f MB" % (wall, rss), va="center", fontsize=8)
        axis.set_yticks(range(len(tools)), tools, fontsize=8)
        axis.set_xlim(0, max(walls) * 1.7)
        axis.set_title(headings[workload], fontsize=10)
        axis.set_xlabel("wall time (s) · peak memory", fontsize=8)
        axis.spines[["top", "right"]].set_visible(False)
        axis.tick_params(axis="x", labelsize=8)
    figure.suptitle("Batch resizing on 2 cores, every output written; median of %d round%s, lower is better" %
                    (rounds, "" if rounds == 1 else "s"), fontsize=11)
    figure.tight_layout()
    figure.savefig(chart)
    print("Chart: " + chart)
PY

[[ -f "$work/identical" ]] && cat "$work/identical" && echo
[[ -f "$work/limited" ]] && cat "$work/limited" && echo

# psnr_of WIDTH BAR: our resampling (same pipeline, written losslessly) against Pillow's BICUBIC of
# the full decode.
psnr_of() {
  rm -rf "$work/lossless"
  mkdir -p "$work/lossless"
  "$convert_files" --width "$1" --format png "$work/lossless" "${photos_used[@]}" >/dev/null
  echo "PSNR at width $1 against Pillow BICUBIC of the full decode (bar: $2 dB)"
  "$python" - "$work/lossless" "$2" "${photos_used[@]}" <<'PY'
import math, os, sys
from PIL import Image, ImageChops
folder, bar, worst = sys.argv[1], float(sys.argv[2]), math.inf
for path in sys.argv[3:]:
    ours = Image.open(os.path.join(folder, os.path.splitext(os.path.basename(path))[0] + ".png"))
    source = Image.open(path)
    source = source if source.mode in ("L", "RGB") else source.convert("RGB")
    reference = source.resize(ours.size, Image.BICUBIC)
    histogram = ImageChops.difference(ours.convert(reference.mode), reference).histogram()
    squares = sum(count * (i % 256) ** 2 for i, count in enumerate(histogram))
    samples = reference.width * reference.height * len(reference.getbands())
    psnr = math.inf if squares == 0 else 10 * math.log10(255 * 255 * samples / squares)
    worst = min(worst, psnr)
print("  lowest of %d photos: %.2f dB (%s)" % (len(sys.argv) - 3, worst, "met" if worst >= bar else "MISSED"))
PY
}
wanted A && psnr_of 1920 55
wanted B && psnr_of 400 48

if wanted A; then
  echo
  echo "Resampler alone (6000x4000 RGB source)"
  "$build/bench/resample_bench" --benchmark_counters_tabular=true 2>/dev/null | grep -E "resizePhoto|Benchmark"
fi
