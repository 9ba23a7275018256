#!/usr/bin/env bash
# Shows that a change to the engine leaves what photo_scaler_cli does alone: builds the tool of an
# earlier commit and of this checkout, runs both over the third-party samples (../shared/testdata)
# and a few of the wallpaper photos that scripts/bench.sh times, under a table of option sets, and
# compares byte for byte every file left in the folder, the names, standard output and error and
# the exit status. Every case runs with --json; those marked so run with text lines as well.
# It takes many minutes: run it by hand before merging an engine change, not from CI.
# Usage: scripts/byte-identity.sh [--only LIST] [--build-type TYPE] BASE [NEW]
#   BASE               the commit whose results are taken as right
#   NEW                a commit, or a source folder; the working tree of this checkout by default
#   --only LIST        the cases to run, comma-separated; all by default
#   --build-type TYPE  CMAKE_BUILD_TYPE of both builds (Release by default)
# Each build has its own folder below build/identity/ (a source folder's below its own build/),
# kept for the next run. Prints a row per case and exits with 1 when anything differs, listing the
# first differences.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  sed -n 's/^# \{0,1\}//; /^Usage:/,/^Each build/p' "$0" | sed '$d' >&2
  exit 2
}
only="" build_type=Release
positional=()
while [[ $# -gt 0 ]]; do
  case $1 in
    --only) [[ "${2:-}" =~ ^[a-z0-9-]+(,[a-z0-9-]+)*$ ]] || usage; only=$2; shift ;;
    --build-type) [[ "${2:-}" =~ ^[A-Za-z]+$ ]] || usage; build_type=$2; shift ;;
    -*) usage ;;
    *) positional+=("$1") ;;
  esac
  shift
done
[[ ${#positional[@]} -ge 1 && ${#positional[@]} -le 2 ]] || usage
wanted() { [[ -z "$only" || ",$only," == *",$1,"* ]]; }

scripts/setup.sh build
source_dir=$PWD
identity=$source_dir/build/identity
mkdir -p "$identity"

# build_cli LABEL SOURCE BUILD: only photo_scaler_cli, without the tests and the desktop program,
# which the comparison does not need and which would double the build. Prints the program's path.
build_cli() {
  local label=$1 source=$2 build=$3
  echo "Building photo_scaler_cli of $label ($build_type) in ${build#"$source_dir/"}" >&2
  mkdir -p "$(dirname "$build")"
  if [[ ! -f "$build/CMakeCache.txt" ]]; then
    cmake -S "$source" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" -DPHOTO_SCALER_TESTS=OFF \
      -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON >"$build.log" 2>&1 || { tail -20 "$build.log" >&2; exit 1; }
  fi
  cmake --build "$build" --target photo_scaler_cli --parallel "$(nproc)" >>"$build.log" 2>&1 ||
    { tail -20 "$build.log" >&2; exit 1; }
  echo "$build/cli/photo_scaler_cli"
}
# A build sits where the working tree's does relative to its sources: ccache, which takes paths
# relative to the build, then compiles the files that a change leaves alone once for both.
tree_build=build/identity/tree-$build_type
# build_commit COMMIT: the commit's files as git has them, unpacked once.
build_commit() {
  local commit folder
  commit=$(git rev-parse --verify --quiet "$1^{commit}") || { echo "byte-identity.sh: no commit '$1'" >&2; exit 2; }
  folder=$identity/$commit
  if [[ ! -f "$folder/CMakeLists.txt" ]]; then
    rm -rf "$folder"
    mkdir -p "$folder"
    git archive "$commit" | tar -x -C "$folder"
  fi
  build_cli "$(git rev-parse --short "$commit")" "$folder" "$folder/$tree_build"
}

base_label=$(git rev-parse --short "${positional[0]}" 2>/dev/null || echo "${positional[0]}")
base_cli=$(build_commit "${positional[0]}")
new=${positional[1]:-$source_dir}
if [[ -d "$new" ]]; then
  new=$(cd "$new" && pwd)
  if [[ "$new" == "$source_dir" ]]; then
    new_label="the working tree"
    [[ -z "$(git status --porcelain --untracked-files=no)" ]] || new_label+=" (uncommitted changes)"
    new_cli=$(build_cli "$new_label" "$new" "$source_dir/$tree_build")
  else
    new_label=$new
    new_cli=$(build_cli "$new_label" "$new" "$new/$tree_build")
  fi
else
  new_label=$(git rev-parse --short "$new" 2>/dev/null || echo "$new")
  new_cli=$(build_commit "$new")
fi

python=/usr/bin/python3  # Debian's, which has python3-pil
work=$(mktemp -d "$identity/work.XXXXXX")
trap 'rm -rf "$work"' EXIT
# A run stopped halfway leaves no copy of the inputs behind either.
trap 'exit 1' INT TERM HUP
inputs=$work/inputs
mkdir -p "$inputs"

# The inputs, one copy that every case copies from: the samples as their folders hold them, and
# the photos under the names bench.sh gives them.
testdata=$source_dir/../shared/testdata
samples=() animations=()
if [[ -d "$testdata" ]]; then
  cp -r "$testdata" "$inputs/testdata"
  rm -rf "$inputs/testdata/LICENSES" "$inputs/testdata/README.md" "$inputs/testdata/SHA256SUMS"
  chmod -R u+w "$inputs/testdata"
  mapfile -t samples < <(cd "$inputs" && find testdata -type f | LC_ALL=C sort)
  mapfile -t animations < <(cd "$inputs" && find testdata/gif testdata/apng testdata/webp -maxdepth 1 -type f | LC_ALL=C sort)
else
  echo "No third-party samples at $testdata: the cases run on the photos alone, and those of animations are skipped"
fi
mkdir -p "$inputs/photos"
if "$python" -c 'import PIL' 2>/dev/null; then
  # Four of bench.sh's corpus, spread evenly over it.
  find /usr/share/backgrounds /usr/share/wallpapers -type f \( -iname '*.jpg' -o -iname '*.jpeg' \) 2>/dev/null | sort |
    "$python" -c '
import os, shutil, sys
from PIL import Image
found = []
for path in sys.stdin.read().split("\n"):
    if not path:
        continue
    try:
        with Image.open(path) as im:
            if im.format != "JPEG" or im.width < 2560:
                continue
    except OSError:
        continue
    found.append(path)
count = min(4, len(found))
for i in range(count):
    path = found[i * len(found) // count]
    name = "%02d_%s" % (found.index(path) + 1, "_".join(path.split("/")[-4:]).replace(" ", "_"))
    shutil.copyfile(path, os.path.join(sys.argv[1], name))
' "$inputs/photos"
fi
mapfile -t photos < <(cd "$inputs" && find photos -type f | LC_ALL=C sort)
[[ ${#photos[@]} -gt 0 ]] ||
  echo "No wallpaper photos (scripts/setup.sh bench installs them and Pillow): the cases run without them"
[[ ${#samples[@]} -gt 0 || ${#photos[@]} -gt 0 ]] || { echo "byte-identity.sh: no inputs at all" >&2; exit 1; }
echo "Inputs: ${#samples[@]} samples (${#animations[@]} of them in the folders of animations), ${#photos[@]} photos"
echo "Base: $base_label    new: $new_label"
echo

# The cases: name, inputs, whether text lines run too, options. Inputs: T the samples, P the
# photos, P1 the first photo only (the photos take most of the time, HEIC and AVIF encode them
# slowly), A the animations, walk the two folders given to -r. Sizes are small where the samples
# would be enlarged, which is where the time goes. "out" is an output folder inside the case's own.
cases="
width             T+P   text  --width 640
height            T     -     --height 240
fit               T+P   -     --mode fit --width 800 --height 600
box               T+P   -     --box 1920x1080,320x200,64x64
percent           T     -     --percent 25,10
widths            P     -     --width 1920,640,100
widths-no-enlarge T     -     --width 1920,640,100 --no-enlarge
max-size-200K     T+P   -     --width 1920 --no-enlarge --max-size 200K
max-size-5K       T+P1  -     --width 640 --max-size 5K
max-size-webp     T+P1  -     --width 640 --format webp --max-size 10K
strip             T+P1  -     --width 480 --strip
format-jpeg       T+P1  -     --width 320 --format jpeg
format-png        T+P1  -     --width 320 --format png
format-webp       T+P1  -     --width 320 --format webp
format-bmp        T+P1  -     --width 320 --format bmp
format-heic       T+P1  -     --width 320 --format heic
format-avif       T+P1  -     --width 320 --format avif
background        T     -     --width 320 --format jpeg --background #203040
skip-larger       T+P1  -     --percent 90 --skip-larger
output-dir        T+P   text  --width 400 --output-dir out
output-dir-walk   walk  -     -r --width 400 --output-dir out
same-size-copied  T+P   -     --width 1920 --no-enlarge --output-dir out
same-size-strip   T+P1  -     --width 1920 --no-enlarge --output-dir out --strip
dry-run           T+P   text  --dry-run --box 1920x1080,640x480
dry-run-format    T+P   -     --dry-run --width 100 --format webp --output-dir out
anim-webp         A     text  --percent 50 --format webp
anim-png          A     -     --width 200 --format png
"

run=$work/run
# run_side SIDE CLI CASE OPTION... -- PATH...: the tool run in a fresh copy of the inputs, always
# at the same path, so that a path in a line or message compares as it is; the folder and its
# streams are then moved to SIDE.
run_side() {
  local side=$1 cli=$2 name=$3
  shift 3
  local options=() paths
  while [[ $1 != -- ]]; do options+=("$1"); shift; done
  shift
  paths=("$@")
  rm -rf "$run"
  mkdir -p "$run"
  (cd "$inputs" && cp -r --parents "${paths[@]}" "$run/")
  local started=$SECONDS status=0
  (cd "$run" && "$cli" "${options[@]}" "${paths[@]}" >"$work/$side.out" 2>"$work/$side.err") || status=$?
  echo "$status" >"$work/$side.status"
  echo $((SECONDS - started)) >"$work/$side.seconds"
  rm -rf "${work:?}/$side"
  mv "$run" "$work/$side"
}

differences=$work/differences
: >"$differences"
# differ CASE WHAT: one difference, kept for the list at the end.
differ() {
  echo "  $1: $2" >>"$differences"
  found=$((found + 1))
}
# compare CASE: everything the two runs left, counting the differences.
compare() {
  local name=$1 path stream line
  (cd "$work/base" && find . -mindepth 1 | LC_ALL=C sort) >"$work/base.names"
  (cd "$work/new" && find . -mindepth 1 | LC_ALL=C sort) >"$work/new.names"
  while read -r path; do differ "$name" "only the base wrote $path"; done < <(comm -23 "$work/base.names" "$work/new.names")
  while read -r path; do differ "$name" "only the new build wrote $path"; done < <(comm -13 "$work/base.names" "$work/new.names")
  while read -r path; do
    [[ -f "$work/base/$path" && -f "$work/new/$path" ]] || continue
    cmp -s "$work/base/$path" "$work/new/$path" ||
      differ "$name" "$path: $(cmp "$work/base/$path" "$work/new/$path" 2>&1 | sed 's/^.* differ: //') ($(stat -c %s "$work/base/$path") and $(stat -c %s "$work/new/$path") bytes)"
  done < <(comm -12 "$work/base.names" "$work/new.names")
  for stream in out err; do
    if ! cmp -s "$work/base.$stream" "$work/new.$stream"; then
      line=$(diff "$work/base.$stream" "$work/new.$stream" | grep -m 2 '^[<>]' | cut -c1-160 | paste -sd '|' || true)
      differ "$name" "std$stream: ${line:-differs}"
    fi
  done
  cmp -s "$work/base.status" "$work/new.status" ||
    differ "$name" "exit status $(cat "$work/base.status") against $(cat "$work/new.status")"
}

started=$SECONDS
total=0
printf '%-24s %6s %8s %11s %11s  %s\n' case files outputs "base s" "new s" differences
while read -r name set text options; do
  [[ -n "$name" ]] || continue
  wanted "$name" || continue
  paths=()
  case $set in
    T+P) paths=("${samples[@]}" "${photos[@]}") ;;
    T+P1) paths=("${samples[@]}" "${photos[@]:0:1}") ;;
    T) paths=("${samples[@]}") ;;
    P) paths=("${photos[@]}") ;;
    A) paths=("${animations[@]}") ;;
    walk) [[ ${#samples[@]} -eq 0 ]] || paths+=(testdata); [[ ${#photos[@]} -eq 0 ]] || paths+=(photos) ;;
  esac
  read -ra options <<<"$options"
  variants=(--json)
  [[ $text == text ]] && variants+=("")
  for variant in "${variants[@]}"; do
    label=$name
    [[ -z "$variant" ]] && label+=" (text)"
    if [[ ${#paths[@]} -eq 0 ]]; then
      printf '%-24s %6s %8s %11s %11s  %s\n' "$label" 0 - - - "skipped: no inputs"
      continue
    fi
    run_side base "$base_cli" "$label" ${variant:+"$variant"} "${options[@]}" -- "${paths[@]}"
    run_side new "$new_cli" "$label" ${variant:+"$variant"} "${options[@]}" -- "${paths[@]}"
    found=0
    compare "$label"
    total=$((total + found))
    outputs=$(($(find "$work/new" -type f | wc -l) - $(cd "$inputs" && find "${paths[@]}" -type f | wc -l)))
    printf '%-24s %6d %8d %9s s %9s s  %s\n' "$label" "${#paths[@]}" "$outputs" "$(cat "$work/base.seconds")" \
      "$(cat "$work/new.seconds")" "$([[ $found -eq 0 ]] && echo none || echo "$found")"
    rm -rf "${work:?}/base" "${work:?}/new"
  done
done <<<"$cases"

echo
echo "Took $(((SECONDS - started) / 60)) min $(((SECONDS - started) % 60)) s"
if [[ $total -eq 0 ]]; then
  echo "differences: none"
  exit 0
fi
echo "differences: $total; the first:"
head -20 "$differences"
exit 1
