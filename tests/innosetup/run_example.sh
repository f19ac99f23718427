#!/usr/bin/env bash
# run_example.sh ISCC DLL EXAMPLE_DIR WORK_DIR PREFIX_HELPER
# Compiles the Inno Setup example around the x86 DLL with Inno Setup's own
# compiler under Wine, then runs the setup silently row by row: each row sets
# the product's state and compares the setup's report with the row's.
set -euo pipefail
iscc=$1 dll=$2 example=$3 work=$4 helper=$5
source "$(dirname "$0")/../installer_common/product_state.sh"

[ -f "$iscc" ] || { echo "$iscc not found (scripts/setup installs the npm package innosetup)"; exit 1; }
rm -rf "$work"
mkdir -p "$work"
trap stop_prefix EXIT

failures=0 setup=
# prefix | view of DataFolder (- none) | the setup's report
while IFS='|' read -r arch view expected; do
  use_prefix "$helper" "$work" "$arch"
  if [ -z "$setup" ]; then
    timeout 120 wine "$iscc" /Q "/DINSTALLSTATS_DLL=$(winepath -w "$dll")" "/O$(winepath -w "$work")" \
      "$(winepath -w "$example/example.iss")"
    setup=$work/installstats-example.exe
  fi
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
    echo "ok: $arch prefix, value in view $view: $got"
  else
    echo "FAIL: $arch prefix, value in view $view: expected '$expected' and exit 0, got '$got', exit $status"
    failures=$((failures + 1))
  fi
done <<'ROWS'
win32|-|none
win32|32|TestID=5.2.0.1184
win64|64|none
win64|32|TestID=5.2.0.1184
ROWS

stop_prefix
[ "$failures" -eq 0 ] || exit 1
rm -rf "$work"
