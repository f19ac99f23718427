; A silent installer that reads the item "TestID" through the NSIS plug-in
; nsInstallStats and writes what it got to a report file: "TestID=<value>",
; or "none" when the machine has no such item. The report is UTF-16 with a
; byte-order mark in a Unicode installer, ANSI in an x86-ansi one.
;
;   makensis [-DTARGET=x86-ansi|x86-unicode|amd64-unicode] example.nsi
;   installstats-example.exe [/REPORT=path\to\report.txt]
;
; TARGET is x86-unicode by default. makensis finds the plug-in in its own
; Plugins folder (nsis/README.md tells how it gets there) or, while this file
; is still in the archive, in the archive's nsis/Plugins;
; -DINSTALLSTATS_PLUGINS=DIR names another folder holding one subfolder per
; target. Without /REPORT= the report is written beside the installer, as
; installstats-example.txt. The exit code is 0 either way.

!ifndef TARGET
  !define TARGET x86-unicode
!endif
Target ${TARGET}
!ifndef INSTALLSTATS_PLUGINS
  !define INSTALLSTATS_PLUGINS "${__FILEDIR__}/../../Plugins"
!endif
!addplugindir "/${TARGET}" "${INSTALLSTATS_PLUGINS}/${TARGET}"

RequestExecutionLevel user
SilentInstall silent
Name "installstats example"

!ifndef OUTFILE
  !define OUTFILE "installstats-example.exe"
!endif
OutFile "${OUTFILE}"

!include "FileFunc.nsh"
!include "LogicLib.nsh"

Section
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/REPORT=" $R1
  ${If} ${Errors}
    StrCpy $R1 "$EXEDIR\installstats-example.txt"
  ${EndIf}

  ; The plug-in sets the error flag when there is no such item and leaves it
  ; alone otherwise, so it is cleared first.
  ClearErrors
  nsInstallStats::GetItem "TestID"
  Pop $0
  ${If} ${Errors}
    StrCpy $1 "none"
  ${Else}
    StrCpy $1 "TestID=$0"
  ${EndIf}

  FileOpen $2 $R1 w
  !if ${NSIS_CHAR_SIZE} > 1
    FileWriteUTF16LE /BOM $2 "$1$\r$\n"
  !else
    FileWrite $2 "$1$\r$\n"
  !endif
  FileClose $2
SectionEnd
