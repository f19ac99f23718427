#!/usr/bin/env bash
# explain_table.sh WORK_DIR STATSDUMP LIBRARY native|wine [wineserver]
# Puts a 64-bit prefix through a table of installation states, one row per
# branch of the explanation. In each, `statsdump --explain` must print the
# row's lines, `statsdump --explain --json` must have the one shape of format 1
# (explain_json.py) and the row's members, and the result line(s) must be
# what `statsdump LIBRARY` (CreateStats(1) of the same build) lists, with the
# same exit status.
# native: the native statsdump and library on the stand-in, in a prefix
# whose system.reg and INI files the rows write directly; wine: the Windows
# statsdump.exe and DLL under Wine, in a prefix made by Wine, with one
# wineserver for the whole table and the rows' registry changes imported
# through it. wineserver: natively, only the rows that run a wineserver.
set -uo pipefail
work=$1 statsdump=$2 library=$3 platform=$4 part=${5:-table}
here=$(cd "$(dirname "$0")" && pwd)
wine_prefix=$here/../../../tests/dll_under_wine/wine-prefix

export WINEDEBUG=-all LC_ALL=C.UTF-8 WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPREFIX=$work/win64
drive_c=$WINEPREFIX/drive_c
folder_unix=$drive_c/ProgramData/Quelt
ini=$folder_unix/quelt5.ini
product='Software\QUELT Software\Quelt'
product32='Software\Wow6432Node\QUELT Software\Quelt'
# Debian's wine runs reg as a 32-bit program; this is the 64-bit loader.
wine64=/usr/lib/wine/wine64
[ -x "$wine64" ] || wine64=wine64

# Natively only the wineserver rows run Wine, and only they need its helper.
if [ "$platform" = native ] && [ "$part" = table ]; then
  cleanup() { rm -rf "$WINEPREFIX"; }
else
  cleanup() { sh "$wine_prefix" stop "$WINEPREFIX"; }
fi
trap cleanup EXIT
if [ "$platform" = wine ]; then
  sh "$wine_prefix" create "$WINEPREFIX" win64 >/dev/null 2>&1 || {
    echo "cannot make the prefix"
    exit 1
  }
  wineserver -p
  library_arg=$(winepath -w "$library")
  # From C:\, as a relative folder is resolved against the current folder.
  run() { (cd "$drive_c" && wine "$statsdump" "$@"); }
else
  cleanup
  mkdir -p "$drive_c/ProgramData" "$WINEPREFIX/dosdevices"
  ln -s ../drive_c "$WINEPREFIX/dosdevices/c:"
  library_arg=$library
  run() { "$statsdump" "$@"; }
fi

# UTF-16LE bytes of TEXT as the registry files write them: "43,00,3a,00".
hex_of() { printf '%s' "$1" | iconv -f UTF-8 -t UTF-16LE | od -An -v -tx1 | tr -s ' \n' ',' | sed 's/^,//;s/,$//'; }

# set_registry VIEW32 VIEW64: the product's key in each view, as the lines of
# its values in the registry files' syntax, or "-" for no key.
set_registry() {
  if [ "$platform" = wine ]; then
    # In UTF-16, as regedit writes it (reg takes hex(1) data as it is only
    # then), imported by the 64-bit reg, which sees both views as they are.
    local file=$work/state.reg
    {
      printf 'Windows Registry Editor Version 5.00\r\n\r\n'
      printf '[-HKEY_LOCAL_MACHINE\\%s]\r\n\r\n' "$product32" "$product"
      [ "$1" = - ] || printf '[HKEY_LOCAL_MACHINE\\%s]\r\n%s\r\n\r\n' "$product32" "$1"
      [ "$2" = - ] || printf '[HKEY_LOCAL_MACHINE\\%s]\r\n%s\r\n\r\n' "$product" "$2"
    } | iconv -f UTF-8 -t UTF-16 >"$file"
    "$wine64" reg import "$(winepath -w "$file")" >/dev/null 2>&1
  else
    {
      printf 'WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win64\n\n'
      # As in a prefix Wine made, the 32-bit view's folder holds other keys.
      printf '[Software\\\\Wow6432Node\\\\Microsoft] 1797959245\n\n'
      [ "$1" = - ] || printf '[Software\\\\Wow6432Node\\\\QUELT Software\\\\Quelt] 1797959245\n%s\n\n' "$1"
      [ "$2" = - ] || printf '[Software\\\\QUELT Software\\\\Quelt] 1797959245\n%s\n\n' "$2"
    } >"$WINEPREFIX/system.reg"
  fi
}
# set_folder TEXT: DataFolder as REG_SZ in the 32-bit view, with its terminator.
set_folder() {
  local bytes
  bytes=$(hex_of "$1")
  set_registry "\"DataFolder\"=hex(1):${bytes:+$bytes,}00,00" -
}
write_ini() {
  mkdir -p "$folder_unix"
  printf '%s\r\n' "$@" >"$ini"
}
x600=$(printf 'x%.0s' $(seq 600))

# has_line TEXT LINE: TEXT holds LINE, or a line starting so for "start...".
has_line() {
  local text=$1 want=$2 line
  while IFS= read -r line; do
    if [[ $want == *... ]]; then
      [[ $line == "${want%...}"* ]] && return 0
    elif [ "$line" = "$want" ]; then
      return 0
    fi
  done <<<"$text"
  return 1
}

# check ROW LINE... [-- MEMBER=JSON...]: the explanation holds each LINE, and
# its JSON each MEMBER (a dotted path) with the given JSON value.
failures=0 rows=0
check() {
  local row=$1
  shift
  local lines=() members=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do
    lines+=("$1")
    shift
  done
  [ $# -gt 0 ] && shift
  members=("$@")
  local explained json listed explained_status json_status listed_status problems=()
  explained=$(run --explain 2>&1)
  explained_status=$?
  json=$(run --explain --json 2>&1)
  json_status=$?
  listed=$(run "$library_arg" 2>/dev/null)
  listed_status=$?
  for line in "${lines[@]}"; do
    has_line "$explained" "$line" || problems+=("missing line: $line")
  done
  local shape
  shape=$(python3 "$here/explain_json.py" "$platform" "${members[@]}" <<<"$json" 2>&1) ||
    problems+=("JSON: $shape")
  # The explanation's result lines against what the library gives.
  local expected
  expected=$(sed -n 's/^result    //p' <<<"$explained" | grep -v '^no item: ' | grep -v '^CreateStats(1) returns null')
  [ "$expected" = "$listed" ] || problems+=("result lines '$expected', library lists '$listed'")
  [ "$explained_status" = "$listed_status" ] ||
    problems+=("exit status $explained_status, library's $listed_status")
  [ "$json_status" = "$explained_status" ] ||
    problems+=("exit status $json_status with --json, $explained_status without")
  rows=$((rows + 1))
  if [ ${#problems[@]} -eq 0 ]; then
    echo "ok   $row"
  else
    failures=$((failures + 1))
    echo "FAIL $row"
    printf '  %s\n' "${problems[@]}"
    sed 's/^/  | /' <<<"$explained"
  fi
}

key='registry  HKEY_LOCAL_MACHINE\Software\QUELT Software\Quelt (32-bit view)'
healthy_ini=('[Common]' 'CompatibleInstall=5.2.0.1184')

# Natively, a key that does not open names the prefix and file read.
source_line=()
if [ "$platform" = native ]; then
  source_line=("registry  read $WINEPREFIX/system.reg, the 64-bit prefix $WINEPREFIX (from \$WINEPREFIX)")
fi

# Natively, the rows that run a wineserver for the prefix (a test of their
# own, as it needs Wine): what a running server holds may not be in
# system.reg yet, and the line that says so goes once the server has gone.
wineserver_rows() {
  set_folder 'C:\ProgramData\Quelt'
  write_ini "${healthy_ini[@]}"
  server_line='registry  wineserver is running for this prefix, and system.reg may not hold its latest changes until it saves them: wineserver -w waits until it has saved them and exited, wineserver -k stops it now'
  check "no wineserver running" \
    -- source.wineserver_running=false
  has_line "$(run --explain)" "$server_line" && {
    failures=$((failures + 1))
    echo "FAIL the wineserver line without a server"
  }
  wineserver -p
  check "wineserver running" \
    "$server_line" \
    'result    TestID=5.2.0.1184' \
    -- source.wineserver_running=true
  wineserver -k
  wineserver -w
  has_line "$(run --explain)" "$server_line" && {
    failures=$((failures + 1))
    echo "FAIL the wineserver line once the server has gone"
  }
}

if [ "$part" = wineserver ]; then
  wineserver_rows
  echo "$((rows - failures)) passed, $failures failed"
  [ "$failures" -eq 0 ]
  exit
fi

set_registry - -
check "no product" \
  "$key: not opened: absent (error 2)" \
  "${source_line[@]}" \
  'registry  the key is not in the 64-bit view either' \
  'result    no item: CreateStats(1) gives an empty set' \
  -- registry.status=2 registry.status_name='"absent"' registry.opened=false \
  registry.has_64_bit_view=true registry.in_64_bit_view=false value=null folder=null \
  ini_file=null setting=null result.set=true result.items='[]' result.why=null

set_registry - '"DataFolder"="C:\\ProgramData\\Quelt"'
check "value only in the 64-bit view" \
  "$key: not opened: absent (error 2)" \
  'registry  the key exists in the 64-bit view only, which a 32-bit process does not see' \
  -- registry.in_64_bit_view=true registry.closed=false

set_folder 'C:\ProgramData\Quelt'
write_ini "${healthy_ini[@]}"
check "healthy" \
  "$key: opened" \
  'value     DataFolder: REG_SZ, 42 bytes, 20 units, terminated' \
  'folder    C:\ProgramData\Quelt' \
  'ini file  C:\ProgramData\Quelt\quelt5.ini: found...' \
  'setting   [Common] CompatibleInstall: 5.2.0.1184 (10 units)' \
  'registry  key closed' \
  'result    TestID=5.2.0.1184' \
  -- registry.opened=true registry.in_64_bit_view=null registry.closed=true \
  value.type='"REG_SZ"' value.bytes=42 value.room=1040 value.units=20 value.terminated=true \
  value.units_after_nul=0 value.odd_size=false folder.form='"full"' folder.resolved_against=null \
  ini_file.found=true ini_file.kind='"file"' ini_file.missing=null setting.value='"5.2.0.1184"' \
  setting.units=10 setting.cut=null setting.empty_because=null setting.read_error=null \
  source.system_reg_error=null result.items='[{"name": "TestID", "value": "5.2.0.1184"}]'

# The data as stored, every unit counted: units after the terminator, and
# (natively: Wine's reg stores a terminator after it) an odd last byte.
set_registry "\"DataFolder\"=hex(1):$(hex_of 'C:\ProgramData\Quelt'),00,00,00,00" -
check "one unit after the NUL" \
  'value     DataFolder: REG_SZ, 44 bytes, 20 units, terminated, 1 unit after the NUL ignored' \
  'result    TestID=5.2.0.1184' \
  -- value.units_after_nul=1
set_registry "\"DataFolder\"=hex(1):$(hex_of 'C:\ProgramData\Quelt'),00,00,78,00,79,00,00,00" -
check "units after the NUL" \
  'value     DataFolder: REG_SZ, 48 bytes, 20 units, terminated, 3 units after the NUL ignored'
if [ "$platform" = native ]; then
  set_registry "\"DataFolder\"=hex(1):$(hex_of 'C:\ProgramData\Quelt'),41" -
  check "odd size, no terminator" \
    'value     DataFolder: REG_SZ, 41 bytes, 20 units, not terminated, odd size: the last byte ignored' \
    'result    TestID=5.2.0.1184' \
    -- value.terminated=false value.odd_size=true value.units_after_nul=0
fi

# Path forms.
set_folder 'ProgramData\Quelt'
if [ "$platform" = wine ]; then
  relative_line="folder    ProgramData\\Quelt: relative, resolved against the process's current folder, C:\\"
  relative_members=(folder.from_process_folder=true ini_file.host_path=null)
else
  relative_line='folder    ProgramData\Quelt: relative, resolved against C:\, as the native library resolves every relative path (a Windows process resolves it against its current folder)'
  relative_members=(folder.from_process_folder=false "ini_file.host_path=\"$WINEPREFIX/dosdevices/c:/ProgramData/Quelt/quelt5.ini\"")
fi
check "relative folder" \
  "$relative_line" \
  'ini file  ProgramData\Quelt\quelt5.ini: found...' \
  'result    TestID=5.2.0.1184' \
  -- folder.form='"relative"' 'folder.resolved_against="C:\\"' \
  'ini_file.full_path="C:\\ProgramData\\Quelt\\quelt5.ini"' "${relative_members[@]}"

set_folder 'Elsewhere\Quelt'
check "relative folder, missing" \
  'ini file  Elsewhere\Quelt\quelt5.ini: not found: the folder C:\Elsewhere does not exist (C:\ exists, without Elsewhere)' \
  'result    TestID=' \
  -- ini_file.missing='"folder missing"' 'ini_file.missing_part="C:\\Elsewhere"' \
  'ini_file.existing_folder="C:\\"'

set_folder 'C:Quelt'
check "relative to a drive's current folder" \
  'folder    C:Quelt: relative, resolved against...' \
  'ini file  C:Quelt\quelt5.ini: not found: the folder C:\Quelt does not exist (C:\ exists, without Quelt)' \
  'result    TestID=' \
  -- folder.form='"relative"' 'folder.resolved_against="C:\\"' \
  'ini_file.full_path="C:\\Quelt\\quelt5.ini"'

set_folder ''
check "empty folder" \
  'folder    (empty): relative, resolved against...' \
  'ini file  \quelt5.ini: not found: the folder C:\ exists, without quelt5.ini' \
  'result    TestID=' \
  -- folder.path='""' folder.form='"relative"' ini_file.missing='"file missing"'

set_folder 'Q:\Quelt'
check "drive that does not exist" \
  'ini file  Q:\Quelt\quelt5.ini: not found: there is no drive Q:' \
  'result    TestID=' \
  -- folder.form='"full"' ini_file.missing='"no drive"' ini_file.missing_part='"Q:"' \
  ini_file.existing_folder=null setting.empty_because='"no file"'

set_folder '\\server\share\Quelt'
if [ "$platform" = wine ]; then
  network_line='ini file  \\server\share\Quelt\quelt5.ini: not found: tried the network share \\server\share, which cannot be reached'
  network_missing='"share unreachable"'
else
  network_line='ini file  \\server\share\Quelt\quelt5.ini: not found: \\server\share is a network share, and the native library reads no network paths'
  network_missing='"network not read"'
fi
check "network path" \
  'folder    \\server\share\Quelt: a network path' \
  "$network_line" \
  'result    TestID=' \
  -- folder.form='"network"' ini_file.missing="$network_missing" \
  'ini_file.missing_part="\\\\server\\share"'

set_folder 'C:\ProgramData\CON\Quelt'
check "device name" \
  'ini file  C:\ProgramData\CON\Quelt\quelt5.ini: not found: CON is a device name, which no folder has' \
  -- ini_file.missing='"device name"' ini_file.missing_part='"CON"'

# The library's device names, CONIN$ and CONOUT$ among them, each cut at
# its first '.' or ':'.
set_folder 'C:\ProgramData\conin$\Quelt'
check "console device name" \
  'ini file  C:\ProgramData\conin$\Quelt\quelt5.ini: not found: conin$ is a device name, which no folder has' \
  -- ini_file.missing='"device name"' ini_file.missing_part='"conin$"'
set_folder 'C:\ProgramData\Com1 :log\Quelt'
check "device name cut at a colon" \
  'ini file  C:\ProgramData\Com1 :log\Quelt\quelt5.ini: not found: Com1 :log is a device name, which no folder has' \
  -- ini_file.missing='"device name"' ini_file.missing_part='"Com1 :log"'

set_folder '\\.\NUL'
check "device namespace" \
  'folder    \\.\NUL: a path in the device namespace' \
  'ini file  \\.\NUL\quelt5.ini: not found: \\.\NUL names a device, not a folder' \
  -- folder.form='"device"' ini_file.missing='"device name"'

long_folder="C:\\$(printf 'y%.0s' $(seq 250))"
set_folder "$long_folder"
check "path too long" \
  "ini file  $long_folder\\quelt5.ini: not found: the path is 264 units long, and no path of 260 units or more names a file" \
  'result    TestID=' \
  -- ini_file.missing='"too long"' ini_file.full_path_units=264 ini_file.missing_part=null

# The limit holds for the full form of a \\?\ path too.
set_folder "\\\\?\\$long_folder"
check "verbatim path too long" \
  "ini file  \\\\?\\$long_folder\\quelt5.ini: not found: the path is 268 units long, and no path of 260 units or more names a file" \
  -- ini_file.missing='"too long"' ini_file.full_path_units=268

set_folder 'C:\ProgramData\Missing\Data'
check "INI folder missing" \
  'ini file  C:\ProgramData\Missing\Data\quelt5.ini: not found: the folder C:\ProgramData\Missing does not exist (C:\ProgramData exists, without Missing)' \
  -- ini_file.missing='"folder missing"' 'ini_file.existing_folder="C:\\ProgramData"'

printf 'not a folder' >"$drive_c/ProgramData/Plain"
set_folder 'C:\ProgramData\Plain\Quelt'
check "a file where a folder should be" \
  'ini file  C:\ProgramData\Plain\Quelt\quelt5.ini: not found: C:\ProgramData\Plain is not a folder' \
  -- ini_file.missing='"not a folder"'

mkdir -p "$drive_c/ProgramData/Folder/quelt5.ini"
set_folder 'C:\ProgramData\Folder'
check "INI file is a folder" \
  'ini file  C:\ProgramData\Folder\quelt5.ini: not found: it is a folder' \
  -- ini_file.kind='"folder"' ini_file.found=false ini_file.missing=null

set_folder 'C:\ProgramData\Quelt'
rm "$ini"
check "INI file missing" \
  'ini file  C:\ProgramData\Quelt\quelt5.ini: not found: the folder C:\ProgramData\Quelt exists, without quelt5.ini' \
  'setting   [Common] CompatibleInstall: empty, the default: no file' \
  'result    TestID=' \
  -- ini_file.missing='"file missing"' ini_file.missing_part='"quelt5.ini"' \
  setting.value='""' setting.empty_because='"no file"'

# The INI file's contents.
write_ini '[Commn]' 'CompatibleInstall=5.2.0.1184'
check "section misspelt" \
  'setting   [Common] CompatibleInstall: empty, the default: the file has no section [Common]' \
  'result    TestID=' \
  -- setting.empty_because='"no section"'

write_ini '[Common]' 'CompatibleInstal=5.2.0.1184'
check "key missing" \
  'setting   [Common] CompatibleInstall: empty, the default: the section [Common] has no key CompatibleInstall' \
  -- setting.empty_because='"no key"'

write_ini '[Common]' 'CompatibleInstall='
check "empty value" \
  "setting   [Common] CompatibleInstall: empty, the key's value is empty" \
  'result    TestID=' \
  -- setting.empty_because='"empty value"' setting.units=0

write_ini '[Common]' 'CompatibleInstall=5'
check "one unit" \
  'setting   [Common] CompatibleInstall: 5 (1 unit)' \
  'result    TestID=5'

# 4 GiB and 64 bytes: the read takes the first 64 bytes alone (the size's
# low 32 bits), and so does the explanation, though [Common] follows them.
write_ini '[Other]'
printf '%55s' '' >>"$ini"
printf '\r\n[Common]\r\nCompatibleInstall=5.2.0.1184\r\n' |
  dd of="$ini" bs=1 seek=4096 conv=notrunc status=none
truncate -s $((4 * 1024 * 1024 * 1024 + 64)) "$ini"
check "section past the bytes a 4 GiB file is read for" \
  'setting   [Common] CompatibleInstall: empty, the default: the file has no section [Common]' \
  'result    TestID='

write_ini '[Common]' "CompatibleInstall=$x600"
check "600-unit value" \
  "setting   [Common] CompatibleInstall: ${x600:0:519} (519 units, cut from 600)" \
  "result    TestID=${x600:0:519}" \
  -- setting.units=519 setting.cut=true setting.full_units=600 setting.full_units_at_least=false

write_ini '[Common]' "CompatibleInstall=${x600:0:519}"
check "519-unit value, not cut" \
  "setting   [Common] CompatibleInstall: ${x600:0:519} (519 units)" \
  -- setting.cut=false setting.full_units=null setting.full_units_at_least=null

x40000=$(head -c 40000 /dev/zero | tr '\0' x)
write_ini '[Common]' "CompatibleInstall=$x40000"
check "value longer than the second read" \
  "setting   [Common] CompatibleInstall: ${x600:0:519} (519 units, cut from at least 32767)" \
  -- setting.cut=true setting.full_units=32767 setting.full_units_at_least=true

# The value itself.
set_registry '"DataFolder"=hex(2):43,00,3a,00,5c,00,51,00,00,00' -
check "REG_EXPAND_SZ" \
  'value     DataFolder: REG_EXPAND_SZ, 10 bytes: not REG_SZ, so the collector reads no further' \
  'registry  key closed' \
  'result    no item: CreateStats(1) gives an empty set' \
  -- value.type='"REG_EXPAND_SZ"' value.units=null value.terminated=null folder=null ini_file=null \
  setting=null registry.closed=true

set_folder "C:\\$x600"
check "value too large" \
  'value     DataFolder: too large: 1208 bytes, more than the 1040 the collector reads (error 234)' \
  'result    no item: CreateStats(1) gives an empty set' \
  -- value.status=234 value.status_name='"too large"' value.type=null value.bytes=1208 \
  value.units=null

set_registry '"Other"="x"' -
check "value absent" \
  'value     DataFolder: absent (error 2)' \
  'result    no item: CreateStats(1) gives an empty set' \
  -- value.status=2 value.bytes=null folder=null

if [ "$platform" = native ]; then
  mkdir -p "$drive_c/ProgramData/Fifo"
  mkfifo "$drive_c/ProgramData/Fifo/quelt5.ini"
  set_folder 'C:\ProgramData\Fifo'
  check "INI file not a regular file" \
    'ini file  C:\ProgramData\Fifo\quelt5.ini: not found: not a regular file' \
    -- ini_file.kind='"other"'

  set_registry - -
  sed -i 's/#arch=win64/#arch=win32/' "$WINEPREFIX/system.reg"
  check "32-bit prefix" \
    'registry  the machine has a 32-bit registry only' \
    -- registry.has_64_bit_view=false registry.in_64_bit_view=null source.win64=false

  # Wine would make the prefix; the stand-in only reads it.
  WINEPREFIX=$work/missing-prefix check "missing prefix" \
    "$key: not opened: absent (error 2)" \
    "registry  the prefix $work/missing-prefix (from \$WINEPREFIX) does not exist" \
    -- source.prefix_exists=false source.system_reg_readable=false source.win64=null \
    source.wineserver_folder=null source.wineserver_running=false registry.has_64_bit_view=null \
    registry.in_64_bit_view=null
  mkdir -p "$work/home/.wine"
  WINEPREFIX='' HOME=$work/home check "prefix without system.reg, from HOME" \
    "registry  the prefix $work/home/.wine (from \$HOME) has no readable system.reg" \
    -- source.prefix_named_by='"HOME"' "source.prefix=\"$work/home/.wine\"" \
    source.prefix_exists=true source.system_reg_readable=false source.system_reg_error=null
  # A system.reg that is there but cannot be read: /proc/self/mem is a
  # regular file whose first bytes no process can read.
  mkdir -p "$work/unreadable"
  ln -sfn /proc/self/mem "$work/unreadable/system.reg"
  WINEPREFIX=$work/unreadable check "system.reg that cannot be read" \
    "registry  cannot read $work/unreadable/system.reg: Input/output error" \
    -- 'source.system_reg_error="Input/output error"' source.system_reg_readable=false
  WINEPREFIX='' HOME='' check "no prefix named" \
    'registry  no Wine prefix: neither WINEPREFIX nor HOME is set' \
    -- source.prefix_named_by=null source.prefix=null source.system_reg=null
fi

echo "$((rows - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
