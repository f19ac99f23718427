#!/usr/bin/env bash
# release_tests.sh STEP SOURCE_DIR WORK_DIR VERSION
# The release archive, checked in steps that share one release build:
#   build           clones SOURCE_DIR at its commit into WORK_DIR/clone and
#                   runs its scripts/release into WORK_DIR/out: the one build
#                   of both Windows trees, which the later steps reuse
#   content         the archive lists exactly the release layout, each PE of
#                   the right machine, and its SHA256SUMS (inside and beside)
#                   verify; the output folder holds those two files alone,
#                   the build trees being in the clone's build/; --help
#                   prints the usage and exits 0
#   committed_only  a stray file and edited tracked files in the clone leave
#                   the next archive the same, byte for byte
#   hosts           C hosts linked against each import library of the
#                   archive run under Wine and print the item
#   signing         a release signed with a throwaway certificate: every PE
#                   verifies, the password is on no command line and in no
#                   output, and the signed DLL still gives the item
#   installer_examples
#                   the archive's WiX example, built with wixl for x86 and
#                   x64, and its Inno Setup example, compiled with ISCC, each
#                   from its own folder of the unpacked archive, give the item
#   readme_commands every fenced block of every README in the archive, run as
#                   written (readme_commands.sh)
# The steps after build need a win64 Wine prefix in $WINEPREFIX.
set -euo pipefail
step=$1 source_dir=$2 work=$3 version=$4
top=installstats-$version-windows
zip_name=$top.zip
clone=$work/clone out=$work/out
first=$work/first.zip
value=TestID=5.2.0.1184

fail() {
  echo "FAIL: $*"
  exit 1
}

# unpack ZIP DIR: a fresh copy of the archive's files in DIR/$top.
unpack() {
  rm -rf "$2"
  mkdir -p "$2"
  /usr/bin/python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "$1" "$2"
}

# The product, in the prefix's 32-bit view.
install_product() {
  mkdir -p "$WINEPREFIX/drive_c/ProgramData/Quelt"
  printf '[Common]\r\nCompatibleInstall=5.2.0.1184\r\n' >"$WINEPREFIX/drive_c/ProgramData/Quelt/quelt5.ini"
  wine reg add 'HKLM\Software\QUELT Software\Quelt' /v DataFolder /t REG_SZ \
    /d 'C:\ProgramData\Quelt' /f /reg:32 >/dev/null
}

# expect_item NAME PROGRAM [ARGS...]: PROGRAM, run under Wine, prints the item.
expect_item() {
  local name=$1 got
  shift
  got=$(wine "$@" | tr -d '\r') || fail "$name: exit status $?"
  [ "$got" = "$value" ] || fail "$name: printed '$got', not '$value'"
  echo "ok: $name: $got"
}

case $step in
  build)
    rm -rf "$work"
    mkdir -p "$work"
    git clone --quiet --no-hardlinks "$source_dir" "$clone"
    git -C "$clone" checkout --quiet --detach "$(git -C "$source_dir" rev-parse HEAD)"
    "$clone/scripts/release" "$out"
    cp "$out/$zip_name" "$first"
    ;;

  content)
    expected="CHANGELOG.md LICENSE README.md SHA256SUMS
      include/installstats.h include/installstats_version.h
      innosetup/README.md innosetup/example.iss
      msi/wix/README.md msi/wix/example.wxs
      msi/x64/InstallStatsCA.dll:x86-64 msi/x86/InstallStatsCA.dll:i386
      nsis/Examples/installstats/example.nsi nsis/Examples/installstats/example_dll.nsi
      nsis/Include/installstats.nsh
      nsis/Plugins/amd64-unicode/nsInstallStats.dll:x86-64
      nsis/Plugins/x86-ansi/nsInstallStats.dll:i386
      nsis/Plugins/x86-unicode/nsInstallStats.dll:i386
      nsis/README.md
      x64/installstats.def x64/installstats.dll:x86-64 x64/installstats.lib
      x64/libinstallstats.dll.a x64/statsdump.exe:x86-64
      x86/installstats.def x86/installstats.dll:i386 x86/installstats.lib
      x86/libinstallstats.dll.a x86/statsdump.exe:i386"
    # The listing in archive order, each PE with its machine type.
    listing=$(/usr/bin/python3 - "$first" <<'PY'
import struct, sys, zipfile

machines = {0x14C: "i386", 0x8664: "x86-64"}
with zipfile.ZipFile(sys.argv[1]) as archive:
    for name in archive.namelist():
        data = archive.read(name)
        if data[:2] == b"MZ":
            pe = struct.unpack_from("<I", data, 0x3C)[0]
            name += ":" + machines.get(struct.unpack_from("<H", data, pe + 4)[0], "unknown")
        print(name)
PY
    )
    expected_listing=$(printf '%s\n' $expected | sed "s|^|$top/|")
    if [ "$listing" != "$expected_listing" ]; then
      diff <(echo "$expected_listing") <(echo "$listing") || true
      fail "the archive's listing differs from the release layout"
    fi
    (cd "$out" && sha256sum --quiet -c SHA256SUMS) || fail "the SHA256SUMS beside the archive"
    unpack "$first" "$work/content"
    (cd "$work/content/$top" && sha256sum --quiet -c SHA256SUMS) || fail "the SHA256SUMS inside the archive"
    sums_listing=$(cd "$work/content/$top" && find . -type f ! -name SHA256SUMS | sed 's|^\./||' | LC_ALL=C sort)
    [ "$(sed 's/^[0-9a-f]*  //' "$work/content/$top/SHA256SUMS")" = "$sums_listing" ] ||
      fail "SHA256SUMS does not list every other file of the archive"
    echo "ok: $zip_name is laid out as released, and both SHA256SUMS verify"
    [ "$(ls -A "$out")" = "$(printf '%s\n' SHA256SUMS "$zip_name")" ] ||
      fail "the output folder holds more than the archive and its sums: $(ls -A "$out" | tr '\n' ' ')"
    for tree in source stage install windows-x86 windows-x64; do
      [ -d "$clone/build/release-trees/$tree" ] || fail "no $tree in the clone's build/release-trees"
    done
    echo "ok: the output folder holds $zip_name and SHA256SUMS alone; the build trees are in build/"
    status=0
    "$clone/scripts/release" --help >"$work/help.out" 2>"$work/help.err" || status=$?
    [ "$status" -eq 0 ] || fail "scripts/release --help exited $status"
    grep -q "^usage: scripts/release " "$work/help.out" || fail "scripts/release --help printed no usage"
    [ ! -s "$work/help.err" ] || fail "scripts/release --help wrote to standard error"
    status=0
    "$clone/scripts/release" --no-such-option >/dev/null 2>&1 || status=$?
    [ "$status" -eq 64 ] || fail "an unknown option exited $status, not 64"
    echo "ok: scripts/release --help prints the usage and exits 0; an unknown option exits 64"
    ;;

  committed_only)
    echo stray >"$clone/examples/nsis/installstats-example.exe"
    echo stray >"$clone/stray.txt"
    echo "edited" >>"$clone/README.md"
    echo "; edited" >>"$clone/examples/nsis/example.nsi"
    echo "#error edited" >>"$clone/src/interface/exports.cpp"
    status=0
    "$clone/scripts/release" "$out" >"$work/dirty.log" 2>&1 || status=$?
    git -C "$clone" checkout --quiet -- .
    git -C "$clone" clean --quiet -fd
    [ "$status" -eq 0 ] || { cat "$work/dirty.log"; fail "scripts/release failed in the dirty tree"; }
    grep -q "uncommitted changes are left out" "$work/dirty.log" || fail "no word of the uncommitted changes"
    cmp -s "$first" "$out/$zip_name" || fail "the archive of the dirty tree differs from the committed one"
    echo "ok: a stray file and edited tracked files leave $zip_name as it was: $(sha256sum <"$first" | cut -c1-64)"
    ;;

  hosts)
    install_product
    unpack "$first" "$work/hosts"
    archive=$work/hosts/$top
    host_source=$source_dir/tests/release/import_library_host.c
    for arch in x86 x64; do
      if [ "$arch" = x86 ]; then
        triple=i686-w64-mingw32 machine=i386 lld_options=(/safeseh:no)
        kernel32_exports="ExitProcess@4 GetStdHandle@4 WriteFile@20"
      else
        triple=x86_64-w64-mingw32 machine=i386:x86-64 lld_options=()
        kernel32_exports="ExitProcess GetStdHandle WriteFile"
      fi
      dir=$work/hosts/run-$arch
      mkdir -p "$dir"
      cp "$archive/$arch/installstats.dll" "$dir/"
      # mingw: the GNU import library, with the toolchain's start-up code.
      "$triple-gcc" -O2 -I"$archive/include" "$host_source" "$archive/$arch/libinstallstats.dll.a" \
        -o "$dir/mingw_host.exe"
      # MSVC's format: installstats.lib, read by lld-link as link.exe reads
      # it, with no C runtime; kernel32's three functions from an import
      # library of the same format.
      "$triple-gcc" -O2 -fno-stack-protector -DHOST_ENTRY=host_entry -I"$archive/include" \
        -c "$host_source" -o "$dir/host.obj"
      printf 'LIBRARY kernel32.dll\nEXPORTS\n' >"$dir/kernel32.def"
      printf '  %s\n' $kernel32_exports >>"$dir/kernel32.def"
      llvm-dlltool -m "$machine" -k -d "$dir/kernel32.def" -l "$dir/kernel32.lib"
      lld-link /nologo "${lld_options[@]}" /entry:host_entry /subsystem:console /nodefaultlib \
        /out:"$dir/msvc_host.exe" "$dir/host.obj" "$archive/$arch/installstats.lib" "$dir/kernel32.lib"
      expect_item "$arch host linked against libinstallstats.dll.a" "$dir/mingw_host.exe"
      expect_item "$arch host linked by lld-link against installstats.lib" "$dir/msvc_host.exe"
    done
    ;;

  signing)
    keys=$work/keys
    rm -rf "$keys"
    mkdir -p "$keys"
    password=pw-$(od -An -N12 -tx1 /dev/urandom | tr -d ' \n')
    printf '%s\n' "$password" >"$keys/password"
    openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=installstats test signer" \
      -addext keyUsage=critical,digitalSignature -addext extendedKeyUsage=codeSigning \
      -keyout "$keys/key.pem" -out "$keys/cert.pem" 2>/dev/null
    openssl pkcs12 -export -inkey "$keys/key.pem" -in "$keys/cert.pem" -out "$keys/signer.p12" \
      -passout "file:$keys/password"
    # Every command line that osslsigncode is given, through a stand-in
    # first on PATH.
    mkdir -p "$keys/bin"
    cat >"$keys/bin/osslsigncode" <<SHIM
#!/bin/sh
printf '%s\n' "\$*" >>"$keys/command-lines"
exec $(command -v osslsigncode) "\$@"
SHIM
    chmod +x "$keys/bin/osslsigncode"
    status=0
    PATH=$keys/bin:$PATH "$clone/scripts/release" --sign "$keys/signer.p12" --password-file "$keys/password" \
      "$out" >"$work/signed.log" 2>&1 || status=$?
    [ "$status" -eq 0 ] || { cat "$work/signed.log"; fail "the signed release failed"; }
    grep -q -- -readpass "$keys/command-lines" || fail "osslsigncode was not run"
    if grep -q -F "$password" "$keys/command-lines" "$work/signed.log"; then
      fail "the password appears on a command line or in the output"
    fi
    unpack "$out/$zip_name" "$work/signed"
    signed=$work/signed/$top
    (cd "$signed" && sha256sum --quiet -c SHA256SUMS) || fail "the signed archive's SHA256SUMS"
    # The PEs of the unsigned archive, each of which must now be signed.
    unpack "$first" "$work/unsigned"
    pes=$(cd "$work/unsigned/$top" && find . -type f \( -name '*.dll' -o -name '*.exe' \) | LC_ALL=C sort)
    [ -n "$pes" ] || fail "no PE in the archive"
    for pe in $pes; do
      osslsigncode verify -CAfile "$keys/cert.pem" -in "$signed/$pe" >"$work/verify.log" 2>&1 ||
        { cat "$work/verify.log"; fail "${pe#./} does not verify"; }
      echo "ok: ${pe#./} is signed and verifies"
    done
    install_product
    for arch in x86 x64; do
      expect_item "signed $arch/statsdump.exe with the signed DLL" \
        "$signed/$arch/statsdump.exe" "$signed/$arch/installstats.dll"
    done
    ;;

  installer_examples)
    install_product
    unpack "$first" "$work/examples"
    archive=$work/examples/$top
    # The WiX example, built from the archive's msi/wix/ as its README says,
    # for each architecture, and installed silently: the package's report
    # holds the item.
    for arch in x86 x64; do
      (cd "$archive/msi/wix" &&
        wixl -a "$arch" -D "InstallStatsCA=../$arch/InstallStatsCA.dll" -o "example-$arch.msi" example.wxs) ||
        fail "wixl could not build the archive's WiX example for $arch"
      wine msiexec /i "$(winepath -w "$archive/msi/wix/example-$arch.msi")" /qn ||
        fail "the archive's $arch WiX example did not install"
      got=$(wine reg query 'HKLM\Software\installstats WiX example' /v TestID /reg:32 | tr -d '\r' |
            sed -n -E 's/^ *TestID +REG_SZ +/TestID=/p')
      wine msiexec /x "$(winepath -w "$archive/msi/wix/example-$arch.msi")" /qn || true
      [ "$got" = "$value" ] || fail "the archive's $arch WiX example reported '$got', not '$value'"
      echo "ok: the archive's WiX example, built for $arch with its msi/$arch/InstallStatsCA.dll: $got"
    done
    # The Inno Setup example, compiled in the archive's innosetup/ with no
    # path given: it takes ../x86/installstats.dll. Its setup makes a wizard
    # window, which Wine's null display driver allows with no display; the
    # driver is taken when the prefix's processes have ended.
    wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null
    timeout 60 wineserver -w
    iscc=$clone/build/.cache/innosetup/node_modules/innosetup/bin/ISCC.exe
    (cd "$archive/innosetup" && wine "$iscc" /Q example.iss) ||
      fail "ISCC could not compile the archive's Inno Setup example"
    rm -f "$WINEPREFIX/drive_c/report.txt"
    wine "$archive/innosetup/Output/installstats-example.exe" /VERYSILENT /SUPPRESSMSGBOXES \
      '/REPORT=C:\report.txt' || fail "the archive's Inno Setup example failed"
    got=$(tr -d '\r' <"$WINEPREFIX/drive_c/report.txt")
    [ "$got" = "$value" ] || fail "the archive's Inno Setup example reported '$got', not '$value'"
    echo "ok: the archive's Inno Setup example, compiled around its x86/installstats.dll: $got"
    ;;

  readme_commands)
    source "$(dirname "$0")/readme_commands.sh"
    ;;

  *)
    echo "usage: release_tests.sh build|content|committed_only|hosts|signing|installer_examples|readme_commands SOURCE_DIR WORK_DIR VERSION" >&2
    exit 64
    ;;
esac
