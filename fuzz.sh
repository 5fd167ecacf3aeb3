#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ (clang 16, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) in build-fuzz/ and runs each in turn.
#   ./fuzz.sh [SECONDS] [TARGET...]
# SECONDS is the run time of each target (default 10); TARGET names limit the run to those
# targets (default: all). Each target starts from its seeds in fuzz/corpus/<target>/ and keeps
# what it adds in build-fuzz/corpus/<target>/; an input that fails is written to
# build-fuzz/findings/ and the script exits 1 after the other targets have run.
set -euo pipefail
cd "$(dirname "$0")"

seconds=${1:-10}
[ $# -gt 0 ] && shift
if ! [[ "$seconds" =~ ^[0-9]+$ ]]; then
  echo "usage: $0 [SECONDS] [TARGET...]" >&2
  exit 2
fi

./scripts/install-deps.sh
./scripts/install-deps.sh --fuzz
if command -v ccache >/dev/null; then
  export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
fi

# jy_native_answers compares with the jy engine users run: the worker built by the ordinary
# compiler without instrumentation, in a folder of its own.
cmake -S . -B build-fuzz-worker -DCMAKE_BUILD_TYPE=Release -DQOXA_BUILD_WINDOW=OFF -DQOXA_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz-worker -j"$(nproc)" --target qoxa-jy-worker
export QOXA_JY_WORKER="$PWD/build-fuzz-worker/scripthost/worker/qoxa-jy-worker"

export CC=clang-16 CXX=clang++-16
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQOXA_FUZZ=ON >/dev/null
cmake --build build-fuzz -j"$(nproc)"

# Reports name the source lines of a failure.
[ -x /usr/lib/llvm-16/bin/llvm-symbolizer ] && export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-16/bin/llvm-symbolizer

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for program in build-fuzz/fuzz/fuzz_*; do targets+=("${program##*/fuzz_}"); done
fi
mkdir -p build-fuzz/findings
failed=()
for target in "${targets[@]}"; do
  corpus=build-fuzz/corpus/$target
  mkdir -p "$corpus" "fuzz/corpus/$target"
  echo "== $target: ${seconds} s"
  if ! build-fuzz/fuzz/fuzz_"$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -max_len=16384 \
    -dict=fuzz/json.dict -print_final_stats=1 -artifact_prefix=build-fuzz/findings/"$target"- "$corpus" "fuzz/corpus/$target" \
    >"build-fuzz/$target.log" 2>&1; then
    failed+=("$target")
    tail -n 60 "build-fuzz/$target.log"
  fi
  grep -E '^stat::number_of_executed_units|^Done ' "build-fuzz/$target.log" || true
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz targets that failed: ${failed[*]} (inputs in build-fuzz/findings/)" >&2
  exit 1
fi
echo "every fuzz target ran ${seconds} s without a finding"
