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

# The README's table names every function of the extension.
for f in $(grep -o '^CREATE FUNCTION [a-z_]*' "$here/qevbank.sql.in" | cut -d' ' -f3); do
  grep -q "^| \`$f(" "$here/README.md" || { echo "README.md: no row for the function $f" >&2; exit 1; }
done

# The examples of the README and the repository's README, on a server whose
# configuration does not name the setting (as a fresh one is): each in a
# database of its own, each block in a session of its own.
sed -i '/^qevbank.data_dir/d' "$QEVPG_DIR/db/postgresql.conf"
(cd "$QEVPG_DIR" && "${QEVPG_AS[@]}" "$(pg_config --bindir)/pg_ctl" -D "$QEVPG_DIR/db" -l "$QEVPG_DIR/server.log" \
  -w restart >/dev/null)
for readme in "$here/README.md" "$root/README.md"; do
  db="readme_$(basename "$(dirname "$readme")")"
  psql -X -q -d postgres -c "SET client_min_messages = warning" -c "DROP DATABASE IF EXISTS $db" \
    -c "CREATE DATABASE $db"
  psql -X -q -d postgres -c "ALTER SYSTEM RESET qevbank.data_dir" -c "SELECT pg_reload_conf()" >/dev/null 2>&1 || true
  python3 "$root/tests/docs/examples.py" --lang sql --replace "/srv/qevbank=$QEVPG_DIR/data" \
    --run "psql -X -q -d $db < {file} 2>&1 | sed -E 's/^psql:[^:]*:[0-9]+: //'" "$readme"
done
