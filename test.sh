#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test with ctest.
#   ./test.sh             Release build in build/
#   ./test.sh --sanitize  AddressSanitizer and UndefinedBehaviorSanitizer build in build-asan/
#   ./test.sh --werror    compiler warnings are errors (what .ci/run does); combines with --sanitize
set -euo pipefail
cd "$(dirname "$0")"

build_dir=build
cmake_args=(-DCMAKE_BUILD_TYPE=Release)
werror=OFF
for option in "$@"; do
  case "$option" in
    --sanitize)
      build_dir=build-asan
      cmake_args=(-DCMAKE_BUILD_TYPE=Debug -DQOXA_SANITIZE=ON -DQOXA_BUILD_BENCH=OFF)
      ;;
    --werror) werror=ON ;;
    *)
      echo "usage: $0 [--sanitize] [--werror]" >&2
      exit 2
      ;;
  esac
done

./scripts/install-deps.sh
cmake -S . -B "$build_dir" "${cmake_args[@]}" -DQOXA_WERROR="$werror" >/dev/null
cmake --build "$build_dir" -j"$(nproc)"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build_dir" --output-on-failure -j"$(nproc)"
