#!/usr/bin/env bash
# Sets up the machine, builds everything and takes a short tour of the sample
# data set with the qevbank client.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
build="${BUILD_DIR:-build}"
qevbank() { "$build/tools/cli/qevbank" --data "$build/sample" "$@"; }
step() { printf '\n$ qevbank %s\n' "$*"; qevbank "$@" || true; }

"$build/tools/qevbuild/qevbuild" info "$build/sample"
step lookup 040043
step lookup "DG2 1HP"
step lookup "Northern Example" --limit 5
step show --key 2
step redirects 040071
step validate 08-99-99 66374958
step validate 089999 66374959
step iban "DE89 3704 0044 0532 0130 00"
step card "4111 1111 1111 1111" 12/30
step card 4111111111111112 12/30
