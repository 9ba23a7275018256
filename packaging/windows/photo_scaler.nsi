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
; Explorer's "Open with" entry and the verb on pictures and folders.
!define APPLICATION_KEY "Software\Classes\Applications\photo_scaler.exe"
!define VERB "MornelPhotoScaler.Resize"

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

; The verb's text, in the language the installer speaks.
LangString VerbText ${LANG_ENGLISH} "Resize with Photo Scaler"
LangString VerbText ${LANG_RUSSIAN} "Изменить размер в Photo Scaler"
LangString VerbText ${LANG_INDONESIAN} "Ubah ukuran dengan Photo Scaler"
LangString VerbText ${LANG_CZECH} "Změnit velikost v programu Photo Scaler"
LangString VerbText ${LANG_GERMAN} "Größe mit Photo Scaler ändern"
LangString VerbText ${LANG_SPANISH} "Redimensionar con Photo Scaler"
LangString VerbText ${LANG_FRENCH} "Redimensionner avec Photo Scaler"
LangString VerbText ${LANG_ITALIAN} "Ridimensiona con Photo Scaler"
LangString VerbText ${LANG_DUTCH} "Formaat wijzigen met Photo Scaler"
LangString VerbText ${LANG_POLISH} "Zmień rozmiar w programie Photo Scaler"
LangString VerbText ${LANG_PORTUGUESEBR} "Redimensionar com o Photo Scaler"
LangString VerbText ${LANG_SWEDISH} "Ändra storlek med Photo Scaler"
LangString VerbText ${LANG_TURKISH} "Photo Scaler ile yeniden boyutlandır"
LangString VerbText ${LANG_SIMPCHINESE} "使用 Photo Scaler 调整大小"
LangString VerbText ${LANG_JAPANESE} "Photo Scaler でサイズ変更"
LangString VerbText ${LANG_KOREAN} "Photo Scaler로 크기 조정"

; The extensions of the pictures the program reads, as its decoders know them.
!macro IMAGE_EXTENSIONS ACTION
  !insertmacro ${ACTION} jpg
  !insertmacro ${ACTION} jpeg
  !insertmacro ${ACTION} jpe
  !insertmacro ${ACTION} jfif
  !insertmacro ${ACTION} png
  !insertmacro ${ACTION} apng
  !insertmacro ${ACTION} gif
  !insertmacro ${ACTION} webp
  !insertmacro ${ACTION} tif
  !insertmacro ${ACTION} tiff
  !insertmacro ${ACTION} psd
  !insertmacro ${ACTION} exr
  !insertmacro ${ACTION} bmp
  !insertmacro ${ACTION} dib
  !insertmacro ${ACTION} pbm
  !insertmacro ${ACTION} pgm
  !insertmacro ${ACTION} ppm
  !insertmacro ${ACTION} pnm
  !insertmacro ${ACTION} pam
  !insertmacro ${ACTION} tga
  !insertmacro ${ACTION} ico
  !insertmacro ${ACTION} cur
  !insertmacro ${ACTION} pvr
  !insertmacro ${ACTION} heic
  !insertmacro ${ACTION} heif
  !insertmacro ${ACTION} avif
!macroend

; Explorer starts the program once for each selected item, and each start hands its path to the
; window already open, so a selection fills one list. "Player" keeps the verb on selections of more
; than fifteen items.
!macro WRITE_VERB KEY
  WriteRegStr HKLM "${KEY}" "MUIVerb" "$(VerbText)"
  WriteRegStr HKLM "${KEY}" "Icon" '"$INSTDIR\photo_scaler.exe",0'
  WriteRegStr HKLM "${KEY}" "MultiSelectModel" "Player"
  WriteRegStr HKLM "${KEY}\command" "" '"$INSTDIR\photo_scaler.exe" "%1"'
!macroend

!macro REGISTER_EXTENSION EXT
  WriteRegStr HKLM "${APPLICATION_KEY}\SupportedTypes" ".${EXT}" ""
  WriteRegStr HKLM "Software\Classes\.${EXT}\OpenWithList\photo_scaler.exe" "" ""
  !insertmacro WRITE_VERB "Software\Classes\SystemFileAssociations\.${EXT}\shell\${VERB}"
!macroend

; Only our entries; the keys above them go when nothing else is left in them.
!macro UNREGISTER_EXTENSION EXT
  DeleteRegKey HKLM "Software\Classes\SystemFileAssociations\.${EXT}\shell\${VERB}"
  DeleteRegKey /ifempty HKLM "Software\Classes\SystemFileAssociations\.${EXT}\shell"
  DeleteRegKey /ifempty HKLM "Software\Classes\SystemFileAssociations\.${EXT}"
  DeleteRegKey HKLM "Software\Classes\.${EXT}\OpenWithList\photo_scaler.exe"
  DeleteRegKey /ifempty HKLM "Software\Classes\.${EXT}\OpenWithList"
  DeleteRegKey /ifempty HKLM "Software\Classes\.${EXT}"
!macroend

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

  WriteRegStr HKLM "${APPLICATION_KEY}" "FriendlyAppName" "${PRODUCT}"
  WriteRegStr HKLM "${APPLICATION_KEY}\shell\open\command" "" '"$INSTDIR\photo_scaler.exe" "%1"'
  !insertmacro IMAGE_EXTENSIONS REGISTER_EXTENSION
  !insertmacro WRITE_VERB "Software\Classes\Directory\shell\${VERB}"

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
  DeleteRegKey HKLM "${APPLICATION_KEY}"
  !insertmacro IMAGE_EXTENSIONS UNREGISTER_EXTENSION
  DeleteRegKey HKLM "Software\Classes\Directory\shell\${VERB}"
  ; The Mornel keys go only when nothing is left in them: other utilities of the maker use them.
  DeleteRegValue HKCU "${APP_KEY}" "InstallerLanguage"
  DeleteRegKey /ifempty HKCU "${APP_KEY}"
  DeleteRegKey /ifempty HKCU "Software\Mornel"
  DeleteRegValue HKLM "${APP_KEY}" "InstallerLanguage"
  DeleteRegKey /ifempty HKLM "${APP_KEY}"
  DeleteRegKey /ifempty HKLM "Software\Mornel"
SectionEnd
