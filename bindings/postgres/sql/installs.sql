-- Installs into the folder by another process (the qevbank client): a
-- backend moves to the new data set at its next statement, and a parallel
-- query across an install answers from one data set, or fails and says to
-- run it again: never a mix of two.

SELECT branch_name FROM qev_branch('089999');
\! "$QEVPG_INSTALL" b
-- The next statement of the same backend: the new data set.
SELECT branch_name FROM qev_branch('089999');
SELECT count(*) AS the_same_twice FROM qev_branch('089999') x, qev_branch('089999') y
 WHERE x.branch_name = y.branch_name;
\! "$QEVPG_INSTALL" a
SELECT branch_name FROM qev_branch('089999');

-- A query over many rows on four workers while the install of b lands.
CREATE TABLE many AS SELECT g AS id, '089999'::text AS sort_code FROM generate_series(1, 1000000) AS g;
ALTER TABLE many SET (parallel_workers = 4);
ANALYZE many;
SET max_parallel_workers_per_gather = 4;
SET parallel_setup_cost = 0;
SET parallel_tuple_cost = 0;
SET min_parallel_table_scan_size = 0;
-- Every row asks the extension (no cache of the function's answers).
SET enable_memoize = off;

-- The names the rows got, on four workers (RETURN QUERY runs its query in
-- parallel); one name when the statement stopped with the error that says to
-- run it again.
CREATE FUNCTION names_across_an_install() RETURNS SETOF bigint LANGUAGE plpgsql AS $$
BEGIN
  RETURN QUERY SELECT count(DISTINCT b.branch_name) FROM many m, LATERAL qev_branch(m.sort_code) b;
EXCEPTION WHEN serialization_failure THEN
  RETURN QUERY SELECT 1::bigint;
END $$;

\! (sleep 0.2; "$QEVPG_INSTALL" b) &
SELECT CASE WHEN n = 1 THEN 'one data set' ELSE 'mixed' END AS answers FROM names_across_an_install() n;
\! sleep 1
SELECT CASE WHEN n = 1 THEN 'one data set' ELSE 'mixed' END AS answers FROM names_across_an_install() n;
SELECT branch_name FROM qev_branch('089999');
\! "$QEVPG_INSTALL" a
