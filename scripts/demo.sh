#!/usr/bin/env bash
# Sets up the machine, builds everything and takes a short tour of the sample
# data set with the qevbank client.  What the set-up and the build print goes
# to $build/demo.log; a single line shows how far they are.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build}"
mkdir -p "$build"
log="$build/demo.log"
: > "$log"

# The one line, redrawn on a terminal; elsewhere each stage on a line of its own.
if [ -t 1 ]; then
  show() { printf '\r\033[K%s' "$1"; }
  done_line() { printf '\r\033[K%s\n' "$1"; }
else
  show() { :; }
  done_line() { printf '%s\n' "$1"; }
fi

# Runs a stage with its output in the log, showing the build's [done/total]
# counts as they come; on failure, the end of the log.
stage() {
  local name="$1"
  shift
  show "$name ..."
  printf '\n== %s: %s\n' "$name" "$*" >> "$log"
  if ! "$@" 2>&1 | tee -a "$log" | while IFS= read -r line; do
        case "$line" in
          \[*/*\]*) show "$name ${line%%]*}]" ;;
        esac
      done; then
    done_line "$name failed; the end of $log:"
    tail -n 30 "$log"
    exit 1
  fi
  done_line "$name: done (the output is in $log)"
}

stage "Setting up" scripts/setup.sh
stage "Building" scripts/build.sh

qevbank() { "$build/tools/cli/qevbank" --data "$build/sample" "$@"; }
step() { printf '\n$ qevbank %s\n' "$*"; qevbank "$@" || true; }

printf '\n'
"$build/tools/qevbuild/qevbuild" info "$build/sample"
step --version
step lookup 040043
step lookup "DG2 1HP"
step lookup "Northern Example" --limit 5
step lookup --town Leeds
step show --key 2
step redirects 040071
step validate 08-99-99 66374958
step validate 089999 66374959
step iban "DE89 3704 0044 0532 0130 00"
step card "4111 1111 1111 1111" 12/30
step card 4111111111111112 12/30
