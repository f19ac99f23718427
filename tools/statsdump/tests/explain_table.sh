#!/usr/bin/env bash
# explain_table.sh WORK_DIR STATSDUMP LIBRARY native|wine
# Puts a throwaway 64-bit Wine prefix, made with Wine's own tools, through a
# table of installation states. In each, `statsdump --explain` must print the
# row's key lines, and its result line(s) must be what `statsdump LIBRARY`
# (CreateStats(1) of the same build) lists, with the same exit status.
# native: the native statsdump and library on the stand-in; wine: the Windows
# statsdump.exe and DLL under Wine.
set -uo pipefail
work=$1 statsdump=$2 library=$3 platform=$4

export WINEDEBUG=-all LC_ALL=C.UTF-8 WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPREFIX=$work/win64
product='HKLM\Software\QUELT Software\Quelt'
folder_unix=$WINEPREFIX/drive_c/ProgramData/Quelt
ini=$folder_unix/quelt5.ini

cleanup() {
  wineserver -k 2>/dev/null
  rm -rf "$WINEPREFIX"
}
trap cleanup EXIT
wineserver -k 2>/dev/null
rm -rf "$WINEPREFIX"
mkdir -p "$work"
WINEARCH=win64 wineboot -i >/dev/null 2>&1
wineserver -w

if [ "$platform" = wine ]; then
  library_arg=$(winepath -w "$library")
  run() { wine "$statsdump" "$@"; }
else
  library_arg=$library
  run() { "$statsdump" "$@"; }
fi

# reg VIEW ARGS...: a registry change, flushed to system.reg for the stand-in
# by a server of this prefix that ends as soon as reg does.
reg() {
  local view=$1
  shift
  wineserver -k 2>/dev/null
  wineserver -p0
  wine reg "$@" "/reg:$view" >/dev/null 2>&1
  wineserver -w
}
set_folder() { reg 32 add "$product" /v DataFolder /t "${2:-REG_SZ}" /d "$1" /f; }
write_ini() {
  mkdir -p "$folder_unix"
  printf '%s\r\n' "$@" >"$ini"
}
x600=$(printf 'x%.0s' $(seq 600))

# Rows: state, then the lines the explanation must hold (each a whole line,
# or, ending in "...", its start).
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

failures=0 rows=0
check() {
  local state=$1
  shift
  local explained listed explained_status listed_status problems=()
  explained=$(run --explain 2>&1)
  explained_status=$?
  listed=$(run "$library_arg" 2>/dev/null)
  listed_status=$?
  for line in "$@"; do
    has_line "$explained" "$line" || problems+=("missing line: $line")
  done
  # The explanation's result lines against what the library gives.
  local expected
  expected=$(sed -n 's/^result    //p' <<<"$explained" | grep -v '^no item: ' | grep -v '^CreateStats(1) returns null')
  [ "$expected" = "$listed" ] || problems+=("result lines '$expected', library lists '$listed'")
  [ "$explained_status" = "$listed_status" ] ||
    problems+=("exit status $explained_status, library's $listed_status")
  rows=$((rows + 1))
  if [ ${#problems[@]} -eq 0 ]; then
    echo "ok   $state"
  else
    failures=$((failures + 1))
    echo "FAIL $state"
    printf '  %s\n' "${problems[@]}"
    sed 's/^/  | /' <<<"$explained"
  fi
}

key='registry  HKEY_LOCAL_MACHINE\Software\QUELT Software\Quelt (32-bit view)'

# Each row changes the state the row before left, so that the registry is
# written as seldom as it can be.
# Natively, a key that does not open names the prefix and file read.
source_line=()
if [ "$platform" = native ]; then
  source_line=("registry  read $WINEPREFIX/system.reg, the 64-bit prefix $WINEPREFIX (from \$WINEPREFIX)")
fi
check "no product" \
  "$key: not opened: absent (error 2)" \
  "${source_line[@]}" \
  'registry  the key is not in the 64-bit view either' \
  'result    no item: CreateStats(1) gives an empty set'

reg 64 add "$product" /v DataFolder /t REG_SZ /d 'C:\ProgramData\Quelt' /f
check "value only in the 64-bit view" \
  "$key: not opened: absent (error 2)" \
  'registry  the key exists in the 64-bit view only, which a 32-bit process does not see' \
  'result    no item: CreateStats(1) gives an empty set'

reg 64 delete "$product" /f
set_folder 'C:\ProgramData\Quelt'
write_ini '[Common]' 'CompatibleInstall=5.2.0.1184'
check "healthy" \
  "$key: opened" \
  'value     DataFolder: REG_SZ, 42 bytes, 20 units, terminated' \
  'folder    C:\ProgramData\Quelt' \
  'ini file  C:\ProgramData\Quelt\quelt5.ini: found...' \
  'setting   [Common] CompatibleInstall: 5.2.0.1184 (10 units)' \
  'registry  key closed' \
  'result    TestID=5.2.0.1184'
if [ "$platform" = wine ]; then
  json_field='"kind": "file"'
else
  json_field='"system_reg_readable": true'
fi
json=$(run --explain --json)
for field in '"opened": true' '"type": "REG_SZ"' '"value": "5.2.0.1184"' "$json_field"; do
  grep -qF -- "$field" <<<"$json" || {
    failures=$((failures + 1))
    echo "FAIL healthy, JSON lacks $field"
  }
done

write_ini '[Commn]' 'CompatibleInstall=5.2.0.1184'
check "section misspelt" \
  'setting   [Common] CompatibleInstall: empty, the default: the file has no section [Common]' \
  'result    TestID='

write_ini '[Common]' 'CompatibleInstal=5.2.0.1184'
check "key missing" \
  'setting   [Common] CompatibleInstall: empty, the default: the section [Common] has no key CompatibleInstall' \
  'result    TestID='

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
  "result    TestID=${x600:0:519}"

rm "$ini"
check "INI file missing" \
  'ini file  C:\ProgramData\Quelt\quelt5.ini: not found: the folder C:\ProgramData\Quelt exists, without quelt5.ini' \
  'setting   [Common] CompatibleInstall: empty, the default: no file' \
  'result    TestID='

set_folder 'C:\ProgramData\Missing\Data'
check "INI folder missing" \
  'ini file  C:\ProgramData\Missing\Data\quelt5.ini: not found: the folder C:\ProgramData\Missing does not exist (C:\ProgramData exists, without Missing)' \
  'setting   [Common] CompatibleInstall: empty, the default: no file' \
  'result    TestID='

set_folder 'C:\ProgramData\Quelt' REG_EXPAND_SZ
check "REG_EXPAND_SZ" \
  'value     DataFolder: REG_EXPAND_SZ, 42 bytes: not REG_SZ, so the collector reads no further' \
  'registry  key closed' \
  'result    no item: CreateStats(1) gives an empty set'

set_folder "C:\\$x600"
check "value too large" \
  'value     DataFolder: too large: 1208 bytes, more than the 1040 the collector reads (error 234)' \
  'registry  key closed' \
  'result    no item: CreateStats(1) gives an empty set'

reg 32 delete "$product" /v DataFolder /f
check "value absent" \
  'value     DataFolder: absent (error 2)' \
  'result    no item: CreateStats(1) gives an empty set'

if [ "$platform" = native ]; then
  # Wine would make the prefix; the stand-in only reads it.
  WINEPREFIX=$work/missing-prefix check "missing prefix" \
    "$key: not opened: absent (error 2)" \
    "registry  the prefix $work/missing-prefix (from \$WINEPREFIX) does not exist" \
    'result    no item: CreateStats(1) gives an empty set'
fi

echo "$((rows - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
