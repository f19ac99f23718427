#!/usr/bin/env bash
# build_package.sh SOURCE BUILD_TREE [CMAKE_ARGS...]
# Configures and builds the native package once for the install tests, for
# the prefix /usr and without the tests.
set -euo pipefail
source=$1 build=$2
shift 2
rm -rf "$build"
cmake -S "$source" -B "$build" -DINSTALLSTATS_BUILD_TESTS=OFF -DCMAKE_INSTALL_PREFIX=/usr "$@" \
  >/dev/null
cmake --build "$build" --target installstats statsdump >/dev/null
