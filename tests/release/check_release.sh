#!/usr/bin/env bash
# check_release.sh SOURCE_DIR WORK_DIR VERSION
# Runs scripts/release twice, into two fresh folders, one after the other: both
# archives must have the same SHA-256, list exactly the release layout in
# sorted order, hold PEs of the right machine in x86/ and x64/, and verify
# against their SHA256SUMS.
set -euo pipefail
source_dir=$1 work=$2 version=$3
rm -rf "$work"
mkdir -p "$work"
zip_name=installstats-$version-windows.zip

"$source_dir/scripts/release" "$work/first" >"$work/first.log"
"$source_dir/scripts/release" "$work/second" >"$work/second.log"
cat "$work/first.log"

first=$(sha256sum <"$work/first/$zip_name")
second=$(sha256sum <"$work/second/$zip_name")
if [ "$first" != "$second" ]; then
  echo "FAIL: the two archives differ: ${first%% *} and ${second%% *}"
  exit 1
fi
(cd "$work/first" && sha256sum -c SHA256SUMS)

top=installstats-$version
expected="$top/CHANGELOG.md
$top/LICENSE
$top/README.md
$top/examples/nsis/example.nsi
$top/examples/nsis/installstats.nsh
$top/include/installstats.h
$top/include/installstats_version.h
$top/installstats.def
$top/x64/installstats.dll
$top/x64/statsdump.exe
$top/x86/installstats.dll
$top/x86/statsdump.exe"
# The listing in archive order, each PE followed by its machine type.
listing=$(/usr/bin/python3 - "$work/first/$zip_name" <<'PY'
import struct, sys, zipfile

machines = {0x14C: "i386", 0x8664: "x86-64"}
with zipfile.ZipFile(sys.argv[1]) as archive:
    for name in archive.namelist():
        print(name)
        if name.endswith((".dll", ".exe")):
            data = archive.read(name)
            pe = struct.unpack_from("<I", data, 0x3C)[0]
            print(f"  {machines.get(struct.unpack_from('<H', data, pe + 4)[0], 'unknown')}")
PY
)
expected_listing=$(printf '%s\n' "$expected" | sed -E \
  -e 's|^(.*/x86/.*)$|\1\n  i386|' -e 's|^(.*/x64/.*)$|\1\n  x86-64|')
if [ "$listing" != "$expected_listing" ]; then
  echo "FAIL: the archive's listing differs from the release layout:"
  diff <(printf '%s\n' "$expected_listing") <(printf '%s\n' "$listing") || true
  exit 1
fi
echo "ok: $zip_name built twice alike, laid out as released, SHA256SUMS verifies"
rm -rf "$work"
