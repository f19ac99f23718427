#!/usr/bin/env bash
# fresh_copy_demo.sh SOURCE WORK: copies the files of the git checkout SOURCE
# that a clone of it would hold (tracked ones as they stand, and new ones not
# ignored) into WORK/source, runs scripts/demo there, and fails when it fails
# or prints a line with a warning or an error in it.
set -uo pipefail
source=$1 work=$2

rm -rf "$work"
mkdir -p "$work/source"
if ! git -C "$source" ls-files -z --cached --others --exclude-standard |
  (cd "$source" && xargs -0 tar -cf - --no-recursion --) | tar -xf - -C "$work/source"; then
  echo "cannot copy the checkout $source"
  exit 1
fi
# Inno Setup's compiler, which scripts/setup would fetch again, as the checkout
# already holds it.
if [ -d "$source/build/.cache" ]; then
  mkdir -p "$work/source/build"
  cp -a "$source/build/.cache" "$work/source/build/"
fi

"$work/source/scripts/demo" >"$work/demo.out" 2>&1
status=$?
cat "$work/demo.out"
if [ "$status" -ne 0 ]; then
  echo "FAIL: scripts/demo exited with $status"
  exit 1
fi
if grep -n -i -E 'warning|error' "$work/demo.out"; then
  echo "FAIL: scripts/demo printed the lines above"
  exit 1
fi
grep -q '^All builds print the same\.$' "$work/demo.out" || {
  echo "FAIL: scripts/demo did not end with its summary"
  exit 1
}
echo "scripts/demo printed no warning or error"
rm -rf "$work"
