#!/usr/bin/env bash
# The Windows program's tests under Wine, run by scripts/test-windows.sh on a virtual display
# (DISPLAY set) once scripts/windows-program.sh has built the installer: installs it in a fresh
# Wine prefix and checks the installed program, the command-line tool against the Linux build,
# and the uninstaller. Screenshots go to build/windows-program/screenshots.
#
# Usage: scripts/windows-program-tests.sh SETUP_EXE LINUX_CLI WINDOW_PROBE
set -Eeuo pipefail
# A step that fails outside a check ends the tests; this says which.
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND ended with $?" >&2' ERR
cd "$(dirname "$0")/.."
repo=$PWD
setup_exe=$(realpath "$1")
linux_cli=$(realpath "$2")
window_probe=$(realpath "$3")
testdata=$(realpath -m "${PHOTO_SCALER_TESTDATA:-../shared/testdata}")
screenshots=$repo/build/windows-program/screenshots
# Debian's Python, which has Pillow (python3-pil), whatever python3 comes first on the PATH.
python=/usr/bin/python3

wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
export WINEDEBUG=-all
# No Mono or Gecko: nothing here needs .NET or HTML, and their installers would only cost time.
export WINEDLLOVERRIDES="mscoree,mshtml="
# The system's language must not be the one the installer is given, or that test proves nothing.
export LANG=C.UTF-8 LC_ALL=C.UTF-8
unset MORNEL_LOCALE MORNEL_DATA_DIR

scratch=$(mktemp -d)
export WINEPREFIX=$scratch/prefix
trap '"$wineserver" -k 2>/dev/null || true; rm -rf "$scratch"' EXIT
mkdir -p "$screenshots"

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

# shellcheck source=scripts/windows-installer-tests.sh
source scripts/windows-installer-tests.sh

"$wine" wineboot --init >/dev/null 2>&1
"$wineserver" -w
# A Windows system has fonts of its own, a fresh Wine prefix none; the program ships none. Without
# a font under the names Windows' interface asks for, Wine falls back to a serif face with which
# Qt draws no text in line edits, which no Windows system shows: DejaVu Sans stands in for them.
cp /usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf \
  /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
for face in Tahoma "MS Shell Dlg" "MS Shell Dlg 2" "Segoe UI"; do
  "$wine" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes' /v "$face" /t REG_SZ \
    /d "DejaVu Sans" /f >/dev/null 2>&1
done
"$wineserver" -w

# Asked again while wineserver is still busy with a program that has just ended, when winepath now
# and then fails or answers nothing.
windows_path() {
  local path attempt
  for attempt in 1 2 3 4 5; do
    ((attempt == 1)) || sleep 1
    path=$("$wine" winepath -w "$1" 2>/dev/null | tr -d '\r') && [[ -n "$path" ]] && printf '%s\n' "$path" && return 0
  done
  echo "winepath does not map $1" >&2
  return 1
}
appdata=$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming
settings_file=$appdata/Mornel/photo-scaler/settings.json
program() { echo "$installer_dir/photo_scaler.exe"; }

# Starts the installed program and waits for its window: the probe's JSON is in $probe, the seconds
# until the window showed in $start_seconds, the Wine process's id in $program_pid.
start_program() {
  "$wine" "$(program)" &
  program_pid=$!
  if ! probe=$("$wine" "$window_probe" wait "Photo Scaler" 60 | tr -d '\r'); then
    fail "the installed program shows no window titled \"Photo Scaler\""
    return 1
  fi
  start_seconds=$("$python" -c 'import json,sys; print(json.loads(sys.argv[1])["shownAfterMs"] / 1000)' "$probe")
}
close_program() {
  "$wine" "$window_probe" close "Photo Scaler" >/dev/null
  local status=0
  wait "$program_pid" || status=$?
  [[ $status -eq 0 ]] && pass "closing the window exits 0" || fail "closing the window exits $status"
}
screenshot() { # screenshot NAME: the window's frame, cut from the virtual display
  "$python" - "$probe" "$screenshots/$1.png" <<'EOF'
import json, subprocess, sys
frame = json.loads(sys.argv[1])["frame"]
subprocess.run(["import", "-window", "root", "-crop", "{2}x{3}+{0}+{1}".format(*frame), "+repage", sys.argv[2]], check=True)
EOF
}
seed_settings() { # seed_settings JSON: the settings file the next start reads
  mkdir -p "$(dirname "$settings_file")"
  printf '%s' "$1" >"$settings_file"
}

echo "== installer: silent install with German"
installer_install "$setup_exe" de
installer_check_installed de

echo "== the installed program: first start"
rm -rf "$appdata/Mornel"
if start_program; then
  echo "   window: $probe"
  first_start_seconds=$start_seconds
  "$python" - "$probe" <<'EOF' && pass "window 1100 x 760, centred" || fail "window size or position: $probe"
import json, sys
p = json.loads(sys.argv[1])
x, y, w, h = p["client"]
wx, wy, ww, wh = p["work"]
fx, fy, fw, fh = p["frame"]
scale = p["dpi"] / 96
assert (w, h) == (round(1100 * scale), round(760 * scale)), (w, h)
# Centred: the frame's centre on the work area's, within what the title bar shifts it.
assert abs((fx + fw / 2) - (wx + ww / 2)) <= 2, "horizontal"
assert abs((fy + fh / 2) - (wy + wh / 2)) <= (fh - h) / 2 + 2, "vertical"
EOF
  screenshot first-start-de
  close_program
  if [[ -f $settings_file ]] && "$python" -c 'import json,sys; sys.exit(json.load(open(sys.argv[1]))["locale"] != "de")' "$settings_file"; then
    pass "first start in German, from the installer's value; settings.json under %APPDATA%\\Mornel\\photo-scaler"
  else
    fail "settings.json missing under %APPDATA%\\Mornel\\photo-scaler or its language is not de: $(cat "$settings_file" 2>/dev/null)"
  fi
fi

photos=$scratch/photos
files_json='"[]"'
if [[ ! -d $testdata ]]; then
  echo "skipped: the run from the window and the command-line tool against the Linux build need the test images ($testdata is absent; PHOTO_SCALER_TESTDATA names another place)"
else
echo "== a run from the window (Ctrl+Enter) against the Linux build"
linux_photos=$scratch/linux-photos
mkdir -p "$photos" "$linux_photos"
for photo in jpeg/flower.jpg jpeg/pil_sample_rgb.jpg webp/flower2.webp; do
  cp "$testdata/$photo" "$photos/"
  cp "$testdata/$photo" "$linux_photos/"
done
files_json=$(for file in "$photos"/*; do windows_path "$file"; done | "$python" -c 'import json,sys; print(json.dumps(json.dumps([l.rstrip("\n") for l in sys.stdin])))')
seed_settings "{\"locale\": \"en\", \"themeMode\": \"light\", \"resize.files\": $files_json, \"resize.mode\": \"percent\", \"resize.percent\": 60, \"resize.quality\": 80}"
if start_program; then
  "$wine" "$window_probe" keys "Photo Scaler" ctrl+enter >/dev/null
  for _ in $(seq 60); do
    (($(find "$photos" -name '*_*x*.*' | wc -l) >= 3)) && break
    sleep 1
  done
  sleep 2
  screenshot results-en-light
  close_program
  "$linux_cli" --mode percent --percent 60 --quality 80 "$linux_photos"/* >/dev/null 2>&1
  "$python" - "$photos" "$linux_photos" <<'EOF' && pass "three outputs written beside the photos, pixels equal to the Linux build's" || fail "outputs of the window's run differ from the Linux build's"
import os, sys
from PIL import Image
windows, linux = sys.argv[1], sys.argv[2]
outputs = sorted(name for name in os.listdir(linux) if "x" in name.rsplit("_", 1)[-1])
assert len(outputs) == 3, outputs
for name in outputs:
    assert os.path.exists(os.path.join(windows, name)), "no " + name
    a, b = Image.open(os.path.join(windows, name)), Image.open(os.path.join(linux, name))
    assert a.size == b.size and a.mode == b.mode and a.tobytes() == b.tobytes(), name
    print("   ", name, a.size, "equal")
EOF
fi

echo "== Open with: a start with a picture lists it, and a selection's starts hand theirs to that window"
# As Explorer's verb and "Open with" start the program: once for each selected item, all at once,
# the item its argument.
seed_settings '{"locale": "en"}'
selection=()
for i in $(seq 8); do
  cp "$photos/flower.jpg" "$photos/selected-$i.jpg"
  selection+=("$(windows_path "$photos/selected-$i.jpg")")
done
first=$(windows_path "$photos/flower2.webp")
"$wine" "$(program)" "$first" &
program_pid=$!
if probe=$("$wine" "$window_probe" wait "Photo Scaler" 60 | tr -d '\r'); then
  starts=()
  for picture in "${selection[@]}"; do
    timeout 90 "$wine" "$(program)" "$picture" &
    starts+=($!)
  done
  ended=0
  for start in "${starts[@]}"; do wait "$start" && ended=$((ended + 1)); done
  ((ended == ${#selection[@]})) && pass "the ${#selection[@]} starts of a selection hand their pictures over and exit 0" ||
    fail "of the ${#selection[@]} starts of a selection, $ended exit 0"
  sleep 2
  close_program
  "$python" - "$settings_file" "$first" "${selection[@]}" <<'EOF' && pass "every picture is in the one window's list" || fail "the list after the starts: $(cat "$settings_file")"
import json, sys
same = lambda path: path.replace("/", "\\").lower()
files = [same(f) for f in json.loads(json.load(open(sys.argv[1]))["resize.files"])]
print("    list:", len(files), "files")
# The first start's picture first; the others in the order their starts got through.
sys.exit(files[:1] != [same(sys.argv[2])] or sorted(files[1:]) != sorted(same(f) for f in sys.argv[3:]))
EOF
else
  fail "a start with a picture shows no window"
fi

fi

echo "== screenshots: light and dark, English and Japanese"
for shot in "en light" "en dark" "ja light" "ja dark"; do
  read -r locale theme <<<"$shot"
  seed_settings "{\"locale\": \"$locale\", \"themeMode\": \"$theme\", \"resize.files\": $files_json}"
  if start_program; then
    screenshot "home-$locale-$theme"
    close_program
  fi
done

echo "== the system theme follows the user's app mode (AppsUseLightTheme)"
personalize='HKCU\Software\Microsoft\Windows\CurrentVersion\Themes\Personalize'
for mode in "0 dark" "1 light"; do
  read -r value theme <<<"$mode"
  "$wine" reg add "$personalize" /v AppsUseLightTheme /t REG_DWORD /d "$value" /f >/dev/null 2>&1
  seed_settings '{"locale": "en", "themeMode": "system"}'
  if start_program; then
    screenshot "system-theme-$theme"
    close_program
    "$python" - "$screenshots/system-theme-$theme.png" "$theme" <<'EOF' && pass "app mode $theme: the window is $theme" || fail "app mode $theme: the window is not $theme"
import sys
from PIL import Image, ImageStat
mean = ImageStat.Stat(Image.open(sys.argv[1]).convert("L")).mean[0]
print("    mean brightness", round(mean))
sys.exit(not (mean < 90 if sys.argv[2] == "dark" else mean > 160))
EOF
  fi
done

if [[ -d $testdata ]]; then
echo "== photo_scaler_cli.exe over the test images, against the Linux build"
# A folder with non-ASCII letters; outputs go to folders of their own, never into the test images.
walked=$scratch/"Fotos ÄÖÜ 写真"
cp -r "$testdata" "$walked"
"$linux_cli" -r --json --width 64 --output-dir "$scratch/linux-out" "$walked" >"$scratch/linux.jsonl" 2>/dev/null || true
"$wine" "$installer_dir/photo_scaler_cli.exe" -r --json --width 64 --output-dir "$(windows_path "$scratch/windows-out")" \
  "$(windows_path "$walked")" 2>/dev/null | tr -d '\r' >"$scratch/windows.jsonl" || true
if "$python" scripts/compare-outcomes.py "$scratch/linux.jsonl" "$walked" "$scratch/linux-out" \
  "$scratch/windows.jsonl" "$(windows_path "$walked")" "$(windows_path "$scratch/windows-out")" \
  scripts/windows-outcome-differences.tsv >"$scratch/table.md"; then
  pass "every file's outcome equals the Linux build's ($(tail -1 "$scratch/table.md"))"
else
  fail "outcomes differ from the Linux build's:"
  grep -E 'DIFFERENT|files:' "$scratch/table.md" >&2
fi
cp "$scratch/table.md" build/windows-program/outcomes.md
# One file named with backslashes and one with forward slashes, each its one result line.
jpeg=$(windows_path "$walked/jpeg/testorig.jpg")
for form in "$jpeg" "${jpeg//\\//}"; do
  line=$("$wine" "$installer_dir/photo_scaler_cli.exe" --json --dry-run --width 100 "$form" 2>/dev/null | tr -d '\r')
  "$python" -c 'import json,sys; o=json.loads(sys.argv[1]); sys.exit(not (o["ok"] and o["newWidth"] == 100))' "$line" &&
    pass "a path given as $form" || fail "a path given as $form: $line"
done

fi

echo "== uninstaller"
installer_uninstall
installer_check_removed
[[ -f $settings_file ]] && pass "the user's settings stay after uninstalling" || fail "settings.json removed by the uninstaller"

echo "== installer: silent install without a language"
installer_install "$setup_exe"
installer_check_installed
installer_uninstall
installer_check_removed

if ((failures)); then
  echo "Windows program tests: $failures failed" >&2
  exit 1
fi
echo "Windows program tests passed. Start to window under Wine: ${first_start_seconds:-?} s the first time, ${start_seconds:-?} s the last."
