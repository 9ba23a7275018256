#!/usr/bin/env bash
# Writes the installer's and the uninstaller's lists of the staged files as NSIS commands, both
# from one listing, so that the uninstaller removes what was installed and nothing else: the user
# may have chosen a folder that holds other files too.
# Usage: file-lists.sh STAGE_DIR INSTALL_NSH UNINSTALL_NSH
set -euo pipefail

[[ $# -eq 3 ]] || { echo "usage: $0 STAGE_DIR INSTALL_NSH UNINSTALL_NSH" >&2; exit 2; }
stage=$1 install=$2 uninstall=$3
[[ -d "$stage" ]] || { echo "$0: $stage is not a folder" >&2; exit 1; }
stage=$(cd "$stage" && pwd)

# A link or a device would be skipped by the listing below and then missing on Windows.
odd=$(find "$stage" -mindepth 1 ! -type f ! -type d -print -quit)
[[ -z "$odd" ]] || { echo "$0: $odd is neither a file nor a folder" >&2; exit 1; }
# The installer writes its uninstaller itself.
[[ ! -e "$stage/uninstall.exe" ]] || { echo "$0: $stage must not hold uninstall.exe" >&2; exit 1; }

# In what the installer does at run time NSIS reads $ as the start of a variable, $$ being a
# literal one; the paths that File reads at build time are taken as they are.
nsis_text() { printf '%s' "${1//\$/\$\$}"; }
windows_path() { printf '%s' "${1//\//\\}"; }

{
  current=
  while IFS= read -r -d '' file; do
    dir=$(dirname "$file")
    if [[ "$dir" != "$current" ]]; then
      current=$dir
      if [[ "$dir" == . ]]; then
        echo 'SetOutPath "$INSTDIR"'
      else
        echo "SetOutPath \"\$INSTDIR\\$(nsis_text "$(windows_path "$dir")")\""
      fi
    fi
    echo "File \"$stage/$file\""
  done < <(find "$stage" -type f -printf '%P\0' | LC_ALL=C sort -z)
} >"$install"

{
  while IFS= read -r -d '' file; do
    echo "Delete \"\$INSTDIR\\$(nsis_text "$(windows_path "$file")")\""
  done < <(find "$stage" -type f -printf '%P\0' | LC_ALL=C sort -z)
  # Deepest first: in reverse order every folder comes before the folder that holds it. RMDir
  # without /r leaves a folder that still holds something of the user's.
  while IFS= read -r -d '' dir; do
    echo "RMDir \"\$INSTDIR\\$(nsis_text "$(windows_path "$dir")")\""
  done < <(find "$stage" -mindepth 1 -type d -printf '%P\0' | LC_ALL=C sort -rz)
} >"$uninstall"
