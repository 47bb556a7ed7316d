-- Parallel query: every worker opens its own session, and the answers equal
-- the serial ones.

-- 20,000 accounts over the sample's sort codes: valid ones, untestable
-- ones and many that fail their check.
CREATE TABLE sort_codes AS SELECT DISTINCT sort_code FROM qev_search('') ORDER BY 1;
CREATE TABLE accounts AS
SELECT g AS id,
       (SELECT array_agg(sort_code ORDER BY sort_code) FROM sort_codes)[1 + g % (SELECT count(*) FROM sort_codes)]
         AS sort_code,
       lpad(((g::bigint * 7919 * 7907) % 100000000)::text, 8, '0') AS account_no
  FROM generate_series(1, 20000) AS g;
ALTER TABLE accounts SET (parallel_workers = 4);
ANALYZE accounts;

-- The serial answers.
SET max_parallel_workers_per_gather = 0;
CREATE TABLE serial AS
SELECT a.id, qev_account_valid(a.sort_code, a.account_no) AS ok, v.result, v.account_iban AS iban
  FROM accounts a, qev_validate_account(a.sort_code, a.account_no) AS v;
SELECT count(*) FILTER (WHERE ok) AS valid, count(*) FILTER (WHERE NOT ok) AS invalid FROM serial;
SELECT result, count(*) FROM serial GROUP BY 1 ORDER BY 1;

-- Four workers, whatever the planner would think of the cost.
SET max_parallel_workers_per_gather = 4;
SET parallel_setup_cost = 0;
SET parallel_tuple_cost = 0;
SET min_parallel_table_scan_size = 0;

EXPLAIN (COSTS OFF)
SELECT count(*) FILTER (WHERE qev_account_valid(sort_code, account_no)) FROM accounts;

-- The lines of a plan that tell how many workers ran it.
CREATE FUNCTION workers(query text) RETURNS SETOF text LANGUAGE plpgsql AS $$
DECLARE line text;
BEGIN
  FOR line IN EXECUTE 'EXPLAIN (ANALYZE, COSTS OFF, TIMING OFF, SUMMARY OFF) ' || query LOOP
    IF line ~ 'Workers' THEN RETURN NEXT btrim(line); END IF;
  END LOOP;
END $$;
SELECT * FROM workers('SELECT count(*) FILTER (WHERE qev_account_valid(sort_code, account_no)) FROM accounts');

SELECT count(*) FILTER (WHERE qev_account_valid(sort_code, account_no)) AS valid,
       count(*) FILTER (WHERE NOT qev_account_valid(sort_code, account_no)) AS invalid
  FROM accounts;
SELECT (qev_validate_account(sort_code, account_no)).result, count(*) FROM accounts GROUP BY 1 ORDER BY 1;

-- Row by row: the same validity, result and IBAN as the serial run.
SELECT count(*) AS differing
  FROM accounts a JOIN serial s USING (id), qev_validate_account(a.sort_code, a.account_no) AS v
 WHERE qev_account_valid(a.sort_code, a.account_no) IS DISTINCT FROM s.ok
    OR v.result IS DISTINCT FROM s.result
    OR v.account_iban IS DISTINCT FROM s.iban;

-- Searches and IBANs in the workers too.
SELECT count(*) AS branches FROM sort_codes, qev_branch(sort_code);
SELECT count(*) FILTER (WHERE qev_iban_valid(s.iban)) AS ibans_valid, count(s.iban) AS ibans
  FROM accounts a JOIN serial s USING (id);

RESET max_parallel_workers_per_gather;
RESET parallel_setup_cost;
RESET parallel_tuple_cost;
RESET min_parallel_table_scan_size;
