#!/usr/bin/env bash
# Builds the Windows installer of a staged program folder with makensis, and a zip of the same
# files for those who do not install.
# Usage: scripts/windows-installer.sh STAGE_DIR OUT_DIR VERSION
# Writes OUT_DIR/photo-scaler-VERSION-setup.exe and OUT_DIR/photo-scaler-VERSION-windows-x64.zip,
# whose top folder is photo-scaler-VERSION.
set -euo pipefail

fail() { echo "windows-installer.sh: $*" >&2; exit 1; }
[[ $# -eq 3 ]] || { echo "usage: $0 STAGE_DIR OUT_DIR VERSION" >&2; exit 2; }
stage=$1 out=$2 version=$3
root=$(cd "$(dirname "$0")/.." && pwd)

[[ -f "$stage/photo_scaler.exe" ]] || fail "$stage holds no photo_scaler.exe"
[[ "$version" =~ ^[0-9]+\.[0-9]+\.[0-9]+(\+[0-9]+)?$ ]] || fail "version $version is not MAJOR.MINOR.PATCH[+BUILD]"
command -v makensis >/dev/null || fail "makensis is missing (apt-get install nsis)"
command -v zip >/dev/null || fail "zip is missing (apt-get install zip)"

stage=$(cd "$stage" && pwd)
mkdir -p "$out"
out=$(cd "$out" && pwd)
setup=$out/photo-scaler-$version-setup.exe
archive=$out/photo-scaler-$version-windows-x64.zip
rm -f "$setup" "$archive"

# -V2: warnings and errors only. Its one warning, that Windows applies compatibility shims to a
# program called setup, is what every installer named so gets.
makensis -V2 -DVERSION="$version" -DSTAGE_DIR="$stage" -DLICENSE_FILE="$root/LICENSE" -DOUT_FILE="$setup" \
  "$root/packaging/windows/photo_scaler.nsi"

# The staged folder under its versioned name through a link, in a fixed order and without the
# build machine's owners and extra times, so that the same files give the same archive.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
top=photo-scaler-$version
ln -s "$stage" "$work/$top"
(cd "$work" && find -L "$top" -print | LC_ALL=C sort | zip -q -X -@ "$archive")

size() { numfmt --to=iec-i --suffix=B --format='%.1f' "$(stat -c %s "$1")"; }
echo "$setup: $(size "$setup")"
echo "$archive: $(size "$archive")"
