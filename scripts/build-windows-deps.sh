#!/usr/bin/env bash
# Builds, for the Windows cross build, the libraries Debian has no MinGW package of, from Debian's
# own sources: simdjson and PCRE2 (`apt-get source`) and GoogleTest (the sources Debian's
# googletest package installs in /usr/src/googletest). Installs them into the folder given
# (build-windows/deps by default); a library already installed there is not built again.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
deps=$(realpath -m "${1:-build-windows/deps}")
mkdir -p "$deps/src"
jobs=$(nproc)
toolchain=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/MinGW.cmake" -DQOXA_WINDOWS_DEPS="$deps"
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$deps" -DBUILD_SHARED_LIBS=OFF)

# The newest version of a source package that apt can fetch (a security update's sources may be
# missing from the mirror while its binaries are there).
fetch_source() {
  local package=$1
  if ls -d "$deps/src/$package"-*/ >/dev/null 2>&1; then return; fi
  local version
  for version in $(apt-cache showsrc "$package" | sed -n 's/^Version: //p' | sort -rV); do
    if (cd "$deps/src" && apt-get source -q "$package=$version" >/dev/null 2>&1); then return; fi
  done
  echo "the Debian sources of $package could not be fetched" >&2
  return 1
}

build() {  # name, source folder, cmake arguments...
  local name=$1 source=$2
  shift 2
  [ -f "$deps/.built-$name" ] && return
  cmake -S "$source" -B "$deps/build/$name" "${toolchain[@]}" "$@" >/dev/null
  cmake --build "$deps/build/$name" -j"$jobs" >/dev/null
  cmake --install "$deps/build/$name" >/dev/null
  touch "$deps/.built-$name"
}

fetch_source simdjson
build simdjson "$(ls -d "$deps"/src/simdjson-*/ | head -1)" -DSIMDJSON_DEVELOPER_MODE=OFF -DSIMDJSON_ENABLE_THREADS=ON

fetch_source pcre2
build pcre2 "$(ls -d "$deps"/src/pcre2-*/ | head -1)" -DPCRE2_BUILD_PCRE2_8=ON -DPCRE2_BUILD_PCRE2_16=OFF \
  -DPCRE2_BUILD_PCRE2_32=OFF -DPCRE2_BUILD_TESTS=OFF -DPCRE2_BUILD_PCRE2GREP=OFF -DPCRE2_SUPPORT_LIBBZ2=OFF \
  -DPCRE2_SUPPORT_LIBZ=OFF -DPCRE2_SUPPORT_LIBEDIT=OFF -DPCRE2_SUPPORT_LIBREADLINE=OFF

build googletest /usr/src/googletest -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON -Dgtest_disable_pthreads=OFF
