#!/usr/bin/env bash
# Builds the Node package against a main build and runs its tests:
#   bindings/node/test.sh [BUILD_DIR]   (default build, from the repository)
set -euo pipefail
cd "$(dirname "$0")"
build="$(cd ../.. && realpath "${1:-build}")"
export QEVBANK_BUILD_DIR="$build"
npm ci --no-audit --no-fund
npm test
