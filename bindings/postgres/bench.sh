#!/usr/bin/env bash
# Throughput of the extension: 1,000,000 generated accounts validated in one
#   SELECT count(*) FILTER (WHERE qev_account_valid(sort_code, account_no))
# serially and with 4 parallel workers, on a throw-away server over the
# sample data set.  Not run by the tests.
#   bindings/postgres/bench.sh [build] [rows]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="$(cd "$root" && cd "${1:-build}" && pwd)"
rows="${2:-1000000}"

sudo=""
[ "$(id -u)" = 0 ] || sudo="sudo"
make -s -C "$here" QEV_BUILD="$build"
$sudo make -s -C "$here" QEV_BUILD="$build" install

# shellcheck source=server.sh
. "$here/server.sh"
trap qevpg_stop EXIT
qevpg_start "$build/sample"

psql -X -q -v ON_ERROR_STOP=1 -d postgres -v rows="$rows" <<'SQL'
CREATE EXTENSION qevbank;
CREATE TABLE sort_codes AS SELECT DISTINCT sort_code FROM qev_search('');
CREATE TABLE accounts AS
SELECT g AS id,
       (SELECT array_agg(sort_code ORDER BY sort_code) FROM sort_codes)[1 + g % (SELECT count(*) FROM sort_codes)]
         AS sort_code,
       lpad(((g::bigint * 7919 * 7907) % 100000000)::text, 8, '0') AS account_no
  FROM generate_series(1, :rows) AS g;
ALTER TABLE accounts SET (parallel_workers = 4);
VACUUM ANALYZE accounts;

-- The best of three runs of a query, in rows per second.
CREATE FUNCTION rate(query text) RETURNS TABLE (valid bigint, seconds numeric, rows_per_second numeric)
LANGUAGE plpgsql AS $$
DECLARE t0 timestamptz; n bigint; best numeric;
BEGIN
  FOR i IN 1..3 LOOP
    t0 := clock_timestamp();
    EXECUTE query INTO n;
    best := least(best, extract(epoch FROM clock_timestamp() - t0));
  END LOOP;
  RETURN QUERY SELECT n, round(best, 3), round((SELECT count(*) FROM accounts) / best);
END $$;

\set check 'SELECT count(*) FILTER (WHERE qev_account_valid(sort_code, account_no)) FROM accounts'
\set scan 'SELECT count(*) FILTER (WHERE length(account_no) = 8) FROM accounts'
SET parallel_setup_cost = 0;
SET parallel_tuple_cost = 0;
SET min_parallel_table_scan_size = 0;
\echo
SET max_parallel_workers_per_gather = 0;
SELECT 'serial' AS run, * FROM rate(:'check')
UNION ALL SELECT 'serial, scan alone', * FROM rate(:'scan');
SET max_parallel_workers_per_gather = 4;
SELECT 'four workers' AS run, * FROM rate(:'check')
UNION ALL SELECT 'four workers, scan alone', * FROM rate(:'scan');
SQL
