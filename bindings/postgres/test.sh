#!/usr/bin/env bash
# Builds and installs the PostgreSQL extension against the main build
# (default "build"), starts a throw-away server in a temporary folder (as an
# unprivileged user when run as root), runs the regression suite
# (make installcheck) and stops the server again.
#   bindings/postgres/test.sh [build]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="$(cd "$root" && cd "${1:-build}" && pwd)"

echo "== PostgreSQL extension"
sudo=""
[ "$(id -u)" = 0 ] || sudo="sudo"
make -s -C "$here" QEV_BUILD="$build" clean
make -s -C "$here" QEV_BUILD="$build"
$sudo make -s -C "$here" QEV_BUILD="$build" install

# shellcheck source=server.sh
. "$here/server.sh"
trap qevpg_stop EXIT
qevpg_start "$build/sample"

if ! make -s -C "$here" QEV_BUILD="$build" installcheck; then
  cat "$here/regression.diffs" 2>/dev/null || true
  exit 1
fi
