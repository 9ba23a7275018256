#!/usr/bin/env bash
# Builds the Debian package from the release build, checks what it holds and how it is described,
# validates its desktop entry and AppStream metadata, starts the program from the unpacked files,
# and runs lintian on it. The package is left in build/release/deb.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh build desktop package
scripts/icons.sh --check
cmake --preset release -DPHOTO_SCALER_TESTS=ON >/dev/null
cmake --build --preset release --target photo_scaler_host app photo_scaler_cli packaging_files

rm -rf build/release/deb
cpack --config build/release/CPackConfig.cmake -B build/release/deb >/dev/null
packages=(build/release/deb/photo-scaler_*.deb)
[[ ${#packages[@]} -eq 1 && -f "${packages[0]}" ]] || { echo "test-package.sh: no single package in build/release/deb" >&2; exit 1; }
package=${packages[0]}
echo "== $package"

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb --extract "$package" "$root"
failures=0
fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }

# Everything the program, the tool and the desktop need, where they need it.
expected=(
  usr/lib/photo-scaler/photo_scaler
  usr/lib/photo-scaler/data/app.so
  usr/bin/photo_scaler_cli
  usr/share/applications/photo-scaler.desktop
  usr/share/kio/servicemenus/photo-scaler.desktop
  usr/share/nemo/actions/photo-scaler.nemo_action
  usr/share/icons/hicolor/scalable/apps/photo-scaler.svg
  usr/share/metainfo/example.mornel.PhotoScaler.metainfo.xml
  usr/share/man/man1/photo_scaler.1.gz
  usr/share/doc/photo-scaler/copyright
  usr/share/doc/photo-scaler/changelog.gz
)
for size in 16 24 32 48 64 128 256; do expected+=("usr/share/icons/hicolor/${size}x${size}/apps/photo-scaler.png"); done
for path in "${expected[@]}"; do [[ -f "$root/$path" ]] || fail "missing /$path"; done
for size in 16 24 32 48 64 128 256; do
  file "$root/usr/share/icons/hicolor/${size}x${size}/apps/photo-scaler.png" | grep -q "PNG image data, $size x $size," ||
    fail "the ${size}x${size} icon is not a $size-pixel PNG"
done
[[ "$(readlink "$root/usr/bin/photo_scaler")" == ../lib/photo-scaler/photo_scaler ]] ||
  fail "/usr/bin/photo_scaler is not a relative link to the program"
for binary in usr/lib/photo-scaler/photo_scaler usr/lib/photo-scaler/data/app.so usr/bin/photo_scaler_cli; do
  file "$root/$binary" | grep -q ", stripped" || fail "/$binary is not stripped"
done

# Run-time needs that no library link shows, beside what dpkg-shlibdeps found.
depends=$(dpkg-deb --field "$package" Depends)
for needed in qt6-translations-l10n fonts-noto-cjk libqt6widgets6 libjpeg62-turbo libwebp7 libopenexr; do
  [[ "$depends" == *"$needed"* ]] || fail "Depends lacks $needed: $depends"
done
[[ "$(dpkg-deb --field "$package" Version)" == "$(dpkg-parsechangelog --file packaging/changelog --show-field Version)" ]] ||
  fail "the package's version is not the changelog's"

# A section for every licence the About dialog shows (the icons' own among them), each with its
# copyright notices; the common licences referred to, not repeated.
copyright="$root/usr/share/doc/photo-scaler/copyright"
licences=(core/views/licences/*.txt)
[[ $(grep -c '^======== ' "$copyright") -eq $((${#licences[@]} + 1)) ]] ||
  fail "the copyright file has not one section per component"
for licence in "${licences[@]}"; do
  grep -qF -- "$(grep -m1 . "$licence")" "$copyright" || fail "the copyright file lacks $licence"
done
for common in LGPL-3 GPL-3 Apache-2.0; do
  grep -qF "/usr/share/common-licenses/$common" "$copyright" || fail "the copyright file does not refer to $common"
done

desktop-file-validate "$root/usr/share/applications/photo-scaler.desktop" || fail "desktop-file-validate"

# "Open with" and the file managers' menus: the program for every format it reads (and the menus
# for folders too), the selection handed over as paths, the menus' entry in every interface language.
# Dolphin's service menu is no application entry, so desktop-file-validate does not apply to it.
entry="$root/usr/share/applications/photo-scaler.desktop"
grep -qx 'Exec=photo_scaler %F' "$entry" || fail "the desktop entry does not take files"
media_types=$(sed -n 's/^MimeType=//p' "$entry")
for format in image/jpeg image/png image/gif image/webp image/tiff image/vnd.adobe.photoshop image/x-exr image/bmp \
              image/x-portable-anymap image/x-tga image/vnd.microsoft.icon image/heif image/avif; do
  [[ ";$media_types" == *";$format;"* ]] || fail "the desktop entry does not offer the program for $format"
done
languages=$(ls resizer/src/l10n/app_strings_??.cpp | sed 's/.*_\(..\)\.cpp$/\1/' | grep -vx en)
for menu in usr/share/kio/servicemenus/photo-scaler.desktop usr/share/nemo/actions/photo-scaler.nemo_action; do
  grep -qx 'Exec=photo_scaler %F' "$root/$menu" || fail "/$menu does not hand the selection over"
  grep -qxE "Mime[Tt]ypes?=${media_types//./\\.}inode/directory;" "$root/$menu" ||
    fail "/$menu is not for the desktop entry's media types and folders"
  grep -qx 'Name=Resize with Photo Scaler' "$root/$menu" || fail "/$menu lacks its English name"
  for language in $languages; do
    grep -q "^Name\[$language\]=." "$root/$menu" || fail "/$menu has no name in $language"
  done
done
grep -qx 'X-KDE-ServiceTypes=KonqPopupMenu/Plugin' "$root/usr/share/kio/servicemenus/photo-scaler.desktop" ||
  fail "the service menu is not one for Dolphin's context menu"
appstreamcli validate --no-net --pedantic "$root/usr/share/metainfo/example.mornel.PhotoScaler.metainfo.xml" ||
  fail "appstreamcli validate"

# The unpacked program, through its link and from another folder, finds its module and keeps
# running (without it, it exits with 1 at once); the tool answers.
settings=$(mktemp -d -p "$root")
status=0
(cd / && MORNEL_DATA_DIR=$settings QT_QPA_PLATFORM=offscreen timeout 10 "$root/usr/bin/photo_scaler") || status=$?
[[ $status -eq 124 ]] || fail "the unpacked program ended with $status instead of running"
"$root/usr/bin/photo_scaler_cli" --version >/dev/null || fail "photo_scaler_cli --version"

# lintian's errors fail the test; its warnings are shown.
lintian --fail-on error --display-info "$package" || fail "lintian"

[[ $failures -eq 0 ]] || { echo "test-package.sh: $failures check(s) failed" >&2; exit 1; }
echo "Package checks passed: $(basename "$package")"
