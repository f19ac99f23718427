#!/usr/bin/env bash
# run_example.sh MAKENSIS DLL EXAMPLE_DIR WORK_DIR
# Builds the NSIS example installer around the x86 DLL and runs it under Wine
# in throwaway prefixes, one row of the table after the other: each row may
# add the product's registry value in one view, then runs the installer with a
# time limit (an empty set must not make it loop) and compares its report.
set -euo pipefail
makensis=$1 dll=$2 example=$3 work=$4
export WINEDEBUG=-all LC_ALL=C.UTF-8
# No Mono or Gecko: the installer needs neither, and asking for them slows wineboot.
export WINEDLLOVERRIDES="mscoree,mshtml="

command -v "$makensis" >/dev/null || { echo "makensis not found (scripts/setup installs nsis)"; exit 1; }
rm -rf "$work"
mkdir -p "$work"
"$makensis" -V2 -DINSTALLSTATS_DLL="$dll" -DOUTFILE="$work/example.exe" "$example/example.nsi"

stop_prefix() {
  if [ -n "${WINEPREFIX:-}" ]; then wineserver -k 2>/dev/null || true; fi
}
trap stop_prefix EXIT

# A fresh prefix with the product's INI file in place but no registry value.
new_prefix() {
  stop_prefix
  export WINEPREFIX=$work/prefix-$1
  WINEARCH=$1 wineboot -i >/dev/null 2>&1
  wineserver -w
  mkdir -p "$WINEPREFIX/drive_c/ProgramData/Quelt"
  printf '[Common]\r\nCompatibleInstall=5.2.0.1184\r\n' >"$WINEPREFIX/drive_c/ProgramData/Quelt/quelt5.ini"
}

failures=0
prefix_arch=
# arch, registry view the value is added to (- for none), expected report.
# Rows on the same arch share one prefix, so values added stay.
while read -r arch view expected; do
  [ "$arch" = "$prefix_arch" ] || { new_prefix "$arch"; prefix_arch=$arch; }
  if [ "$view" != - ]; then
    wine reg add 'HKLM\Software\QUELT Software\Quelt' /v DataFolder /t REG_SZ \
      /d 'C:\ProgramData\Quelt' /f "/reg:$view" >/dev/null
  fi
  report=$WINEPREFIX/drive_c/report.txt
  rm -f "$report"
  status=0
  timeout 60 wine "$work/example.exe" '/REPORT=C:\report.txt' || status=$?
  if [ "$status" -eq 124 ]; then
    got="(timed out)"
  elif [ -f "$report" ]; then
    got=$(iconv -f UTF-16 -t UTF-8 "$report" | tr -d '\r')
  else
    got="(no report, exit $status)"
  fi
  if [ "$got" = "$expected" ]; then
    echo "ok: $arch, value in view ${view}: $got"
  else
    echo "FAIL: $arch, value in view ${view}: expected '$expected', got '$got'"
    failures=$((failures + 1))
  fi
done <<'ROWS'
win32 - none
win32 32 TestID=5.2.0.1184
win64 64 none
win64 32 TestID=5.2.0.1184
ROWS

stop_prefix
[ "$failures" -eq 0 ] || exit 1
rm -rf "$work"
