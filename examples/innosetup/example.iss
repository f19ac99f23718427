; A silent Inno Setup program that asks installstats.dll for the item TestID
; and writes what it got to the file given by /REPORT=FILE:
;
;   TestID=<value>   when the product is installed
;   none             when it is not (the set has no item TestID)
;
; A 32-bit setup program uses the x86 DLL, which reads the 32-bit registry
; view on every Windows, as installers write it. The pointers below are
; 32-bit Cardinals: a 64-bit setup (SetupArchitecture=x64) needs the x64 DLL
; and 64-bit fields.
; Build it with ISCC, giving the DLL's path if it is not the release
; archive's x86\installstats.dll beside this folder:
;
;   iscc example.iss
;   iscc /DINSTALLSTATS_DLL=C:\path\to\x86\installstats.dll example.iss
;
; and run it with:
;
;   Output\installstats-example.exe /VERYSILENT /SUPPRESSMSGBOXES /REPORT=C:\report.txt
;
; The [Code] section's declarations and GetStatsItem are meant to be copied
; into a script of your own.

#ifndef INSTALLSTATS_DLL
  #define INSTALLSTATS_DLL AddBackslash(SourcePath) + "..\x86\installstats.dll"
#endif

[Setup]
AppName=installstats Inno Setup example
AppVersion=1.3.0
OutputBaseFilename=installstats-example
CreateAppDir=no
Uninstallable=no
PrivilegesRequired=lowest
DisableWelcomePage=yes
DisableReadyPage=yes
DisableFinishedPage=yes

[Files]
; Extracted to a temporary folder when the first function is called.
Source: "{#INSTALLSTATS_DLL}"; DestName: "installstats.dll"; Flags: dontcopy

[Code]
type
  { installstats.h's StatsItem: two pointers to NUL-terminated UTF-16
    strings, both set or both null (null: lack of memory). }
  TStatsItem = record
    Name: Cardinal;
    Value: Cardinal;
  end;

{ The DLL's three functions, cdecl. delayload: the DLL is loaded when a
  function is first called, so a DLL that cannot be loaded raises an
  exception there instead of stopping Setup before it starts. }
function CreateStats(Mode: Integer): Cardinal;
  external 'CreateStats@files:installstats.dll cdecl delayload';
function GetNextStatsItem(Stats: Cardinal; var Item: TStatsItem): Boolean;
  external 'GetNextStatsItem@files:installstats.dll cdecl delayload';
function FreeStats(Stats: Cardinal): Boolean;
  external 'FreeStats@files:installstats.dll cdecl delayload';

{ Pascal Script cannot follow a pointer by itself: kernel32 measures and
  copies the string. }
function lstrlenW(Text: Cardinal): Integer;
  external 'lstrlenW@kernel32.dll stdcall';
function lstrcpynW(Buffer: String; Text: Cardinal; BufferUnits: Integer): Cardinal;
  external 'lstrcpynW@kernel32.dll stdcall';

function StringAt(Text: Cardinal): String;
var
  Units: Integer;
begin
  Units := lstrlenW(Text);
  SetLength(Result, Units);
  if Units > 0 then
    lstrcpynW(Result, Text, Units + 1);
end;

{ The value of the item named Name: True and the value when the set has
  such an item, else False and an empty Value. Raises an exception when the
  DLL cannot be loaded. }
function GetStatsItem(const Name: String; var Value: String): Boolean;
var
  Stats: Cardinal;
  Item: TStatsItem;
begin
  Result := False;
  Value := '';
  Stats := CreateStats(1);
  if Stats = 0 then
    Exit;  { lack of memory }
  try
    while not Result and GetNextStatsItem(Stats, Item) do
      if (Item.Name <> 0) and (StringAt(Item.Name) = Name) then begin
        Value := StringAt(Item.Value);
        Result := True;
      end;
  finally
    FreeStats(Stats);
  end;
end;

function InitializeSetup(): Boolean;
var
  Report, Value, Line: String;
begin
  Report := ExpandConstant('{param:REPORT}');
  try
    if GetStatsItem('TestID', Value) then
      Line := 'TestID=' + Value
    else
      Line := 'none';
  except
    Line := 'error: ' + GetExceptionMessage;
  end;
  if Report <> '' then
    SaveStringsToUTF8FileWithoutBOM(Report, [Line], False)
  else
    MsgBox(Line, mbInformation, MB_OK);
  Result := True;
end;
