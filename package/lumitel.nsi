; The Windows installer of Lumitel. Built by the package_installer target,
; which runs makensis in the staging folder (-NOCD) with VERSION_HEADER,
; PUBLISHER, OUTFILE and ICON defined.

Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestSupportedOS all
ManifestDPIAware true

; The version as the programs carry it, from the header CMake made.
!searchparse /file "${VERSION_HEADER}" '#define LUMITEL_VERSION_TEXT "' VERSION '"'

!include MUI2.nsh
!include FileFunc.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Lumitel"

Name "Lumitel ${VERSION}"
OutFile "${OUTFILE}"
; A 32-bit program: on 64-bit Windows this is "Program Files (x86)".
InstallDir "$PROGRAMFILES\Lumitel"
; An update goes where the last installation went.
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "Lumitel ${VERSION}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
; The installer speaks the user's language where it can, as the program does.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "German"

VIProductVersion "${VERSION}"
VIFileVersion "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "Lumitel"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "Lumitel ${VERSION} Setup"
VIAddVersionKey /LANG=${LANG_ENGLISH} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "LegalCopyright" "(c) 2026 ${PUBLISHER}"

Section "Lumitel"
    SetShellVarContext all
    SetOutPath "$INSTDIR"
    File "Lumitel.exe"
    File "LumitelKey.dll"
    File "lumitel-cli.exe"
    File "README.txt"
    ; The settings file is the user's once it is there: an update keeps it.
    SetOverwrite off
    File "LUMITEL.INI"
    SetOverwrite on
    WriteUninstaller "$INSTDIR\Uninstall.exe"

    ; Working folder: the program folder (the current output path).
    CreateShortcut "$SMPROGRAMS\Lumitel.lnk" "$INSTDIR\Lumitel.exe"

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Lumitel"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Lumitel.exe,0"
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Uninstall"
    SetShellVarContext all
    Delete "$SMPROGRAMS\Lumitel.lnk"
    Delete "$INSTDIR\Lumitel.exe"
    Delete "$INSTDIR\LumitelKey.dll"
    Delete "$INSTDIR\lumitel-cli.exe"
    Delete "$INSTDIR\README.txt"
    Delete "$INSTDIR\LUMITEL.INI"
    Delete "$INSTDIR\Uninstall.exe"
    ; Only when empty: whatever else the user put there stays.
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
