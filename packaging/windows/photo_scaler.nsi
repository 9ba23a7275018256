; The Windows installer: NSIS 3, built on Linux by scripts/windows-installer.sh, e.g.
;   makensis -DVERSION=0.1.0+1 -DSTAGE_DIR=stage -DLICENSE_FILE=LICENSE -DOUT_FILE=setup.exe photo_scaler.nsi
; STAGE_DIR is the folder of files to install, laid out as they are to be installed.
;
; Command line of the installer: /S installs silently; /LANG=xx (an interface language's ISO 639-1
; code) records that language for the program's first start and preselects it on the language
; page. A silent install without /LANG records nothing, so that the system's language decides.

!ifndef VERSION | STAGE_DIR | LICENSE_FILE | OUT_FILE
  !error "Define VERSION, STAGE_DIR, LICENSE_FILE and OUT_FILE (makensis -DNAME=value)"
!endif
!if ! /FileExists "${STAGE_DIR}/photo_scaler.exe"
  !error "${STAGE_DIR} holds no photo_scaler.exe"
!endif

; Windows wants four numbers in a version resource: MAJOR.MINOR.PATCH and the build after a +.
!searchparse /noerrors "${VERSION}+0+" "" VERSION_MAJOR "." VERSION_MINOR "." VERSION_PATCH "+" VERSION_BUILD "+"
!ifndef VERSION_MAJOR | VERSION_MINOR | VERSION_PATCH | VERSION_BUILD
  !error "VERSION ${VERSION} is not MAJOR.MINOR.PATCH or MAJOR.MINOR.PATCH+BUILD"
!endif

; 64-bit: the program is 64-bit, Debian's Wine runs only 64-bit programs, and a 32-bit installer
; would write the machine's registry values into the 32-bit view, where the program does not look.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestDPIAware true

!define PRODUCT "Photo Scaler"
!define PUBLISHER "Mornel"
; Where the program looks for the installer's language (HKCU first, then HKLM).
!define APP_KEY "Software\Mornel\photo-scaler"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\MornelPhotoScaler"
!define ICON "${__FILEDIR__}/../../host/resources/icons/photo-scaler.ico"

Name "${PRODUCT}"
OutFile "${OUT_FILE}"
; For all users, in the standard place for 64-bit programs; an earlier install's folder is kept.
InstallDir "$PROGRAMFILES64\Mornel\${PRODUCT}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
RequestExecutionLevel admin
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION_MAJOR}.${VERSION_MINOR}.${VERSION_PATCH}.${VERSION_BUILD}"
VIFileVersion "${VERSION_MAJOR}.${VERSION_MINOR}.${VERSION_PATCH}.${VERSION_BUILD}"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} Setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright (C) ${PUBLISHER}. GPL-3.0-or-later."

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
; Every language, whatever the system's code page: the installer is Unicode.
!define MUI_LANGDLL_ALLLANGUAGES
; No "run now" box on the finish page: started from the elevated installer, the program would run
; as the administrator, with the administrator's settings.

!insertmacro MUI_PAGE_LICENSE "${LICENSE_FILE}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

; The interface languages in the program's order: its code and NSIS's language file. English comes
; first, as NSIS falls back to the first language when the system's is none of these. Portuguese
; is Brazilian, as the program's own Portuguese texts are (Arquivo, not Ficheiro).
!macro LANGUAGES ACTION
  !insertmacro ${ACTION} en English
  !insertmacro ${ACTION} ru Russian
  !insertmacro ${ACTION} id Indonesian
  !insertmacro ${ACTION} cs Czech
  !insertmacro ${ACTION} de German
  !insertmacro ${ACTION} es Spanish
  !insertmacro ${ACTION} fr French
  !insertmacro ${ACTION} it Italian
  !insertmacro ${ACTION} nl Dutch
  !insertmacro ${ACTION} pl Polish
  !insertmacro ${ACTION} pt PortugueseBR
  !insertmacro ${ACTION} sv Swedish
  !insertmacro ${ACTION} tr Turkish
  !insertmacro ${ACTION} zh SimpChinese
  !insertmacro ${ACTION} ja Japanese
  !insertmacro ${ACTION} ko Korean
!macroend

!macro LANGUAGE_INCLUDE CODE NLF
  !insertmacro MUI_LANGUAGE "${NLF}"
!macroend
!insertmacro LANGUAGES LANGUAGE_INCLUDE
!insertmacro MUI_RESERVEFILE_LANGDLL

; The code to record, empty for none.
Var LanguageCode

; From the code in $0 (any letter case): $LANGUAGE and $LanguageCode; an unknown code changes nothing.
!macro LANGUAGE_FROM_CODE CODE NLF
  ${If} $0 == "${CODE}"
    StrCpy $LANGUAGE ${LANG_${NLF}}
    StrCpy $LanguageCode "${CODE}"
  ${EndIf}
!macroend

!macro LANGUAGE_TO_CODE CODE NLF
  ${If} $LANGUAGE = ${LANG_${NLF}}
    StrCpy $LanguageCode "${CODE}"
  ${EndIf}
!macroend

; The language page is NSIS's dialog before the first page; it lists the languages by their own
; names and opens on $LANGUAGE, so a /LANG given with it is preselected.
Function .onInit
  SetRegView 64
  StrCpy $LanguageCode ""
  ${GetParameters} $1
  ClearErrors
  ${GetOptions} $1 "/LANG=" $0
  ${IfNot} ${Errors}
    !insertmacro LANGUAGES LANGUAGE_FROM_CODE
  ${EndIf}
  ${IfNot} ${Silent}
    !insertmacro MUI_LANGDLL_DISPLAY
    StrCpy $LanguageCode ""
    !insertmacro LANGUAGES LANGUAGE_TO_CODE
  ${EndIf}
FunctionEnd

Section "-${PRODUCT}" SectionProgram
  SetShellVarContext all

  ; An earlier install goes first, through its own uninstaller, so that no file the new version
  ; dropped stays behind. In place (_?=) it waits, and it cannot delete itself.
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 != ""
  ${AndIf} ${FileExists} "$0\uninstall.exe"
    ExecWait '"$0\uninstall.exe" /S _?=$0'
    Delete "$0\uninstall.exe"
    RMDir "$0"
    RMDir "$PROGRAMFILES64\Mornel"
  ${EndIf}

  !tempfile FILE_LIST
  !system '"${__FILEDIR__}/file-lists.sh" "${STAGE_DIR}" "${FILE_LIST}.install" "${FILE_LIST}.uninstall"' = 0
  !include "${FILE_LIST}.install"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; The shortcut starts the program in the folder that is the output path when it is made.
  SetOutPath "$INSTDIR"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\photo_scaler.exe"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\photo_scaler.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  SectionGetSize ${SectionProgram} $0
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1

  ; HKCU is the account that runs the installer, which under UAC may be another administrator
  ; than the user; the machine's value covers that user.
  ${If} $LanguageCode != ""
    WriteRegStr HKCU "${APP_KEY}" "InstallerLanguage" $LanguageCode
    WriteRegStr HKLM "${APP_KEY}" "InstallerLanguage" $LanguageCode
  ${EndIf}
SectionEnd

Function un.onInit
  SetRegView 64
  ; The uninstaller speaks the language the installer recorded, if any.
  ReadRegStr $0 HKCU "${APP_KEY}" "InstallerLanguage"
  ${If} $0 == ""
    ReadRegStr $0 HKLM "${APP_KEY}" "InstallerLanguage"
  ${EndIf}
  !insertmacro LANGUAGES LANGUAGE_FROM_CODE
FunctionEnd

; Only what the installer put there: the user's settings in %APPDATA% and anything else in the
; folder stay.
Section "Uninstall"
  SetShellVarContext all
  !include "${FILE_LIST}.uninstall"
  !delfile "${FILE_LIST}.install"
  !delfile "${FILE_LIST}.uninstall"
  !delfile "${FILE_LIST}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  RMDir "$PROGRAMFILES64\Mornel"

  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  ; The Mornel keys go only when nothing is left in them: other utilities of the maker use them.
  DeleteRegValue HKCU "${APP_KEY}" "InstallerLanguage"
  DeleteRegKey /ifempty HKCU "${APP_KEY}"
  DeleteRegKey /ifempty HKCU "Software\Mornel"
  DeleteRegValue HKLM "${APP_KEY}" "InstallerLanguage"
  DeleteRegKey /ifempty HKLM "${APP_KEY}"
  DeleteRegKey /ifempty HKLM "Software\Mornel"
SectionEnd
