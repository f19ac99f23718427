#!/usr/bin/env bash
# install_and_find.sh BUILD_TREE WORK_DIR HOST_SOURCE C_COMPILER [HOST_FLAGS]
set -euo pipefail
build_tree=$1 work=$2 host_source=$3 cc=$4 host_flags=${5:-}

rm -rf "$work"
mkdir -p "$work"
cmake --install "$build_tree" --prefix "$work/prefix" >/dev/null

# An empty prefix: the product is not installed there, so mode 1 gives an empty set.
mkdir -p "$work/wine"
export WINEPREFIX=$work/wine

cmake -S "$host_source" -B "$work/cmake-host" -DCMAKE_PREFIX_PATH="$work/prefix" \
  -DCMAKE_C_COMPILER="$cc" -DCMAKE_C_FLAGS="$host_flags" >/dev/null
cmake --build "$work/cmake-host" >/dev/null
"$work/cmake-host/host"

export PKG_CONFIG_PATH=$work/prefix/lib/pkgconfig
# shellcheck disable=SC2046,SC2086
"$cc" -std=c99 -Wall -Wextra -Werror $host_flags -o "$work/pkg-config-host" "$host_source/host.c" \
  $(pkg-config --cflags --libs installstats)
LD_LIBRARY_PATH=$work/prefix/lib "$work/pkg-config-host"
