#!/usr/bin/env bash
# Sets up the machine, builds everything and shows what the engine reads from
# the sample data set: the data set's tables, then one branch in full.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
build="${BUILD_DIR:-build}"
"$build/tools/qevbuild/qevbuild" info "$build/sample"
echo
echo "\$ qevbank show --key 2"
"$build/tools/cli/qevbank" --data "$build/sample" show --key 2
