# Tests of the Windows installer under Wine, to be sourced (scripts/windows-program-tests.sh
# does). They need WINEPREFIX set to a fresh prefix and an X display; every function returns
# non-zero after printing what failed.
#
#   installer_tests SETUP_EXE           installs with /LANG=de, uninstalls; installs with no
#                                       language and over that with an unknown one, uninstalls
#                                       with a file of the user's in the folder; checks each step
#   installer_install SETUP_EXE [LANG]  silent install, with /LANG=LANG when given
#   installer_check_installed [LANG]    files, shortcut, Apps & features entry and the language
#                                       recorded, none when LANG is not given
#   installer_uninstall                 silent uninstall, waited for
#   installer_check_removed             nothing that was installed is left
#
# After installer_install, installer_dir is the install folder as a Unix path (for starting the
# installed program between install and uninstall) and installer_windir the same as Windows sees
# it. With INSTALLER_STAGE set to the folder the setup was made of, the installed files must be
# exactly those.

INSTALLER_WINE=${INSTALLER_WINE:-/usr/lib/wine/wine64}
installer_windir='C:\Program Files\Mornel\Photo Scaler'
installer_dir=
installer_files=()
_installer_app_key='Software\Mornel\photo-scaler'
_installer_uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\MornelPhotoScaler'
_installer_classes='HKLM\Software\Classes'
_installer_verb='MornelPhotoScaler.Resize'
# Keys of Explorer's verb on pictures (two of the types) and folders, and of "Open with".
_installer_explorer_keys=(
  "$_installer_classes\\SystemFileAssociations\\.jpg\\shell\\$_installer_verb"
  "$_installer_classes\\SystemFileAssociations\\.avif\\shell\\$_installer_verb"
  "$_installer_classes\\Directory\\shell\\$_installer_verb"
  "$_installer_classes\\Applications\\photo_scaler.exe"
  "$_installer_classes\\.png\\OpenWithList\\photo_scaler.exe"
)

_installer_fail() {
  echo "installer test FAILED: $*" >&2
  return 1
}

# Wine without its menu builder, which would turn the Start-menu shortcut into a desktop entry
# in the real home folder.
_installer_wine() {
  WINEDLLOVERRIDES="${WINEDLLOVERRIDES:+$WINEDLLOVERRIDES;}winemenubuilder.exe=d" "$INSTALLER_WINE" "$@"
}

_installer_unix_path() { _installer_wine winepath -u "$1" 2>/dev/null; }

_installer_expand() { _installer_wine cmd /c echo "%$1%" 2>/dev/null | tr -d '\r'; }

# A value's data as reg prints it (strings as they are, numbers as 0x...), in the 64-bit view that
# the 64-bit program reads; fails when the key or the value is missing. "(Default)" names the key's
# unnamed value. reg writes in the OEM code page (437 in the tests' C locale), not in UTF-8.
_installer_reg_value() {
  local key=$1 name=$2 view=${3:-64} output line which=(/v "$2")
  [[ "$name" != "(Default)" ]] || which=(/ve)
  output=$(_installer_wine reg query "$key" "${which[@]}" "/reg:$view" 2>/dev/null | iconv -f CP437 -t UTF-8) || return 1
  while IFS= read -r line; do
    line=${line%$'\r'}
    if [[ "$line" == "    $name    REG_"* ]]; then
      line=${line#"    $name    REG_"}
      printf '%s\n' "${line#*    }"
      return 0
    fi
  done <<<"$output"
  return 1
}

_installer_reg_key_exists() { _installer_wine reg query "$1" "/reg:${2:-64}" >/dev/null 2>&1; }

# Asked of Wine once and kept: now and then cmd or winepath answers nothing while wineserver is
# still busy with the installer that has just ended, and an empty answer would name a path that
# never exists.
# Sets _installer_shortcut_path.
_installer_programs=
_installer_shortcut() {
  local attempt=0 programs
  while [[ -z "$_installer_programs" ]] && ((attempt++ < 5)); do
    ((attempt == 1)) || sleep 1
    programs=$(_installer_expand ProgramData)
    [[ -n "$programs" && "$programs" != "%ProgramData%" ]] || continue
    _installer_programs=$(_installer_unix_path "$programs\\Microsoft\\Windows\\Start Menu\\Programs")
  done
  [[ -n "$_installer_programs" ]] || _installer_fail "Wine does not say where the Start menu is" || return
  _installer_shortcut_path="$_installer_programs/Photo Scaler.lnk"
}

installer_install() {
  local setup=$1 language=${2:-} status=0
  [[ -f "$setup" ]] || _installer_fail "no installer $setup" || return
  [[ -n "${WINEPREFIX:-}" ]] || _installer_fail "WINEPREFIX is not set" || return
  # The installer runs in the foreground: wine returns when it has ended.
  _installer_wine "$setup" /S ${language:+"/LANG=$language"} || status=$?
  [[ $status -eq 0 ]] || _installer_fail "$(basename "$setup") /S ${language:+/LANG=$language} ended with $status" || return
  installer_dir=$(_installer_unix_path "$installer_windir")
  [[ -n "$installer_dir" ]] || _installer_fail "winepath does not map $installer_windir" || return
  # The version is in the installer's name when scripts/windows-installer.sh made it.
  installer_version=
  [[ "$(basename "$setup")" =~ ^photo-scaler-(.+)-setup\.exe$ ]] && installer_version=${BASH_REMATCH[1]}
  return 0
}

installer_check_installed() {
  local language=${1:-} file view key name actual
  [[ -d "$installer_dir" ]] || _installer_fail "no install folder $installer_windir" || return
  for file in photo_scaler.exe data/app.dll uninstall.exe; do
    [[ -f "$installer_dir/$file" ]] || _installer_fail "$file is not installed" || return
  done
  if [[ -n "${INSTALLER_STAGE:-}" ]]; then
    diff -r --exclude=uninstall.exe "$INSTALLER_STAGE" "$installer_dir" >&2 ||
      _installer_fail "the installed files differ from those in $INSTALLER_STAGE" || return
  fi
  mapfile -d '' installer_files < <(find "$installer_dir" -type f -print0)

  local shortcut
  _installer_shortcut || return
  shortcut=$_installer_shortcut_path
  [[ -f "$shortcut" ]] || _installer_fail "no Start-menu shortcut $shortcut" || return
  grep -qaF "$installer_windir\\photo_scaler.exe" "$shortcut" ||
    _installer_fail "the Start-menu shortcut does not start $installer_windir\\photo_scaler.exe" || return

  local -A values=(
    [DisplayName]="Photo Scaler"
    [Publisher]="Mornel"
    [DisplayIcon]="$installer_windir\\photo_scaler.exe"
    [InstallLocation]="$installer_windir"
    [UninstallString]="\"$installer_windir\\uninstall.exe\""
    [QuietUninstallString]="\"$installer_windir\\uninstall.exe\" /S"
    [NoModify]=0x1
    [NoRepair]=0x1
  )
  [[ -z "${installer_version:-}" ]] || values[DisplayVersion]=$installer_version
  for name in "${!values[@]}"; do
    actual=$(_installer_reg_value "$_installer_uninstall_key" "$name") ||
      _installer_fail "the Apps & features entry lacks $name" || return
    [[ "$actual" == "${values[$name]}" ]] ||
      _installer_fail "the Apps & features entry's $name is [$actual], not [${values[$name]}]" || return
  done
  actual=$(_installer_reg_value "$_installer_uninstall_key" DisplayVersion)
  [[ -n "$actual" ]] || _installer_fail "the Apps & features entry has no DisplayVersion" || return
  actual=$(_installer_reg_value "$_installer_uninstall_key" EstimatedSize)
  [[ "$actual" =~ ^0x[0-9a-f]+$ ]] && ((actual > 0)) ||
    _installer_fail "the Apps & features entry's EstimatedSize is [$actual]" || return

  # Explorer: its verb and "Open with" start the program with the item, and the verb speaks the
  # installer's language.
  local start="\"$installer_windir\\photo_scaler.exe\" \"%1\"" verb_text="Resize with Photo Scaler"
  [[ "$language" != de ]] || verb_text="Größe mit Photo Scaler ändern"
  for key in "${_installer_explorer_keys[@]:0:3}" "$_installer_classes\\Applications\\photo_scaler.exe\\shell\\open"; do
    actual=$(_installer_reg_value "$key\\command" "(Default)") || _installer_fail "no command under $key" || return
    [[ "$actual" == "$start" ]] || _installer_fail "$key starts [$actual], not [$start]" || return
  done
  for key in "${_installer_explorer_keys[@]:0:3}"; do
    actual=$(_installer_reg_value "$key" MUIVerb) || _installer_fail "$key has no MUIVerb" || return
    [[ "$actual" == "$verb_text" ]] || _installer_fail "$key says [$actual], not [$verb_text]" || return
  done
  _installer_reg_value "$_installer_classes\\Applications\\photo_scaler.exe\\SupportedTypes" .heic >/dev/null ||
    _installer_fail "\"Open with\" does not list .heic among the supported types" || return
  _installer_reg_key_exists "$_installer_classes\\.png\\OpenWithList\\photo_scaler.exe" ||
    _installer_fail "\"Open with\" does not offer the program for .png" || return

  for key in "HKCU\\$_installer_app_key" "HKLM\\$_installer_app_key"; do
    if [[ -n "$language" ]]; then
      actual=$(_installer_reg_value "$key" InstallerLanguage) ||
        _installer_fail "no InstallerLanguage under $key" || return
      [[ "$actual" == "$language" ]] ||
        _installer_fail "InstallerLanguage under $key is [$actual], not [$language]" || return
    else
      for view in 64 32; do
        ! _installer_reg_value "$key" InstallerLanguage "$view" >/dev/null ||
          _installer_fail "an install without a language wrote InstallerLanguage under $key (/reg:$view)" || return
      done
    fi
  done
}

# NSIS's uninstaller copies itself to the temporary folder, starts the copy and returns at once,
# unless it is given the install folder as _?=FOLDER, which must end its command line unquoted.
# So the copy is made here, started from a batch file (wine would quote the folder's spaces), and
# cmd /c waits for it; the installed uninstall.exe, no longer running, is deleted by the copy
# like every other installed file.
installer_uninstall() {
  [[ -f "$installer_dir/uninstall.exe" ]] || _installer_fail "no $installer_windir\\uninstall.exe" || return
  local work windows_work status=0
  work=$(mktemp -d "$WINEPREFIX/drive_c/uninstall.XXXXXX")
  cp "$installer_dir/uninstall.exe" "$work/uninstall.exe"
  windows_work=$(_installer_wine winepath -w "$work" 2>/dev/null | tr -d '\r')
  printf '@"%s\\uninstall.exe" /S _?=%s\r\n@exit /b %%errorlevel%%\r\n' "$windows_work" "$installer_windir" >"$work/uninstall.bat"
  _installer_wine cmd /c "$windows_work\\uninstall.bat" || status=$?
  rm -rf "$work"
  [[ $status -eq 0 ]] || _installer_fail "uninstall.exe /S ended with $status" || return
}

# Whatever the user put into the install folder stays, and with it the folder.
installer_check_removed() {
  local file key view vendor
  for file in "${installer_files[@]}"; do
    [[ ! -e "$file" ]] || _installer_fail "the uninstaller left ${file#"$installer_dir"/}" || return
  done
  if [[ -d "$installer_dir" ]]; then
    [[ -z "$(find "$installer_dir" -type d -empty -print -quit)" ]] ||
      _installer_fail "the uninstaller left empty folders in or as $installer_windir" || return
  fi
  vendor=$(_installer_unix_path 'C:\Program Files\Mornel')
  [[ ! -d "$vendor" || -n "$(ls -A "$vendor")" ]] ||
    _installer_fail "the uninstaller left the empty folder C:\\Program Files\\Mornel" || return
  _installer_shortcut || return
  [[ ! -e "$_installer_shortcut_path" ]] || _installer_fail "the uninstaller left the Start-menu shortcut" || return
  for view in 64 32; do
    ! _installer_reg_key_exists "$_installer_uninstall_key" "$view" ||
      _installer_fail "the uninstaller left the Apps & features entry (/reg:$view)" || return
    for key in "${_installer_explorer_keys[@]}"; do
      ! _installer_reg_key_exists "$key" "$view" || _installer_fail "the uninstaller left $key (/reg:$view)" || return
    done
    for key in "HKCU\\$_installer_app_key" "HKLM\\$_installer_app_key"; do
      ! _installer_reg_value "$key" InstallerLanguage "$view" >/dev/null ||
        _installer_fail "the uninstaller left InstallerLanguage under $key (/reg:$view)" || return
    done
  done
  ! _installer_reg_key_exists "HKLM\\$_installer_app_key" ||
    _installer_fail "the uninstaller left the empty key HKLM\\$_installer_app_key" || return
}

installer_tests() {
  local setup=$1 settings other='HKCU\Software\Mornel\other-utility'
  echo "== installer: silent install with /LANG=de"
  installer_install "$setup" de && installer_check_installed de || return

  # The user's settings and another utility of the maker's key, which the uninstaller must keep.
  settings=$(_installer_unix_path "$(_installer_expand APPDATA)\\Mornel\\photo-scaler")
  mkdir -p "$settings"
  echo '{"locale": "de"}' >"$settings/settings.json"
  _installer_wine reg add "$other" /v InstallerLanguage /t REG_SZ /d fr /f >/dev/null 2>&1 ||
    _installer_fail "reg add $other" || return

  echo "== installer: silent uninstall"
  installer_uninstall && installer_check_removed || return
  [[ -f "$settings/settings.json" ]] || _installer_fail "the uninstaller deleted the user's settings.json" || return
  [[ "$(_installer_reg_value "$other" InstallerLanguage)" == fr ]] ||
    _installer_fail "the uninstaller removed another utility's key $other" || return
  ! _installer_reg_key_exists "HKCU\\$_installer_app_key" ||
    _installer_fail "the uninstaller left the empty key HKCU\\$_installer_app_key" || return
  ! _installer_reg_key_exists 'HKLM\Software\Mornel' ||
    _installer_fail "the uninstaller left the empty key HKLM\\Software\\Mornel" || return
  _installer_wine reg delete "$other" /f >/dev/null 2>&1 || true
  rm -f "$settings/settings.json"

  echo "== installer: silent install without a language, then over it with an unknown one"
  installer_install "$setup" && installer_check_installed || return
  installer_install "$setup" xx && installer_check_installed || return
  echo "kept" >"$installer_dir/notes of the user.txt"

  echo "== installer: silent uninstall with a file of the user's in the folder"
  installer_uninstall && installer_check_removed || return
  [[ -f "$installer_dir/notes of the user.txt" ]] ||
    _installer_fail "the uninstaller deleted a file it had not installed" || return
  rm "$installer_dir/notes of the user.txt"
  rmdir "$installer_dir" "$(dirname "$installer_dir")"
  echo "== installer: passed"
}
