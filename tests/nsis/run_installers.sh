#!/usr/bin/env bash
# run_installers.sh MAKENSIS EXAMPLE_DIR WORK_DIR PLUGIN_DIR DLL DLL_ARCH
# Builds the NSIS example installers that this Windows tree can give (the
# plug-in nsInstallStats of each target found in PLUGIN_DIR/TARGET, and the
# System::Call example around DLL, of DLL_ARCH x86 or x64), then runs each
# under Wine in throwaway prefixes, one state of the table after the other:
# each state may add the product's registry value in one view, then every
# installer that the prefix can run is run silently with a time limit (an
# empty set must not make it loop) and its report compared. After each run
# the installer's plug-ins folder must be gone, which NSIS cannot delete
# while a plug-in it loaded is still mapped.
set -euo pipefail
makensis=$1 example=$2 work=$3 plugin_dir=$4 dll=$5 dll_arch=$6
export WINEDEBUG=-all LC_ALL=C.UTF-8
# No Mono or Gecko: the installers need neither, and asking for them slows wineboot.
export WINEDLLOVERRIDES="mscoree,mshtml="

command -v "$makensis" >/dev/null || { echo "makensis not found (scripts/setup installs nsis)"; exit 1; }
rm -rf "$work"
mkdir -p "$work"

# installer, script, target, what it is built around (plugin, or the
# architecture of the DLL it carries), expected report when it is not the
# state's: "-".
installers=()
while read -r name script target around expected; do
  if [ "$around" = plugin ]; then
    [ -f "$plugin_dir/$target/nsInstallStats.dll" ] || continue
    options=(-DINSTALLSTATS_PLUGINS="$plugin_dir")
  else
    [ "$around" = "$dll_arch" ] || continue
    options=(-DINSTALLSTATS_DLL="$dll")
  fi
  "$makensis" -V2 -DTARGET="$target" "${options[@]}" -DOUTFILE="$work/$name.exe" "$example/$script"
  installers+=("$name $target $expected")
done <<'INSTALLERS'
plugin-x86-ansi       example.nsi      x86-ansi      plugin  -
plugin-x86-unicode    example.nsi      x86-unicode   plugin  -
plugin-amd64-unicode  example.nsi      amd64-unicode plugin  -
dll-x86-ansi          example_dll.nsi  x86-ansi      x86     -
dll-x86-unicode       example_dll.nsi  x86-unicode   x86     -
dll-amd64-unicode     example_dll.nsi  amd64-unicode x64     -
x86-dll-in-amd64      example_dll.nsi  amd64-unicode x86     error:_*installstats.dll_did_not_load
INSTALLERS
[ ${#installers[@]} -gt 0 ] || { echo "FAIL: nothing to build in this tree"; exit 1; }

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
}

# The product's setting, in a UTF-16 INI file.
write_setting() {
  { printf '\xff\xfe'; printf '[Common]\r\nCompatibleInstall=%s\r\n' "$1" | iconv -f UTF-8 -t UTF-16LE; } \
    >"$WINEPREFIX/drive_c/ProgramData/Quelt/quelt5.ini"
}

# The report: UTF-16 after a byte-order mark, else in the ANSI code page that
# Wine gives the C.UTF-8 locale, Windows-1252.
read_report() {
  if [ "$(head -c 2 "$1" | od -An -tx1 | tr -d ' ')" = fffe ]; then
    iconv -f UTF-16 -t UTF-8 "$1" | tr -d '\r'
  else
    iconv -f CP1252 -t UTF-8 "$1" | tr -d '\r'
  fi
}

failures=0
prefix_arch=
# prefix arch, registry view the value is added to (- for none), the
# setting, expected report. States on the same arch share one prefix, so
# values added stay. The last setting of each is not ASCII, which an x86-ansi
# installer gets in its code page.
while read -r arch view setting expected_here; do
  runnable=()
  for installer in "${installers[@]}"; do
    read -r name target expected <<<"$installer"
    [ "$target" != amd64-unicode ] || [ "$arch" = win64 ] || continue
    runnable+=("$installer")
  done
  [ ${#runnable[@]} -gt 0 ] || continue
  [ "$arch" = "$prefix_arch" ] || { new_prefix "$arch"; prefix_arch=$arch; }
  write_setting "$setting"
  if [ "$view" != - ]; then
    wine reg add 'HKLM\Software\QUELT Software\Quelt' /v DataFolder /t REG_SZ \
      /d 'C:\ProgramData\Quelt' /f "/reg:$view" >/dev/null
  fi
  for installer in "${runnable[@]}"; do
    read -r name target expected <<<"$installer"
    [ "$expected" != - ] || expected=$expected_here
    report=$WINEPREFIX/drive_c/report.txt
    rm -f "$report"
    status=0
    timeout 60 wine "$work/$name.exe" '/REPORT=C:\report.txt' || status=$?
    if [ "$status" -eq 124 ]; then
      got="(timed out)"
    elif [ -f "$report" ]; then
      got=$(read_report "$report")
    else
      got="(no report, exit $status)"
    fi
    left=$(find "$WINEPREFIX/drive_c/users" -maxdepth 5 -type d -name 'ns*.tmp' | head -n 1)
    row="$name, $arch prefix, value added in view $view, setting $setting"
    # A pattern (the user's temp folder differs), with _ for a blank.
    # shellcheck disable=SC2053
    if [[ $got != ${expected//_/ } ]]; then
      echo "FAIL: $row: expected '${expected//_/ }', got '$got'"
      failures=$((failures + 1))
    elif [ -n "$left" ]; then
      echo "FAIL: $row: the plug-ins folder ${left#"$WINEPREFIX"/} is left behind"
      rm -rf "$left"
      failures=$((failures + 1))
    else
      echo "ok: $row: $got"
    fi
  done
done <<STATES
win32 - 5.2.0.1184 none
win32 32 5.2.0.1184 TestID=5.2.0.1184
win32 - 5.2.0-ß€ TestID=5.2.0-ß€
win64 64 5.2.0.1184 none
win64 32 5.2.0.1184 TestID=5.2.0.1184
win64 - 5.2.0-ß€ TestID=5.2.0-ß€
STATES

stop_prefix
[ "$failures" -eq 0 ] || exit 1
rm -rf "$work"
