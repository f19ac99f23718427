#!/usr/bin/env bash
# install_and_find.sh BUILD_TREE WORK_DIR HOST_SOURCE C_COMPILER HOST_FLAGS LIBDIR INCLUDEDIR
# Sets the install folders of the package's build tree (configured and built
# once, by build_package.sh) to LIBDIR and INCLUDEDIR, stages the package with
# DESTDIR for the prefix /usr, and builds and runs a host against the staged
# files through find_package and through pkg-config. The staged tree lies
# elsewhere than its prefix, so this also shows it is relocatable.
set -euo pipefail
build=$1 work=$2 host_source=$3 cc=$4 host_flags=$5 libdir=$6 includedir=$7

fail() {
  echo "install_and_find: $*" >&2
  exit 1
}

rm -rf "$work"
mkdir -p "$work"
# The folders change what is installed where, and no object: the build that
# follows only brings the tree up to date.
cmake "$build" -DCMAKE_INSTALL_LIBDIR="$libdir" -DCMAKE_INSTALL_INCLUDEDIR="$includedir" >/dev/null
cmake --build "$build" --target installstats statsdump >/dev/null
DESTDIR=$work/stage cmake --install "$build" >/dev/null
usr=$work/stage/usr
lib=$usr/$libdir

# The versioned shared object with its SONAME and the usual links.
version=$(sed -n -E 's/^Version: //p' "$lib/pkgconfig/installstats.pc")
major=${version%%.*}
[ -f "$lib/libinstallstats.so.$version" ] || fail "no $lib/libinstallstats.so.$version"
[ "$(readlink "$lib/libinstallstats.so.$major")" = "libinstallstats.so.$version" ] ||
  fail "libinstallstats.so.$major does not link to libinstallstats.so.$version"
[ "$(readlink "$lib/libinstallstats.so")" = "libinstallstats.so.$major" ] ||
  fail "libinstallstats.so does not link to libinstallstats.so.$major"
readelf -d "$lib/libinstallstats.so.$version" | grep -q -F "Library soname: [libinstallstats.so.$major]" ||
  fail "the SONAME is not libinstallstats.so.$major"
for header in installstats.h installstats_version.h; do
  [ -f "$usr/$includedir/$header" ] || fail "no $usr/$includedir/$header"
done
[ -f "$usr/share/man/man1/statsdump.1" ] || fail "no manual page"
"$usr/bin/statsdump" --version | grep -q -x -F "statsdump $version" || fail "statsdump --version"

# An empty prefix: the product is not installed there, so mode 1 gives an empty set.
mkdir -p "$work/wine"
export WINEPREFIX=$work/wine

# check_host NAME HOST: the host runs, and needs the library by its SONAME.
check_host() {
  readelf -d "$2" | grep -q -F "Shared library: [libinstallstats.so.$major]" ||
    fail "the $1 host does not need libinstallstats.so.$major"
  LD_LIBRARY_PATH=$lib "$2" || fail "the $1 host failed"
}

cmake -S "$host_source" -B "$work/cmake-host" -DCMAKE_PREFIX_PATH="$usr" \
  -DCMAKE_C_COMPILER="$cc" -DCMAKE_C_FLAGS="$host_flags" >/dev/null
cmake --build "$work/cmake-host" >/dev/null
check_host find_package "$work/cmake-host/host"

export PKG_CONFIG_PATH=$lib/pkgconfig
[ "$(realpath "$(pkg-config --variable=prefix installstats)")" = "$(realpath "$usr")" ] ||
  fail "pkg-config gives the prefix $(pkg-config --variable=prefix installstats), not $usr"
# shellcheck disable=SC2046,SC2086
"$cc" -std=c99 -Wall -Wextra -Werror $host_flags -o "$work/pkg-config-host" "$host_source/host.c" \
  $(pkg-config --cflags --libs installstats)
check_host pkg-config "$work/pkg-config-host"
