; The same silent installer as example.nsi, through installstats.dll's own
; three functions (installstats.nsh) instead of the plug-in: it writes
; "TestID=<value>", "none" when the machine has no such item, or
; "error: ..." when the DLL could not be used, to the report file.
;
;   makensis [-DTARGET=x86-ansi|x86-unicode|amd64-unicode]
;            [-DINSTALLSTATS_DLL=path\to\installstats.dll] example_dll.nsi
;   installstats-example-dll.exe [/REPORT=path\to\report.txt]
;
; TARGET is x86-unicode by default. The DLL is the archive's one for the
; target (x86\ for the x86 targets, x64\ for amd64-unicode) unless
; INSTALLSTATS_DLL names another.

!ifndef TARGET
  !define TARGET x86-unicode
!endif
Target ${TARGET}
; installstats.nsh: beside this file in a checkout, in nsis/Include in the
; archive (and in NSIS's own Include folder once copied there).
!addincludedir "${__FILEDIR__}"
!addincludedir "${__FILEDIR__}/../../Include"

RequestExecutionLevel user
SilentInstall silent
Name "installstats example (DLL)"

!ifndef OUTFILE
  !define OUTFILE "installstats-example-dll.exe"
!endif
OutFile "${OUTFILE}"

!include "FileFunc.nsh"
!include "installstats.nsh"

!ifndef INSTALLSTATS_DLL
  !define INSTALLSTATS_DLL "${__FILEDIR__}/../../../${INSTALLSTATS_DLL_ARCH}/installstats.dll"
!endif

Section
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/REPORT=" $R1
  ${If} ${Errors}
    StrCpy $R1 "$EXEDIR\installstats-example-dll.txt"
  ${EndIf}

  InitPluginsDir
  File "/oname=$PLUGINSDIR\installstats.dll" "${INSTALLSTATS_DLL}"
  ${InstallStatsGetItem} "$PLUGINSDIR\installstats.dll" "TestID" $0
  ${If} ${Errors}
    ${If} $0 == ""
      StrCpy $1 "none"
    ${Else}
      StrCpy $1 $0
    ${EndIf}
  ${Else}
    StrCpy $1 "TestID=$0"
  ${EndIf}
  Delete "$PLUGINSDIR\installstats.dll"

  FileOpen $2 $R1 w
  !if ${NSIS_CHAR_SIZE} > 1
    FileWriteUTF16LE /BOM $2 "$1$\r$\n"
  !else
    FileWrite $2 "$1$\r$\n"
  !endif
  FileClose $2
SectionEnd
