; A silent installer that reads the item "TestID" through installstats.dll
; and writes what it got to a report file, as UTF-16 with a byte-order mark:
; "TestID=<value>", or "none" when the machine has no such item.
;
;   makensis -DINSTALLSTATS_DLL=path\to\x86\installstats.dll example.nsi
;   installstats-example.exe [/REPORT=path\to\report.txt]
;
; Without /REPORT= the report is written beside the installer, as
; installstats-example.txt. The exit code is 0 either way.

Unicode true
RequestExecutionLevel user
SilentInstall silent
Name "installstats example"

!ifndef OUTFILE
  !define OUTFILE "installstats-example.exe"
!endif
OutFile "${OUTFILE}"

; NSIS builds 32-bit installers by default, which take the x86 DLL.
!ifndef INSTALLSTATS_DLL
  !define INSTALLSTATS_DLL "..\..\x86\installstats.dll"
!endif

!include "FileFunc.nsh"
!include "installstats.nsh"

Section
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/REPORT=" $R1
  ${If} ${Errors}
    StrCpy $R1 "$EXEDIR\installstats-example.txt"
  ${EndIf}

  InitPluginsDir
  File "/oname=$PLUGINSDIR\installstats.dll" "${INSTALLSTATS_DLL}"
  ${InstallStatsGetItem} "$PLUGINSDIR\installstats.dll" "TestID" $0
  ${If} ${Errors}
    StrCpy $1 "none"
  ${Else}
    StrCpy $1 "TestID=$0"
  ${EndIf}
  Delete "$PLUGINSDIR\installstats.dll"

  FileOpen $2 $R1 w
  FileWriteUTF16LE /BOM $2 "$1$\r$\n"
  FileClose $2
SectionEnd
