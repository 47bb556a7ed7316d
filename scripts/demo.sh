#!/usr/bin/env bash
# Sets up the machine, builds everything and shows what the engine reads from
# the sample data set.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
build="${BUILD_DIR:-build}"
"$build/tools/qevbuild/qevbuild" info "$build/sample"
