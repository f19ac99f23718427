#!/usr/bin/env bash
# run_example.sh ISCC DLL EXAMPLE_DIR WORK_DIR PREFIX_HELPER
# Compiles the Inno Setup example with Inno Setup's own compiler under Wine,
# around the x86 DLL and around a file that is no DLL, then runs the setups
# silently row by row: each row sets the product's state and compares the
# setup's report with the row's.
set -euo pipefail
iscc=$1 dll_path=$2 example=$3 work=$4 helper=$5
source "$(dirname "$0")/../installer_common/product_state.sh"

[ -f "$iscc" ] || { echo "$iscc not found (scripts/setup installs the npm package innosetup)"; exit 1; }
rm -rf "$work"
mkdir -p "$work"
trap stop_prefix EXIT

failures=0
# compile NAME DLL: the example built around DLL as $work/NAME/installstats-example.exe.
compile() {
  mkdir -p "$work/$1"
  timeout 120 wine "$iscc" /Q "/DINSTALLSTATS_DLL=$(winepath -w "$2")" "/O$(winepath -w "$work/$1")" \
    "$(winepath -w "$example/example.iss")"
}
# prefix | view of DataFolder (- none) | the DLL in the setup | the setup's report
while IFS='|' read -r arch view dll expected; do
  use_prefix "$helper" "$work" "$arch"
  if [ ! -f "$work/real/installstats-example.exe" ]; then
    compile real "$dll_path"
    echo "not a DLL" >"$work/installstats.dll"
    compile broken "$work/installstats.dll"
  fi
  setup=$work/$dll/installstats-example.exe
  set_product "$view" 5.2.0.1184
  report=$WINEPREFIX/drive_c/report.txt
  rm -f "$report"
  status=0
  timeout 60 wine "$setup" /VERYSILENT /SUPPRESSMSGBOXES '/REPORT=C:\report.txt' || status=$?
  if [ "$status" -eq 124 ]; then
    got="(timed out)"
  elif [ -f "$report" ]; then
    got=$(tr -d '\r' <"$report")
  else
    got="(no report, exit $status)"
  fi
  if [ "$got" = "$expected" ] && [ "$status" -eq 0 ]; then
    echo "ok: $arch prefix, value in view $view, $dll DLL: $got"
  else
    echo "FAIL: $arch prefix, value in view $view, $dll DLL: expected '$expected' and exit 0, got '$got', exit $status"
    failures=$((failures + 1))
  fi
done <<'ROWS'
win32|-|real|none
win32|32|real|TestID=5.2.0.1184
win32|32|broken|error: Could not call proc
win64|64|real|none
win64|32|real|TestID=5.2.0.1184
ROWS

stop_prefix
[ "$failures" -eq 0 ] || exit 1
rm -rf "$work"
