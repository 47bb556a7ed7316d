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

# Installs by another process during the regression suite: the sample (a)
# and the sample with branch 089999 renamed (b) as packages, and the command
# the tests run (\! "$QEVPG_INSTALL" a|b) to install one into the server's
# folder as the client would.
sets="$QEVPG_DIR/sets"
mkdir -p "$sets/b"
sed 's/^089999,\(\([^,]*,\)\{11\}\)Exeter,/089999,\1Exeter Quay,/' "$root/data/sample/branches.csv" >"$sets/b.csv"
grep -q '^089999,.*Exeter Quay' "$sets/b.csv"
"$build/tools/qevbuild/qevbuild" compile --quiet --branches "$sets/b.csv" \
  --cards "$root/data/reference/cards/ranges.csv" --aliases "$root/data/sample/postcode_aliases.csv" \
  --redirects "$root/data/sample/redirects.csv" --reference "$root/data/reference" "$sets/b"
"$build/tools/qevpack/qevpack" --release 2 -o "$sets/a.pkg" "$build/sample/bacs.qev" "$build/sample/bacsi.qev"
"$build/tools/qevpack/qevpack" --release 3 -o "$sets/b.pkg" "$sets/b/bacs.qev" "$sets/b/bacsi.qev"
cat >"$QEVPG_DIR/install" <<SH
#!/bin/sh
# install a|b: that data set into the server's folder, by the qevbank client
"$build/tools/cli/qevbank" --data "$QEVPG_DIR/data" update apply --unsigned "$sets/\$1.pkg" >/dev/null
SH
chmod a+rx "$QEVPG_DIR/install"
export QEVPG_INSTALL="$QEVPG_DIR/install"

if ! make -s -C "$here" QEV_BUILD="$build" installcheck; then
  cat "$here/regression.diffs" 2>/dev/null || true
  exit 1
fi

# The folder as the server started with it again: the install tests changed
# it.
rm -f "$QEVPG_DIR/data/"*
cp "$build/sample"/bacs*.qev "$QEVPG_DIR/data/"
chmod -R a+rX "$QEVPG_DIR/data"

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
