#!/usr/bin/env bash
# Runs the contract cases of the given modules on both platforms and diffs
# the results byte for byte:
#   run_agreement.sh ARCH WINDOWS_DIR NATIVE_PROBE CASES_DIR WORK_DIR MODULE...
# ARCH is win32 or win64; WINDOWS_DIR holds platform_probe.exe and
# registry_writer.exe. A fresh prefix WORK_DIR/prefix-ARCH is made and
# populated from every MODULE.setup, then every MODULE.probe is run by the
# Windows probe under Wine and by the native probe on the same prefix.
# Exits 77 (skipped) when the Windows programs are not built, or fails then
# when INSTALLSTATS_REQUIRE_WINDOWS_TREE is set (as scripts/test sets it).
set -uo pipefail

if [ $# -lt 6 ]; then
  echo "usage: $0 ARCH WINDOWS_DIR NATIVE_PROBE CASES_DIR WORK_DIR MODULE..." >&2
  exit 64
fi
arch=$1 windows_dir=$2 native_probe=$3 cases_dir=$4 work_dir=$5
shift 5
modules=("$@")

windows_probe=$windows_dir/platform_probe.exe
writer=$windows_dir/registry_writer.exe
if [ ! -f "$windows_probe" ] || [ ! -f "$writer" ]; then
  source "$(dirname "$0")/no_windows_tree.sh"
  no_windows_tree "no Windows probe at '$windows_probe' (configure with
-DINSTALLSTATS_WINDOWS_BUILD_DIR=<windows-x86 build tree>, built first)"
fi

mkdir -p "$work_dir" && work_dir=$(cd "$work_dir" && pwd) || exit 1
export WINEDEBUG=-all LC_ALL=C.UTF-8 WINEARCH=$arch WINEDLLOVERRIDES="mscoree,mshtml="
prefix=$work_dir/prefix-$arch
out=$work_dir/out-$arch
export WINEPREFIX=$prefix
# The prefix's wineserver is ours alone: stop it whatever happens. A prefix
# takes hundreds of megabytes: it is kept only when a case failed.
status=1
trap 'wineserver -k >/dev/null 2>&1; [ "$status" -ne 0 ] || rm -rf "$prefix"' EXIT
rm -rf "$out"
mkdir -p "$out"

if ! "$(dirname "$0")/../dll_under_wine/wine-prefix" create "$prefix" "$arch" >"$out/wineboot.log" 2>&1; then
  cat "$out/wineboot.log"
  echo "FAILED: could not make the $arch prefix"
  exit 1
fi

# host_file WINDOWS_PATH: where the path lies in the prefix (drive through
# dosdevices, backslashes as slashes; the text is taken as it is).
host_file() {
  local drive=${1:0:1} rest=${1:2}
  echo "$prefix/dosdevices/${drive,,}:${rest//\\//}"
}

# write_file WINDOWS_PATH HEX: the file with exactly those bytes, and a write
# time of its own. Wine's GetPrivateProfileStringW keeps the files it read
# last, and takes a path that differs only in case from one of them, with
# the same write time, for that file: files written within one clock tick
# (C:\paths\Cd\casea.ini and CaseA.ini) then read the same, now and then.
file_time=1700000000
hex_bytes() {
  local hex=${1//[ ,:]/} escaped=""
  for ((i = 0; i < ${#hex}; i += 2)); do
    escaped+="\\x${hex:i:2}"
  done
  printf '%b' "$escaped"
}
write_file() {
  local target
  target=$(host_file "$1")
  mkdir -p "$(dirname "$target")"
  hex_bytes "$2" >"$target"
  touch -d "@$file_time" "$target"
  file_time=$((file_time + 1))
}
# write_padded_file WINDOWS_PATH HEAD ZEROS TAIL: the bytes HEAD, then ZEROS
# NUL bytes, then TAIL (HEAD and TAIL in hex): a large file in a short line.
write_padded_file() {
  local target
  target=$(host_file "$1")
  write_file "$1" "$2"
  { head -c "$3" /dev/zero; hex_bytes "$4"; } >>"$target"
  touch -d "@$((file_time - 1))" "$target"
}

for module in "${modules[@]}"; do
  setup=$cases_dir/$module.setup
  [ -f "$setup" ] || continue
  while IFS=$'\t' read -r command first second third fourth _; do
    case $command in
      file) write_file "$first" "$second" ;;
      padded) write_padded_file "$first" "$second" "$third" "$fourth" ;;
      dir) mkdir -p "$(host_file "$first")" ;;
      link) ln -sfn "$second" "$(host_file "$first")" ;;
      drive) ln -sfn "$second" "$prefix/dosdevices/$first" ;;
    esac
  done <"$setup"
  if ! wine "$writer" <"$setup" >"$out/$module.writer.log" 2>&1; then
    cat "$out/$module.writer.log"
    echo "FAILED: $module.setup could not be written"
    exit 1
  fi
done
# The hives are written when the wineserver exits; text edited by hand
# (regappend FILE [HIVE], from the files folder, HIVE system.reg unless
# named) goes after what Wine wrote.
wineserver -w
for module in "${modules[@]}"; do
  setup=$cases_dir/$module.setup
  [ -f "$setup" ] || continue
  while IFS=$'\t' read -r command first second _; do
    if [ "$command" = regappend ]; then
      cat "$cases_dir/../files/$first" >>"$prefix/${second:-system.reg}"
    fi
  done <"$setup"
done

status=0
for module in "${modules[@]}"; do
  probe=$cases_dir/$module.probe
  [ -f "$probe" ] || continue
  # The native probe first, while no wineserver can be rewriting the files:
  # the last module's Windows probe left one running for a while.
  wineserver -w
  if ! "$native_probe" <"$probe" >"$out/$module.native" 2>"$out/$module.native.err"; then
    cat "$out/$module.native.err"
    echo "FAILED: the native probe stopped on $module.probe"
    status=1
    continue
  fi
  # From drive_c, so that the current directory is C:\ as the stand-in assumes.
  if ! (cd "$prefix/drive_c" && wine "$windows_probe") <"$probe" >"$out/$module.windows" \
    2>"$out/$module.windows.err"; then
    cat "$out/$module.windows.err"
    echo "FAILED: the Windows probe stopped on $module.probe"
    status=1
    continue
  fi
  if diff -u --label "windows/$module" --label "native/$module" \
    "$out/$module.windows" "$out/$module.native"; then
    echo "$module ($arch): $(wc -l <"$out/$module.windows") results agree"
  else
    echo "FAILED: $module ($arch) differs (- Wine, + stand-in)"
    status=1
  fi
done
exit $status
