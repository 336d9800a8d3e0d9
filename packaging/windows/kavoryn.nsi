; The Windows installer (packaging/windows/make-packages.sh passes VERSION, STAGE, ICON, OUTFILE).
; Installs for every user under Program Files; the player's own files stay in
; %LOCALAPPDATA%\Kavoryn, which the uninstaller leaves alone.
; A 64-bit installer, as the game is: it runs where the game can (and under wine64 alone).
Target amd64-unicode
SetCompressor /SOLID lzma
!include "MUI2.nsh"
!include "x64.nsh"

Name "Kavoryn"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Kavoryn"
InstallDirRegKey HKLM "Software\Kavoryn" "InstallDir"
RequestExecutionLevel admin
Icon "${ICON}"
UninstallIcon "${ICON}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "Kavoryn"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "Kavoryn installer"
VIAddVersionKey "LegalCopyright" "The Kavoryn developers (MIT License)"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Kavoryn"

Function .onInit
  SetRegView 64
FunctionEnd

Section "Kavoryn"
  SetOutPath "$INSTDIR"
  File "${STAGE}\kavoryn.exe"
  File "${STAGE}\kavoryn.ico"
  File "${STAGE}\LICENSE.txt"
  File "${STAGE}\THIRD-PARTY-NOTICES.txt"
  SetOutPath "$INSTDIR\data"
  File /r "${STAGE}\data\*"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  ; Every user's Start menu: the game starts in its install folder, where its data is.
  SetShellVarContext all
  CreateShortCut "$SMPROGRAMS\Kavoryn.lnk" "$INSTDIR\kavoryn.exe" "" "$INSTDIR\kavoryn.ico" 0
  WriteRegStr HKLM "Software\Kavoryn" "InstallDir" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Kavoryn"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "The Kavoryn developers"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\kavoryn.ico"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Function un.onInit
  SetRegView 64
FunctionEnd

; Only what the installer put there: a folder the player filled is never removed wholesale.
Section "Uninstall"
  SetShellVarContext all
  Delete "$SMPROGRAMS\Kavoryn.lnk"
  Delete "$INSTDIR\kavoryn.exe"
  Delete "$INSTDIR\kavoryn.ico"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\THIRD-PARTY-NOTICES.txt"
  RMDir /r "$INSTDIR\data\images"
  RMDir /r "$INSTDIR\data\sounds"
  RMDir "$INSTDIR\data"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  DeleteRegKey HKLM "Software\Kavoryn"
SectionEnd
