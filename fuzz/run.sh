#!/bin/sh
# Builds the fuzz targets with clang, libFuzzer, ASan and UBSan and runs each
# for a bounded time, starting from its checked-in corpus.  Fails on any
# finding; the input that failed is left in the output folder (copy it into
# fuzz/corpus/<target>/ as a regression file once the fault is fixed).
#
#   fuzz/run.sh [seconds per target] [build folder]
set -eu

here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(dirname "$here")
seconds=${1:-45}
build=${2:-${QEV_FUZZ_BUILD:-/tmp/qevbank-fuzz-build}}
targets="dataset validate update text signature text_pack csv_round_trip search_index directory_file server_request"

cmake -S "$source_dir" -B "$build" -G Ninja \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DQEV_SANITIZE=ON -DQEV_FUZZ=ON >/dev/null
for t in $targets; do
  cmake --build "$build" --target "fuzz_$t" >"$build/fuzz-build.log" 2>&1 || {
    cat "$build/fuzz-build.log"
    exit 1
  }
done

out="$build/fuzz-out"
status=0
for t in $targets; do
  work="$out/$t/corpus"
  rm -rf "$out/$t"
  mkdir -p "$work"
  echo "== fuzz_$t: $seconds s"
  # New inputs go to the work folder; the checked-in corpus is only read.
  if ! ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
       UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
       "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
         -max_len=65536 -print_final_stats=1 -artifact_prefix="$out/$t/" \
         "$work" "$here/corpus/$t" >"$out/$t/log" 2>&1; then
    echo "fuzz_$t: FINDING (see $out/$t/log and $out/$t/crash-* / timeout-* / leak-*)"
    tail -40 "$out/$t/log"
    status=1
  fi
  grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "$out/$t/log" || true
done
exit $status
