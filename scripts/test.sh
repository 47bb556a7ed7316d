#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test layer:
#   1. the host build (g++): unit, end-to-end, client, Java (-Xcheck:jni),
#      install and fuzz-corpus replay tests, then the Node.js, PostgreSQL and
#      Python packages built on it and their tests;
#   2. the same tests built with clang under AddressSanitizer and
#      UndefinedBehaviorSanitizer;
#   3. the concurrent-callers test under ThreadSanitizer;
#   4. each fuzz target for a bounded time (FUZZ_SECONDS, default 30);
#   5. the engine cross-built for aarch64 and armhf, run under qemu-user.
# With --quick only layer 1 runs.
set -euo pipefail
cd "$(dirname "$0")/.."
export CTEST_OUTPUT_ON_FAILURE=1
jobs="$(nproc)"
build="${BUILD_DIR:-build}"

echo "== host build and tests"
scripts/setup.sh
scripts/build.sh
ctest --test-dir "$build" --parallel "$jobs" --timeout 900
bindings/postgres/test.sh "$build"
bindings/python/test.sh "$build"
bindings/node/test.sh "$build"
[ "${1:-}" = "--quick" ] && exit 0

echo "== sanitizers (clang: the host build above is g++)"
CC=clang CXX=clang++ BUILD_DIR=build-asan scripts/build.sh -DQEV_SANITIZE=ON
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --parallel "$jobs" --timeout 900

echo "== concurrent callers under ThreadSanitizer (clang)"
CC=clang CXX=clang++ BUILD_DIR=build-tsan scripts/build.sh -DQEV_TSAN=ON -DQEV_BUILD_TOOLS=OFF
TSAN_OPTIONS=halt_on_error=1 build-tsan/tests/dataset_tests --gtest_filter='Threads.*'

echo "== fuzz targets (clang, libFuzzer, ASan + UBSan), ${FUZZ_SECONDS:-30} s each"
fuzz/run.sh "${FUZZ_SECONDS:-30}" "$PWD/build-fuzz"

echo "== ARM under qemu-user"
scripts/setup.sh --arm
for target in aarch64-linux-gnu arm-linux-gnueabihf; do
  echo "-- $target"
  BUILD_DIR="build-$target" scripts/build.sh \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/$target.cmake" -DQEV_BUILD_TOOLS=OFF
  ctest --test-dir "build-$target" --parallel "$jobs" --timeout 900
done
