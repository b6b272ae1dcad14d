; The per-user installer of Lunedra: no administrator rights, the programs under
; %LOCALAPPDATA%\Programs\Lunedra, the user's reminder file and sounds in
; Documents\Lunedra (the working folder of the Start-menu entry), copied there once
; from the examples and never overwritten, not even by a new version.
;
;   makensis -DVERSION=0.3.1 -DSTAGE=<folder of the zip's contents> -DOUTFILE=<setup.exe>
;            -DRESOURCES=<the build's windows-resources folder> -DREADME=<installed read-me> lunedra.nsi
;
; Silent install: LunedraSetup-<version>.exe /S [/AUTOSTART] (start at sign-in).
; A running Lunedra is asked to close, as its close box does, before any file is
; replaced or removed, and is started again after an update. Where that fails, the
; installer and the uninstaller stop with a message and status 2 rather than leave old
; files behind.
; A 64-bit installer for a 64-bit program; it also runs where Windows has no 32-bit
; layer (and under a Wine without one).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true
; A file that cannot be written stops the installation: never "done" with old files.
AllowSkipFiles off

!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh
!include Sections.nsh
!include WinMessages.nsh
!include "${RESOURCES}\facts.nsh"

Name "Lunedra ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Lunedra"
!define WORKDIR "$DOCUMENTS\Lunedra"
!define REMINDERS "リマインダーテキスト.csv"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Lunedra"
; Lunedra registers its window class under this name.
!define WINDOW_CLASS "Lunedra"
; How long a running Lunedra may take to end after the close request, in tenths of a
; second: a chime that is playing is heard to its end first.
!define CLOSE_WAIT 100
!define MENU "$SMPROGRAMS\Lunedra"

!define MUI_ICON "${RESOURCES}\lunedra.ico"
!define MUI_UNICON "${RESOURCES}\lunedra.ico"

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"

!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_FUNCTION StartLunedra
!define MUI_PAGE_CUSTOMFUNCTION_SHOW FinishShow
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Japanese"
!insertmacro MUI_LANGUAGE "English"

LangString NameProgram ${LANG_JAPANESE} "Lunedra (必須)"
LangString NameProgram ${LANG_ENGLISH} "Lunedra (required)"
LangString NameAutostart ${LANG_JAPANESE} "サインイン時に起動する"
LangString NameAutostart ${LANG_ENGLISH} "Start at sign-in"
LangString NameOpenFolder ${LANG_JAPANESE} "リマインダーのフォルダーを開く"
LangString NameOpenFolder ${LANG_ENGLISH} "Open the reminder folder"
LangString NameEdit ${LANG_JAPANESE} "リマインダーを編集"
LangString NameEdit ${LANG_ENGLISH} "Edit the reminders"
LangString AskClose ${LANG_JAPANESE} "Lunedra が起動しています。$\r$\n$\r$\nOK を押すと Lunedra を閉じて続けます (鳴っている目覚ましも止まります)。$\r$\n閉じたくないときは「キャンセル」を押してください。"
LangString AskClose ${LANG_ENGLISH} "Lunedra is running.$\r$\n$\r$\nChoose OK to close it and go on (a ringing alarm stops too).$\r$\nChoose Cancel to leave it running."
LangString NotClosed ${LANG_JAPANESE} "Lunedra が終了しないため、ファイルを置き換えることも削除することもできません。$\r$\nLunedra を閉じてから、もう一度実行してください。"
LangString NotClosed ${LANG_ENGLISH} "Lunedra did not end, so its files can be neither replaced nor removed.$\r$\nClose Lunedra and run this again."
LangString NotRemoved ${LANG_JAPANESE} "次のファイルを削除できませんでした: $0$\r$\nLunedra を閉じてから、もう一度アンインストールしてください。"
LangString NotRemoved ${LANG_ENGLISH} "This file could not be removed: $0$\r$\nClose Lunedra and uninstall again."

VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "Lunedra"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "Lunedra ${VERSION} Setup"
VIAddVersionKey /LANG=${LANG_ENGLISH} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "LegalCopyright" "${COPYRIGHT}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "OriginalFilename" "LunedraSetup-${VERSION}.exe"

Var WasRunning
Var CloseResult   ; of REQUIRE_CLOSED's steps: "ok", "cancelled" or "stuck"

; Closes every running Lunedra of this session: each is asked as by its close box (so it
; ends a ringing dawnbell itself) and waited for until its process has ended, not only
; its window. Interactively the user is asked first and may cancel. Sets WasRunning to 1
; when one ran.
!macro CLOSE_LUNEDRA un
Function ${un}CloseLunedra
  Push $0
  Push $1
  Push $2
  Push $3
  StrCpy $CloseResult "ok"
  StrCpy $3 0   ; whether the user was asked
  ${Do}
    FindWindow $0 "${WINDOW_CLASS}" ""
    ${If} $0 = 0
      ${Break}
    ${EndIf}
    StrCpy $WasRunning 1
    ${If} $3 = 0
      StrCpy $3 1
      MessageBox MB_OKCANCEL|MB_ICONINFORMATION "$(AskClose)" /SD IDOK IDOK asked
      StrCpy $CloseResult "cancelled"
      ${Break}
      asked:
    ${EndIf}
    System::Call 'user32::GetWindowThreadProcessId(p r0, *i 0 r1)'
    ; SYNCHRONIZE is all it takes to wait for the process's end.
    System::Call 'kernel32::OpenProcess(i 0x00100000, i 0, i r1) p .r2'
    System::Call 'user32::PostMessageW(p r0, i ${WM_CLOSE}, p 0, p 0)'
    ${If} $2 P<> 0
      System::Call 'kernel32::WaitForSingleObject(p r2, i ${CLOSE_WAIT}00) i .r1'
      System::Call 'kernel32::CloseHandle(p r2)'
    ${Else}
      ; A process that cannot be opened: its window's end is what can be seen.
      StrCpy $2 0
      ${Do}
        Sleep 100
        IntOp $2 $2 + 1
        System::Call 'user32::IsWindow(p r0) i .r1'
        ${If} $2 >= ${CLOSE_WAIT}
          ${Break}
        ${EndIf}
      ${LoopWhile} $1 <> 0
    ${EndIf}
    ${If} $1 <> 0
      StrCpy $CloseResult "stuck"
      ${Break}
    ${EndIf}
  ${Loop}
  Pop $3
  Pop $2
  Pop $1
  Pop $0
FunctionEnd

; Waits until a program file can be written: a Lunedra or dawnbell that is still ending
; (or one without a window, such as a start that failed with its message still open)
; holds it.
Function ${un}WaitWritable
  Exch $0
  Push $1
  Push $2
  StrCpy $2 0
  ${Do}
    ${IfNot} ${FileExists} $0
      ${Break}
    ${EndIf}
    ClearErrors
    FileOpen $1 $0 a
    ${IfNot} ${Errors}
      FileClose $1
      ${Break}
    ${EndIf}
    IntOp $2 $2 + 1
    ${If} $2 >= ${CLOSE_WAIT}
      StrCpy $CloseResult "stuck"
      ${Break}
    ${EndIf}
    Sleep 100
  ${Loop}
  Pop $2
  Pop $1
  Pop $0
FunctionEnd
!macroend
!insertmacro CLOSE_LUNEDRA ""
!insertmacro CLOSE_LUNEDRA "un."

; No Lunedra may hold a program file once this has passed; otherwise the section stops
; here, before it has changed anything.
!macro REQUIRE_CLOSED un
  Call ${un}CloseLunedra
  ${If} $CloseResult == "ok"
    Push "$INSTDIR\lunedra.exe"
    Call ${un}WaitWritable
  ${EndIf}
  ${If} $CloseResult == "ok"
    Push "$INSTDIR\dawnbell.exe"
    Call ${un}WaitWritable
  ${EndIf}
  ${If} $CloseResult == "cancelled"
    SetErrorLevel 1
    Abort
  ${ElseIf} $CloseResult == "stuck"
    MessageBox MB_OK|MB_ICONSTOP "$(NotClosed)" /SD IDOK
    SetErrorLevel 2
    Abort "$(NotClosed)"
  ${EndIf}
!macroend

Section "!$(NameProgram)" SecProgram
  SectionIn RO
  !insertmacro REQUIRE_CLOSED ""
  SetOutPath "$INSTDIR"
  File "${STAGE}\lunedra.exe"
  File "${STAGE}\dawnbell.exe"
  File "${STAGE}\*.dll"
  File "${STAGE}\mplus-1p-light.ttf"
  File "/oname=README.txt" "${README}"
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

  ; The Start menu's folder: Lunedra, and the two ways to the user's own files that the
  ; Linux menu entry has too. A shortcut's working folder is the output folder when it
  ; is made. (Up to 0.3.1 the entry stood alone at the top of the menu.)
  Delete "$SMPROGRAMS\Lunedra.lnk"
  CreateDirectory "${MENU}"
  SetOutPath "${WORKDIR}"
  CreateShortCut "${MENU}\Lunedra.lnk" "$INSTDIR\lunedra.exe" "" "$INSTDIR\lunedra.exe" 0
  CreateShortCut "${MENU}\$(NameOpenFolder).lnk" "$WINDIR\explorer.exe" '"${WORKDIR}"' "$WINDIR\explorer.exe" 0
  ; The file itself, so that it opens in the program that opens CSV files, Excel as a rule.
  CreateShortCut "${MENU}\$(NameEdit).lnk" "${WORKDIR}\${REMINDERS}"

  WriteUninstaller "$INSTDIR\uninstall.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Lunedra"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\lunedra.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "URLInfoAbout" "${HOMEPAGE}"
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntFmt $0 "0x%08X" $0
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" "$0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; The Lunedra that this installation closed, started again as the user had it: in the
; working folder, after the autostart entry is made.
Section "-Restart"
  ${If} $WasRunning = 1
    Call StartLunedra
  ${EndIf}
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

; Lunedra runs again already when it ran before: no second start from the last page.
Function FinishShow
  ${If} $WasRunning = 1
    SendMessage $mui.FinishPage.Run ${BM_SETCHECK} ${BST_UNCHECKED} 0
    ShowWindow $mui.FinishPage.Run ${SW_HIDE}
  ${EndIf}
FunctionEnd

; Removes the programs, the shortcuts and the uninstall entry. The working folder with
; the user's reminders and sounds stays. The entry and the uninstaller stay as well when a
; program file could not be removed, so that the uninstallation can be run again.
Section "Uninstall"
  !insertmacro REQUIRE_CLOSED "un."
  RMDir /r "$INSTDIR\image"
  RMDir /r "$INSTDIR\licenses"
  RMDir /r "$INSTDIR\locale"
  RMDir /r "$INSTDIR\examples"
  Delete "$INSTDIR\lunedra.exe"
  Delete "$INSTDIR\dawnbell.exe"
  Delete "$INSTDIR\*.dll"
  Delete "$INSTDIR\mplus-1p-light.ttf"
  Delete "$INSTDIR\README.txt"
  StrCpy $1 ""
  FindFirst $2 $0 "$INSTDIR\*.*"
  ${DoWhile} $0 != ""
    ${If} $0 != "."
    ${AndIf} $0 != ".."
    ${AndIf} $0 != "uninstall.exe"
      StrCpy $1 "$INSTDIR\$0"
      ${Break}
    ${EndIf}
    FindNext $2 $0
  ${Loop}
  FindClose $2
  ${If} $1 != ""
    StrCpy $0 $1
    MessageBox MB_OK|MB_ICONSTOP "$(NotRemoved)" /SD IDOK
    SetErrorLevel 2
    Abort "$(NotRemoved)"
  ${EndIf}
  Delete "${MENU}\Lunedra.lnk"
  Delete "${MENU}\$(NameOpenFolder).lnk"
  Delete "${MENU}\$(NameEdit).lnk"
  RMDir "${MENU}"
  Delete "$SMPROGRAMS\Lunedra.lnk"
  Delete "$SMSTARTUP\Lunedra.lnk"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
