#!/usr/bin/env bash
# same_output.sh WORK_DIR WINDOWS_BUILD_DIR NATIVE_STATSDUMP NATIVE_LIBRARY
# Installs the product in throwaway 32- and 64-bit prefixes in several states
# and checks that statsdump prints the same on stdout, byte for byte, with the
# same exit status, from the DLL under Wine and from the native library.
set -uo pipefail
work=$1 windows_build=$2 native_statsdump=$3 native_library=$4

windows_statsdump=$windows_build/tools/statsdump/statsdump.exe
windows_library=$windows_build/src/installstats.dll
if [ ! -f "$windows_statsdump" ] || [ ! -f "$windows_library" ]; then
  source "$(dirname "$0")/../contract/no_windows_tree.sh"
  no_windows_tree "no Windows build at '$windows_build' (set INSTALLSTATS_WINDOWS_BUILD_DIR)"
fi

wine_prefix=$(dirname "$0")/../dll_under_wine/wine-prefix
failures=0 checks=0
prefixes=()
cleanup() {
  for prefix in "${prefixes[@]}"; do
    "$wine_prefix" stop "$prefix"
  done
}
trap cleanup EXIT

make_prefix() {
  local prefix=$work/$1
  prefixes+=("$prefix")
  "$wine_prefix" create "$prefix" "$1" >/dev/null 2>&1
}

# set_folder PREFIX VIEW FOLDER: the product's registry value, then a flush so
# that system.reg holds it.
set_folder() {
  WINEPREFIX=$1 wine reg add 'HKLM\Software\QUELT Software\Quelt' /v DataFolder /t REG_SZ \
    /d "$3" /f "/reg:$2" >/dev/null
  WINEPREFIX=$1 wineserver -w
}

# compare PREFIX STATE [statsdump options...]
compare() {
  local prefix=$1 state=$2
  shift 2
  local windows native
  windows=$(WINEPREFIX=$prefix wine "$windows_statsdump" "$@" "$(WINEPREFIX=$prefix winepath -w "$windows_library")" 2>/dev/null; echo "exit=$?")
  native=$(WINEPREFIX=$prefix "$native_statsdump" "$@" "$native_library" 2>/dev/null; echo "exit=$?")
  checks=$((checks + 1))
  if [ "$windows" != "$native" ]; then
    failures=$((failures + 1))
    echo "FAIL $(basename "$prefix"), $state, options: $*"
    diff <(printf '%s\n' "$windows") <(printf '%s\n' "$native") | sed 's/^/  /'
  else
    echo "ok   $(basename "$prefix"), $state, options: $*: $(printf '%s' "$windows" | tr '\n' ' ')"
  fi
}

compare_all() {
  compare "$1" "$2"
  compare "$1" "$2" --json
}

for arch in win32 win64; do
  make_prefix $arch
  prefix=$work/$arch
  compare_all "$prefix" "not installed"
  compare "$prefix" "not installed" --mode 0
  compare "$prefix" "not installed" --mode 2

  folder_unix=$prefix/drive_c/Program\ Files/Quelt\ Ünïcode
  mkdir -p "$folder_unix"
  if [ $arch = win64 ]; then
    # The 64-bit view holds a decoy; a 32-bit library reads the other view.
    set_folder "$prefix" 64 'C:\Decoy'
    mkdir -p "$prefix/drive_c/Decoy"
    printf '[Common]\nCompatibleInstall=decoy\n' >"$prefix/drive_c/Decoy/quelt5.ini"
  fi
  set_folder "$prefix" 32 'C:\Program Files\Quelt Ünïcode'
  compare_all "$prefix" "no INI file"

  printf '\xef\xbb\xbf[common]\r\n  compatibleinstall = "Straße 5 €"  \r\n' >"$folder_unix/quelt5.ini"
  compare_all "$prefix" "UTF-8 INI"

  printf '\xff\xfe[\0C\0o\0m\0m\0o\0n\0]\0\n\0C\0o\0m\0p\0a\0t\0i\0b\0l\0e\0I\0n\0s\0t\0a\0l\0l\0=\0\x3d\xd8\x00\xde\n\0' \
    >"$folder_unix/quelt5.ini"
  compare_all "$prefix" "UTF-16 INI"

  printf '[Common]\nOther=1\n' >"$folder_unix/quelt5.ini"
  compare_all "$prefix" "INI without the key"
done

echo "$((checks - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
