; installstats.nsh: reads an item of installstats.dll from an NSIS installer.
;
; In a section or function of a Unicode installer:
;
;   !include "installstats.nsh"
;   ...
;   InitPluginsDir
;   File "/oname=$PLUGINSDIR\installstats.dll" "x86\installstats.dll"
;   ${InstallStatsGetItem} "$PLUGINSDIR\installstats.dll" "TestID" $0
;   ${If} ${Errors}
;     ; no such item: the product is not installed here (or the DLL did not load)
;   ${Else}
;     ; $0 holds the item's value, which may be empty
;   ${EndIf}
;
; The DLL must match the installer: the x86 DLL for the usual 32-bit NSIS, the
; x64 DLL for an amd64 build of NSIS. Both read the 32-bit registry view.
; Registers, the stack and $OUTDIR are left as they were; the error flag says
; whether the item was found.

!ifndef INSTALLSTATS_NSH_INCLUDED
!define INSTALLSTATS_NSH_INCLUDED

!include "LogicLib.nsh"
!include "Util.nsh"

!ifndef NSIS_UNICODE
  !error "installstats.nsh needs a Unicode installer (Unicode true): the item's texts are UTF-16"
!endif

!macro InstallStatsGetItemCall DLL NAME RESULT
  Push `${DLL}`
  Push `${NAME}`
  ${CallArtificialFunction} InstallStatsGetItem_
  Pop ${RESULT}
  ClearErrors
  StrCmp ${RESULT} 1 +2
    SetErrors
  Pop ${RESULT}
!macroend
!define InstallStatsGetItem `!insertmacro InstallStatsGetItemCall`

; On the stack: the item's name on top of the DLL's path. Leaves the value
; (empty when not found) under a found flag, 1 or 0.
!macro InstallStatsGetItem_
  System::Store "s"
  Pop $1 ; the item's name
  Pop $0 ; the DLL's path
  StrCpy $5 "" ; the value
  StrCpy $6 0 ; found
  ; Loaded by its full path, and freed again at the end, so that the
  ; installer can delete it.
  System::Call "kernel32::LoadLibraryW(w r0) p .r2"
  ${If} $2 P<> 0
    System::Call "kernel32::GetProcAddress(p r2, m 'CreateStats') p .r3"
    System::Call "kernel32::GetProcAddress(p r2, m 'GetNextStatsItem') p .r4"
    System::Call "kernel32::GetProcAddress(p r2, m 'FreeStats') p .r7"
    ${If} $3 P<> 0
    ${AndIf} $4 P<> 0
    ${AndIf} $7 P<> 0
      ; The exports are cdecl, not the stdcall that System assumes: ?c makes
      ; the caller restore the stack.
      System::Call "::$3(i 1) p .r8 ?c" ; CreateStats(1): what the machine holds
      ${If} $8 P<> 0
        System::Call "*(p, p) p .r9" ; a StatsItem: name and value pointers
        ${Do}
          ; GetNextStatsItem's bool is 1 or 0 in the whole return register,
          ; so it is read as an int. Builds before 1.1.0 set only the low
          ; byte (AL): with one of those, add IntOp $R0 $R0 & 0xFF here.
          System::Call "::$4(p r8, p r9) i .R0 ?c"
          ${If} $R0 = 0
            ${ExitDo}
          ${EndIf}
          System::Call "*$9(p .R1, p .R2)"
          ; Both pointers are null when the library lacked memory for the
          ; item's texts: such an item is passed over.
          ${If} $R1 P<> 0
            System::Call "kernel32::lstrcpynW(w .R3, p R1, i ${NSIS_MAX_STRLEN})"
            ${If} $R3 S== $1
              System::Call "kernel32::lstrcpynW(w .r5, p R2, i ${NSIS_MAX_STRLEN})"
              StrCpy $6 1
              ${ExitDo}
            ${EndIf}
          ${EndIf}
        ${Loop}
        System::Free $9
        System::Call "::$7(p r8) ?c" ; FreeStats: the texts read are copies
      ${EndIf}
    ${EndIf}
    System::Call "kernel32::FreeLibrary(p r2)"
  ${EndIf}
  Push $5
  Push $6
  System::Store "l"
!macroend

!endif
