#!/usr/bin/env bash
# Installs the Debian packages a task needs, only those missing. Idempotent.
# Usage: scripts/setup.sh GROUP...   (groups: build desktop test windows windows-sdk bench package)
set -euo pipefail

declare -A groups=(
  # Debian 12's libheif1 has its codecs built in (libde265 and dav1d to read, x265 and aom to
  # write) and pulls them in itself; there are no separate libheif-plugin-* packages.
  [build]="cmake ninja-build g++ pkg-config libjpeg62-turbo-dev libpng-dev zlib1g-dev libwebp-dev libgif-dev libtiff-dev libopenexr-dev libstb-dev libheif-dev libdeflate-dev nlohmann-json3-dev"
  # The desktop program: Qt 6 Widgets and D-Bus, Qt's own translations, the CJK fonts, and a
  # virtual display for the screenshots and for the test that starts and closes the real window
  # (an X client of its own, on xcb).
  [desktop]="qt6-base-dev qt6-qpa-plugins qt6-translations-l10n fonts-noto-cjk xvfb xauth libxcb1-dev"
  # Independent tools that check our outputs (heif-convert and heif-info from libheif-examples,
  # exiftool), clang for the fuzz target, and GNU parallel for the README's large-batch command.
  [test]="googletest libgtest-dev libgmock-dev dbus-daemon libjpeg-turbo-progs webp pngcheck libheif-examples libimage-exiftool-perl python3 python3-pil clang libclang-rt-14-dev parallel"
  # The Win32 tests under Wine; for the whole program also the installer's tools, Qt's catalogs
  # (the same files on every platform), a CJK font for the test prefix, the screen grabber and
  # Pillow for the pixel checks.
  [windows]="g++-mingw-w64-x86-64-posix googletest wine64 xvfb xauth nsis zip qt6-translations-l10n fonts-noto-cjk fonts-dejavu-core imagemagick python3-pil"
  # The Windows SDK's build (scripts/windows-sdk.sh): Debian's source packages unpacked and
  # cross-built, with Qt's host tools (moc, rcc, uic) from Debian's own Qt.
  [windows-sdk]="g++-mingw-w64-x86-64-posix libz-mingw-w64-dev qt6-base-dev-tools cmake ninja-build meson nasm make pkg-config dpkg-dev"
  # The .deb and its checks: the icon renderer and the Windows icon maker, the desktop-entry and
  # AppStream validators, lintian, and a screen grabber for the installed program's screenshot.
  [package]="dpkg-dev file librsvg2-bin icoutils desktop-file-utils appstream lintian imagemagick"
  [bench]="libbenchmark-dev python3-pil python3-matplotlib libvips-tools imagemagick graphicsmagick time mate-backgrounds ukui-wallpapers gnome-backgrounds plasma-workspace-wallpapers"
)

wanted=()
for group in "${@:-build}"; do
  [[ -n "${groups[$group]+x}" ]] || { echo "setup.sh: unknown group '$group'" >&2; exit 2; }
  for package in ${groups[$group]}; do
    dpkg -s "$package" >/dev/null 2>&1 || wanted+=("$package")
  done
done
[[ ${#wanted[@]} -eq 0 ]] && exit 0

echo "Installing: ${wanted[*]}"
sudo=""
[[ $(id -u) -eq 0 ]] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y --no-install-recommends "${wanted[@]}"
