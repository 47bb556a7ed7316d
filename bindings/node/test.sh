#!/usr/bin/env bash
# Builds the Node package against a main build and runs its tests, the code
# examples of its README and the Node.js example of the repository's README,
# then packs it and installs the packed package into an empty folder:
#   bindings/node/test.sh [BUILD_DIR]   (default build, from the repository)
set -euo pipefail
cd "$(dirname "$0")"
here="$PWD"
build="$(cd ../.. && realpath "${1:-build}")"
export QEVBANK_BUILD_DIR="$build"
npm ci --no-audit --no-fund
npm run build
npm test
python3 ../../tests/docs/examples.py --lang js --run "node {file}" --suffix .js \
  --replace "require('qevbank')=require('$here')" README.md ../../README.md

# The packed package installs as it is, with no script to run, and answers.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
npm pack --silent --pack-destination "$work" >/dev/null
(cd "$work" && npm init -y >/dev/null && npm install --offline --no-audit --no-fund --foreground-scripts \
  ./qevbank-*.tgz >install.log 2>&1) || { cat "$work/install.log"; exit 1; }
if grep -qi "script" "$work/install.log"; then
  echo "installing the packed package ran a script:" >&2
  cat "$work/install.log" >&2
  exit 1
fi
(cd "$work" && node -e "
const qev = require('qevbank');
const s = qev.open(qev.sampleDataDir);
if (s.validateAccount('089999', '66374958').resultName !== 'OK') process.exit(1);
s.close();
")
echo "packed package: installed without scripts, answers"
