; installstats.nsh: reads an item through installstats.dll's own three
; functions (CreateStats, GetNextStatsItem, FreeStats) with System::Call, for
; installers that ship the DLL rather than the nsInstallStats plug-in (which
; is simpler: nsInstallStats::GetItem "TestID", then Pop $0). The archive's
; nsis/README.md shows both in full.
;
; In a section or function of an installer of any target (x86-ansi,
; x86-unicode, amd64-unicode), with this file included at the top:
;
;   InitPluginsDir
;   File "/oname=$PLUGINSDIR\installstats.dll" "DIR\${INSTALLSTATS_DLL_ARCH}\installstats.dll"
;   ${InstallStatsGetItem} "$PLUGINSDIR\installstats.dll" "TestID" $0
;
; InitPluginsDir makes the temporary folder $PLUGINSDIR, and File packs the
; DLL into the installer and extracts it there when the section runs; DIR is
; where the archive was unpacked. INSTALLSTATS_DLL_ARCH is x86 or x64 for the
; target, the archive's folder of the DLL the installer can load: the x86 DLL
; for x86-ansi and x86-unicode, the x64 DLL for amd64-unicode. A DLL that
; does not match does not load. Both DLLs read the 32-bit registry view.
;
; The macro clears the error flag and sets it when there is no such item ($0
; empty: the product is not installed here) or when the DLL could not be used
; ($0 says why: it did not load, lacks an export, or CreateStats returned
; null). An item with an empty value (a missing or locked quelt5.ini, a
; missing setting) leaves the flag clear. A value has at most 519 characters.
; In an x86-ansi installer it is converted to the ANSI code page, a character
; the code page lacks as "?" and never as a look-alike, and cut only between
; whole characters. Registers, the stack and $OUTDIR are left as they were.

!ifndef INSTALLSTATS_NSH_INCLUDED
!define INSTALLSTATS_NSH_INCLUDED

!include "LogicLib.nsh"
!include "Util.nsh"

!if ${NSIS_PTR_SIZE} > 4
  !define INSTALLSTATS_DLL_ARCH x64
!else
  !define INSTALLSTATS_DLL_ARCH x86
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

; $5 = the UTF-16 text at $R2 in the ANSI code page, for an x86-ansi
; installer, where System's own conversion would give look-alikes (a
; full-width backslash as "\"). WC_NO_BEST_FIT_CHARS makes a character that
; the code page lacks its default character, "?"; code pages that refuse the
; flag, UTF-8 among them, have no look-alikes to give. A count of units is
; converted, one unit fewer (and never half a surrogate pair) until the
; bytes fit NSIS's string, so that no character is cut in two.
!macro InstallStatsAnsiValue_
  System::Call "kernel32::lstrlenW(p R2) i .R4" ; units converted
  StrCpy $R5 0x400 ; WC_NO_BEST_FIT_CHARS
  ${Do}
    System::Call "kernel32::WideCharToMultiByte(i 0, i R5, p R2, i R4, p 0, i 0, p 0, p 0) i .R6"
    ${If} $R6 = 0
    ${AndIf} $R4 > 0
    ${AndIf} $R5 <> 0
      StrCpy $R5 0
      ${Continue}
    ${EndIf}
    ${If} $R6 < ${NSIS_MAX_STRLEN}
      ${ExitDo}
    ${EndIf}
    IntOp $R4 $R4 - 1
    ${If} $R4 > 0
      IntOp $R7 $R4 - 1
      IntOp $R7 $R7 * 2
      IntPtrOp $R7 $R2 + $R7
      System::Call "*$R7(&i2 .R8)"
      IntOp $R8 $R8 & 0xFFFF
      ${If} $R8 >= 0xD800
      ${AndIf} $R8 <= 0xDBFF
        IntOp $R4 $R4 - 1 ; a high surrogate goes with its pair
      ${EndIf}
    ${EndIf}
  ${Loop}
  IntOp $R7 $R6 + 1
  System::Alloc $R7 ; zeroed: the NUL after the bytes
  Pop $R7
  System::Call "kernel32::WideCharToMultiByte(i 0, i R5, p R2, i R4, p R7, i R6, p 0, p 0)"
  System::Call "kernel32::lstrcpynA(m .r5, p R7, i ${NSIS_MAX_STRLEN})"
  System::Free $R7
!macroend

; On the stack: the item's name on top of the DLL's path. Leaves the value
; under a found flag, 1 or 0; when not found, the value is empty for "no such
; item" and says what failed otherwise.
!macro InstallStatsGetItem_
  System::Store "s"
  Pop $1 ; the item's name
  Pop $0 ; the DLL's path
  StrCpy $5 "error: $0 did not load" ; the value, or why there is none
  StrCpy $6 0 ; found
  ; Loaded by its full path, and freed again at the end, so that the
  ; installer can delete it.
  System::Call "kernel32::LoadLibraryW(w r0) p .r2"
  ${If} $2 P<> 0
    System::Call "kernel32::GetProcAddress(p r2, m 'CreateStats') p .r3"
    System::Call "kernel32::GetProcAddress(p r2, m 'GetNextStatsItem') p .r4"
    System::Call "kernel32::GetProcAddress(p r2, m 'FreeStats') p .r7"
    StrCpy $5 "error: $0 lacks an export of installstats"
    ${If} $3 P<> 0
    ${AndIf} $4 P<> 0
    ${AndIf} $7 P<> 0
      ; The exports are cdecl, not the stdcall that System assumes: ?c makes
      ; the caller restore the stack.
      System::Call "::$3(i 1) p .r8 ?c" ; CreateStats(1): what the machine holds
      StrCpy $5 "error: CreateStats returned null (out of memory)"
      ${If} $8 P<> 0
        StrCpy $5 "" ; no such item, unless the walk below finds it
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
            ; Compared as UTF-16, so that no name matches through a
            ; conversion to the ANSI code page.
            System::Call "kernel32::lstrcmpW(w r1, p R1) i .R3"
            ${If} $R3 = 0
              !if ${NSIS_CHAR_SIZE} > 1
                System::Call "kernel32::lstrcpynW(w .r5, p R2, i ${NSIS_MAX_STRLEN})"
              !else
                !insertmacro InstallStatsAnsiValue_
              !endif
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
