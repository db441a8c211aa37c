; The Windows installer of Lumitel. Built by the package_installer target,
; which runs makensis in the staging folder (-NOCD) with VERSION_HEADER,
; PUBLISHER, OUTFILE and ICON defined.

Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestSupportedOS all
ManifestDPIAware true

; The version as the programs carry it, from the header CMake made; the
; running program's mutex and its dialog's caption, from the program's own
; headers.
!searchparse /file "${VERSION_HEADER}" '#define LUMITEL_VERSION_TEXT "' VERSION '"'
!searchparse /file "${APP_HEADER}" '#define LUMITEL_RUNNING_MUTEX "' RUNNING_MUTEX '"'
!searchparse /file "${CAPTION_HEADER}" '#define LUMITEL_MAIN_WINDOW_CAPTION "' MAIN_CAPTION '"'

!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh
!include WinMessages.nsh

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

; Files in use would leave an update half done or an uninstallation
; incomplete, so nothing starts while Lumitel runs. Asked: the user closes it
; and retries, or cancels. Silent: its dialogs are closed as the close box
; would (WM_CLOSE); if one still runs after that, the setup ends with exit
; code 2 before it has changed anything.
!macro LUMITEL_WAIT_UNTIL_CLOSED PREFIX
Function ${PREFIX}LumitelRunning
    System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "${RUNNING_MUTEX}") p .r0'
    ${If} $0 <> 0
        System::Call 'kernel32::CloseHandle(p r0)'
        Push 1
    ${Else}
        Push 0
    ${EndIf}
FunctionEnd

Function ${PREFIX}LumitelClosed
    ${Do}
        Call ${PREFIX}LumitelRunning
        Pop $0
        ${IfThen} $0 == 0 ${|} ${ExitDo} ${|}
        ${If} ${Silent}
            ; Every copy's dialog, then up to 10 s for the programs to end.
            StrCpy $2 0
            ${Do}
                FindWindow $1 "#32770" "${MAIN_CAPTION}"
                ${If} $1 <> 0
                    SendMessage $1 ${WM_CLOSE} 0 0 /TIMEOUT=5000
                ${EndIf}
                Sleep 200
                IntOp $2 $2 + 1
                Call ${PREFIX}LumitelRunning
                Pop $0
                ${If} $0 == 0
                ${OrIf} $2 >= 50
                    ${ExitDo}
                ${EndIf}
            ${Loop}
            ${If} $0 != 0
                SetErrorLevel 2
                Quit
            ${EndIf}
            ${ExitDo}
        ${EndIf}
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(LumitelRunningText)" IDRETRY retry
        SetErrorLevel 2
        Quit
        retry:
    ${Loop}
FunctionEnd
!macroend
!insertmacro LUMITEL_WAIT_UNTIL_CLOSED ""
!insertmacro LUMITEL_WAIT_UNTIL_CLOSED "un."

LangString LumitelRunningText ${LANG_ENGLISH} "Lumitel is running. Close it, then choose Retry."
LangString LumitelRunningText ${LANG_GERMAN} "Lumitel läuft. Beenden Sie es und wählen Sie dann Wiederholen."

Function .onInit
    Call LumitelClosed
FunctionEnd

Function un.onInit
    Call un.LumitelClosed
FunctionEnd

Section "Lumitel"
    SetShellVarContext all
    SetOutPath "$INSTDIR"
    File "Lumitel.exe"
    File "LumitelKey.dll"
    File "lumitel-cli.exe"
    File "README.txt"
    File "LICENSE.txt"
    File "NOTICES.txt"
    File "Lumitel-de.chm"
    File "Lumitel-en.chm"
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
    Delete "$INSTDIR\LICENSE.txt"
    Delete "$INSTDIR\NOTICES.txt"
    Delete "$INSTDIR\Lumitel-de.chm"
    Delete "$INSTDIR\Lumitel-en.chm"
    Delete "$INSTDIR\LUMITEL.INI"
    Delete "$INSTDIR\Uninstall.exe"
    ; Only when empty: whatever else the user put there stays.
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
