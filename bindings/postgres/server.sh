# A throw-away PostgreSQL server for the extension's tests and benchmark;
# sourced, not run.  qevpg_start DATA_SET_FOLDER starts it in a temporary
# folder (run by "nobody" when the caller is root: the server refuses root)
# with qevbank.data_dir set to a copy of the data set, and exports PGHOST,
# PGPORT and PGUSER for psql and pg_regress; qevpg_stop stops it and removes
# the folder.

qevpg_start() {
  local bindir
  bindir="$(pg_config --bindir)"
  QEVPG_DIR="$(mktemp -d /tmp/qevpg.XXXXXX)"
  QEVPG_AS=()
  if [ "$(id -u)" = 0 ]; then
    QEVPG_AS=(runuser -u nobody --)
    chown nobody "$QEVPG_DIR"
  fi
  # The copy is the server user's to read wherever the build lives.
  mkdir "$QEVPG_DIR/data"
  cp "$1"/*.qev "$QEVPG_DIR/data/"
  chmod -R a+rX "$QEVPG_DIR/data"
  # The server's tools run from the folder: the caller's may be closed to them.
  (cd "$QEVPG_DIR" && "${QEVPG_AS[@]}" "$bindir/initdb" -D "$QEVPG_DIR/db" -U qevtest --auth=trust \
    --no-sync -E UTF8 --locale=C >"$QEVPG_DIR/initdb.log")
  cat >>"$QEVPG_DIR/db/postgresql.conf" <<CONF
listen_addresses = ''
unix_socket_directories = '$QEVPG_DIR'
port = 5432
fsync = off
max_worker_processes = 8
max_parallel_workers = 8
qevbank.data_dir = '$QEVPG_DIR/data'
CONF
  (cd "$QEVPG_DIR" && "${QEVPG_AS[@]}" "$bindir/pg_ctl" -D "$QEVPG_DIR/db" -l "$QEVPG_DIR/server.log" -w start \
    >/dev/null) || { cat "$QEVPG_DIR/server.log" >&2; return 1; }
  export PGHOST="$QEVPG_DIR" PGPORT=5432 PGUSER=qevtest
}

qevpg_stop() {
  [ -n "${QEVPG_DIR:-}" ] || return 0
  (cd "$QEVPG_DIR" && "${QEVPG_AS[@]}" "$(pg_config --bindir)/pg_ctl" -D "$QEVPG_DIR/db" -m fast -w stop) \
    >/dev/null 2>&1 || true
  rm -rf "$QEVPG_DIR"
  QEVPG_DIR=""
}
