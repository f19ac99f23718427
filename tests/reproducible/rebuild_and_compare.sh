#!/usr/bin/env bash
# rebuild_and_compare.sh SOURCE_DIR BUILD_DIR WORK_DIR TOOLCHAIN_NAME BUILD_TYPE FILE...
# Copies the source tree to another folder, builds the Windows DLL and
# statsdump.exe there in a tree of another name, and compares each FILE of the
# tree under test, BUILD_DIR, with the file at the same place in the second
# build, byte for byte.
set -euo pipefail
source_dir=$1 build_dir=$2 work=$3 toolchain=$4 build_type=$5
shift 5

rm -rf "$work"
copy=$work/another/place/for/the/source
mkdir -p "$copy"
tar -C "$source_dir" --exclude=./build --exclude=./.git -cf - . | tar -C "$copy" -xf -
cmake -S "$copy" -B "$work/second-build" -DCMAKE_TOOLCHAIN_FILE="$copy/cmake/$toolchain" \
  -DCMAKE_BUILD_TYPE="$build_type" -DINSTALLSTATS_BUILD_TESTS=OFF >/dev/null
cmake --build "$work/second-build" --target installstats statsdump >/dev/null

failures=0
for file in "$@"; do
  name=${file#"$build_dir"/}
  again=$work/second-build/$name
  if [ ! -f "$again" ]; then
    echo "FAILED: the second build made no $name"
    failures=$((failures + 1))
  elif cmp -s "$file" "$again"; then
    echo "same: $name ($(stat -c %s "$file") bytes)"
  else
    echo "FAILED: $name differs between the two builds:"
    cmp -l "$file" "$again" | head -n 10
    failures=$((failures + 1))
  fi
done
rm -rf "$work"
[ "$failures" -eq 0 ]
