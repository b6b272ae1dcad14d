; The per-user installer of Lunedra: no administrator rights, the programs under
; %LOCALAPPDATA%\Programs\Lunedra, the user's reminder file and sounds in
; Documents\Lunedra (the working folder of the Start-menu entry), copied there once
; from the examples and never overwritten, not even by a new version.
;
;   makensis -DVERSION=0.3.1 -DSTAGE=<folder of the zip's contents> -DOUTFILE=<setup.exe> lunedra.nsi
;
; Silent install: LunedraSetup-<version>.exe /S [/AUTOSTART] (start at sign-in).
; A 64-bit installer for a 64-bit program; it also runs where Windows has no 32-bit
; layer (and under a Wine without one).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh
!include Sections.nsh

Name "Lunedra ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Lunedra"
!define WORKDIR "$DOCUMENTS\Lunedra"
!define REMINDERS "リマインダーテキスト.csv"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Lunedra"

!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_FUNCTION StartLunedra
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Japanese"
!insertmacro MUI_LANGUAGE "English"

LangString NameProgram ${LANG_JAPANESE} "Lunedra (必須)"
LangString NameProgram ${LANG_ENGLISH} "Lunedra (required)"
LangString NameAutostart ${LANG_JAPANESE} "サインイン時に起動する"
LangString NameAutostart ${LANG_ENGLISH} "Start at sign-in"

Section "!$(NameProgram)" SecProgram
  SectionIn RO
  SetOutPath "$INSTDIR"
  File "${STAGE}\lunedra.exe"
  File "${STAGE}\dawnbell.exe"
  File "${STAGE}\*.dll"
  File "${STAGE}\mplus-1p-light.ttf"
  File "${STAGE}\README.txt"
  File /r "${STAGE}\image"
  File /r "${STAGE}\licenses"
  File /r "${STAGE}\locale"
  SetOutPath "$INSTDIR\examples"
  File "${STAGE}\${REMINDERS}"
  File /r "${STAGE}\sound1"
  File /r "${STAGE}\sound2"
  File /r "${STAGE}\dawnbell"

  ; The user's own files: each copied only where there is none yet, so that an update
  ; or a second install keeps the user's reminders and sounds.
  CreateDirectory "${WORKDIR}"
  ${IfNot} ${FileExists} "${WORKDIR}\${REMINDERS}"
    CopyFiles /SILENT "$INSTDIR\examples\${REMINDERS}" "${WORKDIR}"
  ${EndIf}
  !macro CopyFolderOnce folder
    ${IfNot} ${FileExists} "${WORKDIR}\${folder}\*.*"
      CopyFiles /SILENT "$INSTDIR\examples\${folder}" "${WORKDIR}"
    ${EndIf}
  !macroend
  !insertmacro CopyFolderOnce sound1
  !insertmacro CopyFolderOnce sound2
  !insertmacro CopyFolderOnce dawnbell

  ; A shortcut's working folder is the output folder when it is made.
  SetOutPath "${WORKDIR}"
  CreateShortCut "$SMPROGRAMS\Lunedra.lnk" "$INSTDIR\lunedra.exe" "" "$INSTDIR\lunedra.exe" 0

  WriteUninstaller "$INSTDIR\uninstall.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Lunedra"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\lunedra.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section /o "$(NameAutostart)" SecAutostart
  SetOutPath "${WORKDIR}"
  CreateShortCut "$SMSTARTUP\Lunedra.lnk" "$INSTDIR\lunedra.exe" "" "$INSTDIR\lunedra.exe" 0
SectionEnd

Function .onInit
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/AUTOSTART" $1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SecAutostart}
  ${EndIf}
FunctionEnd

Function StartLunedra
  SetOutPath "${WORKDIR}"
  Exec '"$INSTDIR\lunedra.exe"'
FunctionEnd

; Removes the programs, the shortcuts and the uninstall entry. The working folder with
; the user's reminders and sounds stays.
Section "Uninstall"
  Delete "$SMPROGRAMS\Lunedra.lnk"
  Delete "$SMSTARTUP\Lunedra.lnk"
  RMDir /r "$INSTDIR\image"
  RMDir /r "$INSTDIR\licenses"
  RMDir /r "$INSTDIR\locale"
  RMDir /r "$INSTDIR\examples"
  Delete "$INSTDIR\lunedra.exe"
  Delete "$INSTDIR\dawnbell.exe"
  Delete "$INSTDIR\*.dll"
  Delete "$INSTDIR\mplus-1p-light.ttf"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
