#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test with ctest.
#   ./test.sh             Release build in build/
#   ./test.sh --sanitize  AddressSanitizer and UndefinedBehaviorSanitizer build in build-asan/
#   ./test.sh --werror    compiler warnings are errors (what .ci/run does); combines with the others
#   ./test.sh --windows   the Windows build of the libraries without Qt, the CLI and their tests in
#                         build-windows/ (MinGW-w64), the tests run under Wine, and the CLI's output
#                         compared byte for byte with the Linux build's (build/, built if needed)
set -euo pipefail
cd "$(dirname "$0")"

build_dir=build
cmake_args=(-DCMAKE_BUILD_TYPE=Release)
werror=OFF
windows=0
for option in "$@"; do
  case "$option" in
    --sanitize)
      build_dir=build-asan
      cmake_args=(-DCMAKE_BUILD_TYPE=Debug -DQOXA_SANITIZE=ON -DQOXA_BUILD_BENCH=OFF)
      ;;
    --werror) werror=ON ;;
    --windows) windows=1 ;;
    *)
      echo "usage: $0 [--sanitize | --windows] [--werror]" >&2
      exit 2
      ;;
  esac
done

./scripts/install-deps.sh

if [ "$windows" -eq 1 ]; then
  ./scripts/install-windows-deps.sh
  ./scripts/build-windows-deps.sh build-windows/deps
  # The Linux CLI the Windows one is compared with.
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DQOXA_WERROR="$werror" >/dev/null
  cmake --build build -j"$(nproc)" --target qoxa-json-cli
  deps=$PWD/build-windows/deps
  PKG_CONFIG_LIBDIR="$deps/lib/pkgconfig" cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/MinGW.cmake" \
    -DQOXA_WINDOWS_DEPS="$deps" -DCMAKE_BUILD_TYPE=Release -DQOXA_BUILD_WINDOW=OFF -DQOXA_BUILD_BENCH=OFF \
    -DQOXA_WERROR="$werror" >/dev/null
  cmake --build build-windows -j"$(nproc)"
  export WINEPREFIX=$PWD/build-windows/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
  [ -f "$WINEPREFIX/system.reg" ] || "$wine" wineboot --init >/dev/null 2>&1
  ctest --test-dir build-windows --output-on-failure -j"$(nproc)"
  ./scripts/compare-windows-cli.sh build/cli/qoxa-json-cli build-windows/cli/qoxa-json-cli.exe "$wine"
  exit 0
fi

cmake -S . -B "$build_dir" "${cmake_args[@]}" -DQOXA_WERROR="$werror" >/dev/null
cmake --build "$build_dir" -j"$(nproc)"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build_dir" --output-on-failure -j"$(nproc)"
