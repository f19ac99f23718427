#!/usr/bin/env bash
# run_wix_example.sh PACKAGE.msi x86|x64 WORK_DIR PREFIX_HELPER
# Installs the WiX example package, built for x86 or x64, with msiexec under
# Wine row by row (the rows of the table for that architecture). Each row
# sets the product's state, installs the package silently with a verbose log,
# and compares:
#   the package's report (registry value TestID: the property, or "none"),
#   the action's first line in the log, and whether the log's closing dump
#   of properties holds INSTALLSTATS_TESTID at all;
# then uninstalls it for the next row.
set -euo pipefail
msi=$1 package=$2 work=$3 helper=$4
source "$(dirname "$0")/../installer_common/product_state.sh"

rm -rf "$work"
mkdir -p "$work"
trap stop_prefix EXIT

report_key='HKLM\Software\installstats WiX example'
failures=0 rows=0
# package | prefix | view of DataFolder (- none) | CompatibleInstall | property (- unset) | the
# action's line in the log
while IFS='|' read -r row_package arch view ini_value expected want_line; do
  [ "$row_package" = "$package" ] || continue
  rows=$((rows + 1))
  use_prefix "$helper" "$work" "$arch"
  set_product "$view" "$ini_value"
  log=$WINEPREFIX/drive_c/install.log
  rm -f "$log"
  status=0
  timeout 120 wine msiexec /i "$(winepath -w "$msi")" /qn '/l*v' 'C:\install.log' || status=$?
  report=$(wine reg query "$report_key" /v TestID /reg:32 2>/dev/null | tr -d '\r' |
           sed -n -E 's/^ *TestID +REG_SZ +//p')
  if [ "$expected" = - ]; then
    want_report=none want_dumped=no
  else
    want_report=$expected want_dumped=yes
  fi
  line=$(tr -d '\r' <"$log" 2>/dev/null | grep -F 'InstallStatsGetItems: ' | head -n 1 || true)
  dumped=no
  tr -d '\r' <"$log" 2>/dev/null | grep -q -F 'Property(S): INSTALLSTATS_TESTID = ' && dumped=yes
  what="$package package, $arch prefix, value in view $view, CompatibleInstall=$ini_value"
  if [ "$status" -eq 0 ] && [ "$report" = "$want_report" ] && [ "$line" = "$want_line" ] &&
     [ "$dumped" = "$want_dumped" ]; then
    echo "ok: $what: $report; log: $line"
  else
    echo "FAIL: $what"
    echo "  msiexec exit $status (want 0); report '$report' (want '$want_report')"
    echo "  log line '$line' (want '$want_line'); property in the dump: $dumped (want $want_dumped)"
    failures=$((failures + 1))
  fi
  timeout 120 wine msiexec /x "$(winepath -w "$msi")" /qn || true
done <<'ROWS'
x86|win32|-|5.2.0.1184|-|InstallStatsGetItems: no items; no property set
x86|win32|32|5.2.0.1184|5.2.0.1184|InstallStatsGetItems: TestID=5.2.0.1184, set INSTALLSTATS_TESTID
x86|win32|32|5.2 [beta] {1}|5.2 [beta] {1}|InstallStatsGetItems: TestID=5.2 [beta] {1}, set INSTALLSTATS_TESTID
x86|win32|32||-|InstallStatsGetItems: TestID=, empty, so INSTALLSTATS_TESTID stays unset
x86|win64|64|5.2.0.1184|-|InstallStatsGetItems: no items; no property set
x86|win64|32|5.2.0.1184|5.2.0.1184|InstallStatsGetItems: TestID=5.2.0.1184, set INSTALLSTATS_TESTID
x64|win64|-|5.2.0.1184|-|InstallStatsGetItems: no items; no property set
x64|win64|64|5.2.0.1184|-|InstallStatsGetItems: no items; no property set
x64|win64|32|5.2.0.1184|5.2.0.1184|InstallStatsGetItems: TestID=5.2.0.1184, set INSTALLSTATS_TESTID
x64|win64|32|5.2 [beta] {1}|5.2 [beta] {1}|InstallStatsGetItems: TestID=5.2 [beta] {1}, set INSTALLSTATS_TESTID
ROWS

stop_prefix
[ "$rows" -gt 0 ] || { echo "no rows for the $package package"; exit 1; }
[ "$failures" -eq 0 ] || exit 1
rm -rf "$work"
