# Sourced by release_tests.sh for its step readme_commands: every fenced block
# of every README in the archive, taken from the README's own text and run as
# written, from the folder the README names, in a fresh unpacking of the
# archive. A block is a command (sh: run by bash; bat: each line run by
# Wine's cmd), a source snippet (c, cmake, nsis, xml: built into a program
# or package that is then run), or a program's output (text: found in what
# the commands around it printed). A README that is not read, or a block of
# one that is not run, fails the step.

unpack "$first" "$work/readme"
archive=$work/readme/$top
blocks=$work/readme-blocks
rm -rf "$blocks"
declare -A readmes_read=() blocks_run=()

# extract_blocks README: each fenced block of the archive's README (a path in
# the archive) as $blocks/README/N.LANG, N counted from 1, its indentation
# (that of a block inside a list) removed.
extract_blocks() {
  mkdir -p "$blocks/$1"
  /usr/bin/python3 - "$archive/$1" "$blocks/$1" <<'PY'
import re, sys

lines = open(sys.argv[1], encoding="utf-8").read().split("\n")
count, at = 0, 0
while at < len(lines):
    opening = re.match(r"^( *)```(\w*) *$", lines[at])
    at += 1
    if not opening:
        continue
    indent, language = len(opening.group(1)), opening.group(2) or "untagged"
    body = []
    while not re.match(r"^ *``` *$", lines[at]):
        body.append(lines[at][indent:])
        at += 1
    at += 1
    count += 1
    with open(f"{sys.argv[2]}/{count}.{language}", "w", encoding="utf-8") as out:
        out.write("\n".join(body) + "\n")
PY
  readmes_read[$1]=1
}

# block README N LANG: the path of that block, which must be of LANG.
block() {
  local path=$blocks/$1/$2.$3
  [ -f "$path" ] || { echo "FAIL: $1 has no block $2 of language $3: $(ls "$blocks/$1")" >&2; exit 1; }
  echo "$path"
}

# ran README N: notes that block N of README has been run.
ran() {
  blocks_run[$1/$2]=1
  echo "ok: $1, block $2: $(head -1 "$blocks/$1/$2".* | cut -c1-90)"
}

# run_sh README N DIR: block N of README run by bash in DIR (in the archive).
run_sh() {
  local path
  path=$(block "$1" "$2" sh)
  (cd "$archive/$3" && bash -euo pipefail "$path") >"$work/block.log" 2>&1 ||
    { cat "$work/block.log"; fail "$1, block $2 failed in $3"; }
}

# run_bat README N DIR: each line of block N of README run by Wine's cmd in
# DIR, its output in $work/bat-N.log.
run_bat() {
  local path line index=0
  path=$(block "$1" "$2" bat)
  while IFS= read -r line; do
    index=$((index + 1))
    (cd "$archive/$3" && wine cmd /c "$line") >"$work/bat-$index.log" 2>&1 ||
      { cat "$work/bat-$index.log"; fail "$1, block $2: '$line' failed in $3"; }
  done <"$path"
}

# product installed|absent|no_ini: the product's state in the prefix, in the
# registry's 32-bit view; no_ini: the registry names a folder without it.
product() {
  local ini=$WINEPREFIX/drive_c/ProgramData/Quelt/quelt5.ini
  install_product
  case $1 in
    absent) wine reg delete 'HKLM\Software\QUELT Software\Quelt' /f /reg:32 >/dev/null ;;
    no_ini) rm -f "$ini" ;;
  esac
}

# expect_run NAME EXPECTED EXE DLL: EXE run under Wine beside DLL prints EXPECTED.
expect_run() {
  local dir=$work/readme-run/$(basename "$3" .exe)-$RANDOM got
  mkdir -p "$dir"
  cp "$3" "$4" "$dir/"
  got=$(cd "$dir" && wine "./$(basename "$3")" | tr -d '\r') || fail "$1: exit status $?"
  [ "$got" = "$2" ] || fail "$1: printed '$got', not '$2'"
}

# expect_report NAME EXPECTED FILE: FILE (UTF-16 with a byte-order mark, or
# ASCII) holds EXPECTED.
expect_report() {
  [ -f "$3" ] || fail "$1: no report $3"
  local got
  got=$(/usr/bin/python3 -c '
import sys
data = open(sys.argv[1], "rb").read()
print(data[2:].decode("utf-16-le") if data[:2] == b"\xff\xfe" else data.decode("ascii"), end="")
' "$3" | tr -d '\r\n')
  [ "$got" = "$2" ] || fail "$1: reported '$got', not '$2'"
  rm -f "$3"
}

product installed

# --- README.md, the archive's own -------------------------------------------
readme=README.md
extract_blocks $readme
run_sh $readme 1 .
ran $readme 1
# 2 is the custom action's log line, found in the log of msi/wix's run below.
cp "$(block $readme 3 c)" "$archive/app.c"
ran $readme 3
# lld-link: an x86 object with its own entry point, as the README says, and
# without /safeseh:no the refusal it explains.
i686-w64-mingw32-gcc -O2 -fno-stack-protector -DHOST_ENTRY=mainCRTStartup -I"$archive/include" \
  -c "$source_dir/tests/release/import_library_host.c" -o "$archive/app.obj"
run_sh $readme 4 .
expect_run "lld-link's app.exe" "$value" "$archive/app.exe" "$archive/x86/installstats.dll"
sed 's|/safeseh:no ||' "$(block $readme 4 sh)" >"$work/safeseh.sh"
if (cd "$archive" && bash "$work/safeseh.sh") >"$work/safeseh.log" 2>&1; then
  fail "lld-link linked the x86 program without /safeseh:no"
fi
grep -q "is not compatible with SEH" "$work/safeseh.log" || { cat "$work/safeseh.log"; fail "lld-link's refusal"; }
ran $readme 4
run_sh $readme 5 .
for arch in x64 x86; do
  expect_run "app-$arch.exe" "$value" "$archive/app-$arch.exe" "$archive/$arch/installstats.dll"
done
ran $readme 5
# The CMake snippet in a project of one target app, for each architecture.
cmake_app=$work/readme-cmake
rm -rf "$cmake_app"
mkdir -p "$cmake_app"
cp "$archive/app.c" "$cmake_app/"
{
  printf 'cmake_minimum_required(VERSION 3.16)\nproject(app C)\nadd_executable(app app.c)\n'
  cat "$(block $readme 6 cmake)"
} >"$cmake_app/CMakeLists.txt"
for arch in x86 x64; do
  case $arch in x86) compiler=i686-w64-mingw32-gcc ;; x64) compiler=x86_64-w64-mingw32-gcc ;; esac
  cmake -S "$cmake_app" -B "$cmake_app/build-$arch" -DCMAKE_SYSTEM_NAME=Windows \
    -DCMAKE_C_COMPILER=$compiler -DINSTALLSTATS_DIR="$archive" >"$work/cmake.log" 2>&1 &&
    cmake --build "$cmake_app/build-$arch" >>"$work/cmake.log" 2>&1 ||
    { cat "$work/cmake.log"; fail "the CMake snippet for $arch"; }
  expect_run "CMake's $arch app.exe" "$value" "$cmake_app/build-$arch/app.exe" "$archive/$arch/installstats.dll"
done
ran $readme 6
run_bat $readme 7 .
[ "$(tr -d '\r' <"$work/bat-1.log")" = "$value" ] || fail "statsdump printed '$(cat "$work/bat-1.log")'"
grep -q "CompatibleInstall: 5.2.0.1184" "$work/bat-2.log" || fail "statsdump --explain: $(cat "$work/bat-2.log")"
grep -q "^Usage: statsdump" "$work/bat-3.log" || fail "statsdump --help: $(cat "$work/bat-3.log")"
ran $readme 7

# --- nsis/README.md -----------------------------------------------------------
nsis_readme=nsis/README.md
extract_blocks $nsis_readme
# snippet_installer NAME TARGET SNIPPET [TOP_LEVEL]: an installer of TARGET,
# $work/nsis-NAME.exe, whose section runs SNIPPET (a block's path) after the
# script's TOP_LEVEL lines, and reports the $1 it leaves.
snippet_installer() {
  local script=$work/nsis-$1.nsi
  {
    printf 'Target %s\nRequestExecutionLevel user\nSilentInstall silent\n' "$2"
    printf 'OutFile "%s"\n!include "LogicLib.nsh"\n' "$work/nsis-$1.exe"
    [ -z "${4:-}" ] || cat "$4"
    printf '!include "installstats.nsh"\nSection\n'
    cat "$3"
    printf 'FileOpen $2 "$EXEDIR\\nsis-%s.txt" w\nFileWrite $2 $1\nFileClose $2\nSectionEnd\n' "$1"
  } >"$script"
  makensis -V1 -DINSTALLSTATS_DIR="$archive" "$script" >"$work/makensis.log" 2>&1 ||
    { cat "$work/makensis.log"; fail "makensis $1"; }
}
plugin_snippet=$(block $nsis_readme 3 nsis)
dll_snippet=$(block $nsis_readme 4 nsis)
# A system NSIS: the copy command run as root into /usr/share/nsis, which is
# a copy of this machine's, mounted there in a namespace of its own so that
# the machine's stays as it was; there makensis finds plug-in and include
# file with no folder named.
rm -rf "$work/system-nsis" "$work/sudo"
cp -a /usr/share/nsis "$work/system-nsis"
mkdir -p "$work/sudo"
printf '#!/bin/sh\nexec "$@"\n' >"$work/sudo/sudo"
chmod +x "$work/sudo/sudo"
export -f snippet_installer run_sh block fail
export work archive blocks nsis_readme plugin_snippet dll_snippet
PATH=$work/sudo:$PATH unshare -rm bash -euo pipefail -c '
  mount --bind "$work/system-nsis" /usr/share/nsis
  run_sh $nsis_readme 1 nsis
  for target in x86-ansi x86-unicode amd64-unicode; do
    snippet_installer system-plugin-$target $target "$plugin_snippet"
    snippet_installer system-dll-$target $target "$dll_snippet"
  done' || fail "the system NSIS's copy command, or makensis after it"
[ ! -e /usr/share/nsis/Plugins/x86-unicode/nsInstallStats.dll ] || fail "the machine's NSIS was changed"
for target in x86-ansi x86-unicode amd64-unicode; do
  for way in plugin dll; do
    wine "$work/nsis-system-$way-$target.exe"
    expect_report "system NSIS, $way, $target" "$value" "$work/nsis-system-$way-$target.txt"
  done
done
ran $nsis_readme 1
# A folder of its own, the unpacked archive: each snippet in each target,
# for the product installed, not installed, and without its INI file, which
# gives the item with an empty value and no error flag.
for target in x86-ansi x86-unicode amd64-unicode; do
  snippet_installer own-plugin-$target $target "$plugin_snippet" "$(block $nsis_readme 2 nsis)"
  snippet_installer own-dll-$target $target "$dll_snippet" "$(block $nsis_readme 2 nsis)"
done
while read -r state expected; do
  product "$state"
  for target in x86-ansi x86-unicode amd64-unicode; do
    for way in plugin dll; do
      wine "$work/nsis-own-$way-$target.exe"
      expect_report "own folder, $way, $target, product $state" "$expected" "$work/nsis-own-$way-$target.txt"
    done
  done
done <<ROWS
installed $value
absent none
no_ini TestID=
ROWS
# Characters that the ANSI code page (Wine's 1252 here) lacks, one of them
# a look-alike of "\" and one of ".": "?" for each in an x86-ansi installer
# through installstats.nsh.
{ printf '\xff\xfe'; printf '[Common]\r\nCompatibleInstall=a＼b．c\r\n' | iconv -f UTF-8 -t UTF-16LE; } \
  >"$WINEPREFIX/drive_c/ProgramData/Quelt/quelt5.ini"
wine "$work/nsis-own-dll-x86-ansi.exe"
expect_report "own folder, dll, x86-ansi, look-alikes" "TestID=a?b?c" "$work/nsis-own-dll-x86-ansi.txt"
product installed
ran $nsis_readme 2
ran $nsis_readme 3
ran $nsis_readme 4
run_sh $nsis_readme 5 nsis/Examples/installstats
run_bat $nsis_readme 6 nsis/Examples/installstats
expect_report "example.nsi's installer" "$value" "$WINEPREFIX/drive_c/report.txt"
expect_report "example_dll.nsi's installer" "$value" "$archive/nsis/Examples/installstats/installstats-example-dll.txt"
ran $nsis_readme 5
ran $nsis_readme 6

# --- msi/wix/README.md, with README.md's log line -------------------------------
wix_readme=msi/wix/README.md
extract_blocks $wix_readme
# The snippet, in a package of its own built from the archive's top folder,
# that writes the property to the registry.
{
  cat <<'WXS'
<?xml version="1.0" encoding="utf-8"?>
<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">
  <Product Id="*" Name="installstats snippet" Language="1033" Version="1.0.0"
           Manufacturer="installstats" UpgradeCode="2b8e5c1e-7a4f-4f0e-9a43-0d6b5a5f1c11">
    <Package InstallerVersion="200" Compressed="yes" InstallScope="perMachine" />
    <Media Id="1" Cabinet="snippet.cab" EmbedCab="yes" />
WXS
  cat "$(block $wix_readme 2 xml)"
  cat <<'WXS'
    <Directory Id="TARGETDIR" Name="SourceDir">
      <Component Id="Report" Guid="6f1d8c53-3b0e-4a5e-8d0c-1f2e3d4c5b6a">
        <RegistryValue Root="HKLM" Key="Software\installstats snippet" Name="TestID"
                       Type="string" Value="[INSTALLSTATS_TESTID]" KeyPath="yes" />
      </Component>
    </Directory>
    <Feature Id="Snippet" Level="1"><ComponentRef Id="Report" /></Feature>
  </Product>
</Wix>
WXS
} >"$archive/snippet.wxs"
(cd "$archive" && wixl -o snippet.msi snippet.wxs) || fail "wixl could not build the WiX snippet"
wine msiexec /i "$(winepath -w "$archive/snippet.msi")" /qn || fail "the WiX snippet's package did not install"
got=$(wine reg query 'HKLM\Software\installstats snippet' /v TestID /reg:32 | tr -d '\r' |
      sed -n -E 's/^ *TestID +REG_SZ +/TestID=/p')
wine msiexec /x "$(winepath -w "$archive/snippet.msi")" /qn || true
[ "$got" = "$value" ] || fail "the WiX snippet's package reported '$got'"
ran $wix_readme 2
run_sh $wix_readme 3 msi/wix
[ -f "$archive/msi/wix/example-x64.msi" ] || fail "no example-x64.msi"
# The silent installation with its log, with the product and without: the
# log holds the README's lines, and the report the property.
log_lines=$(block $wix_readme 1 text)
while read -r state line expected; do
  product "$state"
  run_bat $wix_readme 4 msi/wix
  got=$(wine reg query 'HKLM\Software\installstats WiX example' /v TestID /reg:32 | tr -d '\r' |
        sed -n -E 's/^ *TestID +REG_SZ +//p')
  wine msiexec /x "$(winepath -w "$archive/msi/wix/example.msi")" /qn || true
  [ "$got" = "$expected" ] || fail "example.msi, product $state, reported '$got', not '$expected'"
  grep -q -F -x "$(sed -n "${line}p" "$log_lines")" <(tr -d '\r' <"$archive/msi/wix/install.log") ||
    fail "install.log, product $state, lacks the README's line $line"
  [ "$state" = absent ] ||
    grep -q -F -x -f "$(block $readme 2 text)" <(tr -d '\r' <"$archive/msi/wix/install.log") ||
    fail "install.log lacks README.md's log line"
done <<'ROWS'
installed 1 5.2.0.1184
absent 2 none
ROWS
product installed
ran $wix_readme 1
ran $wix_readme 3
ran $wix_readme 4
ran $readme 2

# --- innosetup/README.md --------------------------------------------------------
inno_readme=innosetup/README.md
extract_blocks $inno_readme
# On Windows: ISCC on PATH, which Wine's WINEPATH gives, and a display, which
# the null driver stands in for here.
wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null
timeout 60 wineserver -w
WINEPATH=$(winepath -w "$(dirname "$clone/build/.cache/innosetup/node_modules/innosetup/bin/ISCC.exe")") \
  run_bat $inno_readme 1 innosetup
expect_report "Inno Setup's example" "$value" "$WINEPREFIX/drive_c/report.txt"
ran $inno_readme 1
# Under Wine: the block sets the driver itself.
wine reg delete 'HKCU\Software\Wine\Drivers' /v Graphics /f >/dev/null
timeout 60 wineserver -w
run_sh $inno_readme 2 innosetup
expect_report "Inno Setup's example under Wine" "$value" "$WINEPREFIX/drive_c/report.txt"
ran $inno_readme 2

# Every block of every README, and no README left out.
readmes=$(cd "$archive" && find . -name README.md | sed 's|^\./||' | LC_ALL=C sort)
blocks_total=0
for name in $readmes; do
  [ -n "${readmes_read[$name]:-}" ] || fail "$name: not read"
  for path in "$blocks/$name"/*; do
    number=$(basename "${path%.*}")
    [ -n "${blocks_run[$name/$number]:-}" ] || fail "$name: block $number is not run"
    blocks_total=$((blocks_total + 1))
  done
done
echo "ok: all $blocks_total blocks of the $(echo $readmes | wc -w) READMEs run as written"
