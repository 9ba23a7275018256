#!/usr/bin/env bash
# Cross-builds the Windows program against the SDK of scripts/windows-sdk.sh and lays it out as it
# ships: build/windows-program/stage/photo-scaler holds photo_scaler.exe, data\app.dll,
# photo_scaler_cli.exe and every DLL, plugin and Qt catalog they need. Then makes the installer
# and the zip (scripts/windows-installer.sh) into build/windows-program/dist.
# Exit 3 when the SDK is not built.
set -euo pipefail
cd "$(dirname "$0")/.."

sdk=$(scripts/windows-sdk.sh --print-dir) || {
  echo "windows-program.sh: the Windows SDK is not built; scripts/windows-sdk.sh builds it" >&2
  exit 3
}
scripts/setup.sh windows windows-sdk package

export PHOTO_SCALER_WINDOWS_SDK=$sdk
cmake --preset windows-program >/dev/null
cmake --build --preset windows-program --target photo_scaler_host photo_scaler_cli app

build=build/windows-program
stage=$build/stage/photo-scaler
triplet=x86_64-w64-mingw32
rm -rf "$build/stage"
mkdir -p "$stage/data" "$stage/platforms" "$stage/translations"
cp "$build/host/photo_scaler.exe" "$build/cli/photo_scaler_cli.exe" "$stage/"
cp "$build/host/data/app.dll" "$stage/data/"
cp LICENSE "$stage/LICENSE.txt"
cp "$sdk/plugins/platforms/qwindows.dll" "$stage/platforms/"
# Qt's own catalogs: the same files on every platform, so Debian's serve.
cp /usr/share/qt6/translations/qtbase_*.qm "$stage/translations/"
find /usr/share/qt6/translations -name 'qt_*.qm' ! -name 'qt_help_*' -exec cp {} "$stage/translations/" \;
# Qt finds its plugins and catalogs relative to the program rather than to where it was built.
printf '[Paths]\nPrefix = .\nPlugins = .\nTranslations = translations\n' >"$stage/qt.conf"

# Every DLL the program loads that Windows does not have: followed from the executables through
# each DLL's own imports, found in the SDK or the cross compiler's runtime.
gcc_runtime=$(dirname "$("$triplet-g++-posix" -print-file-name=libstdc++-6.dll)")
search=("$sdk/bin" "$sdk/lib" "/usr/$triplet/lib" "$gcc_runtime")
pending=("$stage"/*.exe "$stage"/data/*.dll "$stage"/platforms/*.dll)
declare -A seen=()
while ((${#pending[@]})); do
  file=${pending[0]}
  pending=("${pending[@]:1}")
  while read -r name; do
    key=${name,,}
    [[ -n ${seen[$key]:-} ]] && continue
    seen[$key]=1
    for folder in "${search[@]}"; do
      found=$(find "$folder" -maxdepth 1 -iname "$name" -print -quit 2>/dev/null)
      if [[ -n $found ]]; then
        cp "$found" "$stage/"
        pending+=("$stage/$(basename "$found")")
        break
      fi
    done
  done < <("$triplet-objdump" -p "$file" | sed -n 's/^\s*DLL Name: //p')
done
find "$stage" -iname '*.dll' -o -iname '*.exe' | xargs "$triplet-strip" --strip-unneeded

# The full version, as the version resources and the Debian package carry it.
version=$(sed -n 's/^project(photo_scaler VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)+$(sed -n 's/^set(PHOTO_SCALER_BUILD_NUMBER \([0-9]*\))/\1/p' CMakeLists.txt)
scripts/windows-installer.sh "$stage" "$build/dist" "$version"
