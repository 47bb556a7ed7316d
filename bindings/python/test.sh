#!/usr/bin/env bash
# Builds the Python package against a main build (the folder given, default
# "build") into a fresh virtual environment and runs its tests there.
# Debian's own interpreter is used: it has the python3-* packages the build
# and the tests need, whatever python3 comes first on PATH.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
top="$(cd "$here/../.." && pwd)"
build="${1:-build}"
case "$build" in /*) ;; *) build="$top/$build" ;; esac
python="${QEVBANK_PYTHON:-/usr/bin/python3}"

venv="$build/python-venv"
rm -rf "$venv"
"$python" -m venv --system-site-packages "$venv"
QEVBANK_BUILD_DIR="$build" "$venv/bin/python" -m pip install --quiet --no-build-isolation --no-index \
  --disable-pip-version-check "$here"
# From outside the source folder, so that the installed package is the one tested.
cd "$build"
QEVBANK_BUILD_DIR="$build" "$venv/bin/python" -m pytest -q -p no:cacheprovider "$here/tests"

# The examples of this package's README and the Python example of the
# repository's README, run and their output compared.
"$venv/bin/python" "$top/tests/docs/examples.py" --lang python --run "$venv/bin/python {file}" --suffix .py \
  --cwd "$build" "$here/README.md" "$top/README.md"
