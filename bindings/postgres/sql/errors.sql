-- NULLs, texts the engine cannot take, refused searches and bad data
-- folders: each an answer or a SQL error, never a crash.

-- NULL in, NULL out (or no rows).
SELECT qev_validate_account(NULL, '66374958') IS NULL AS account_null,
       qev_validate_account('089999', NULL) IS NULL AS account_no_null,
       qev_account_valid(NULL, '66374958') IS NULL AS valid_null,
       qev_validate_iban(NULL) IS NULL AS iban_null,
       qev_iban_valid(NULL) IS NULL AS iban_valid_null,
       qev_validate_card(NULL) IS NULL AS card_null;
SELECT count(*) FROM qev_branch(NULL);
SELECT count(*) FROM qev_search(NULL);

-- Texts up to the engine's sizes are answered; longer ones are errors.
SELECT result, message FROM qev_validate_account(repeat('1', 255), '66374958');
SELECT result, message FROM qev_validate_account(repeat('1', 256), '66374958');
SELECT result, message FROM qev_validate_account('089999', repeat('6', 256));
SELECT result, message FROM qev_validate_account('089999', '66374958', repeat('R', 256));
SELECT result, message FROM qev_validate_account('089999', '66374958', iban => repeat('G', 256));
SELECT qev_account_valid('089999', repeat('6', 10000));
SELECT qev_iban_valid(repeat('G', 256));
SELECT result, message FROM qev_validate_card(repeat('4', 30));
SELECT result, message FROM qev_validate_card(repeat('4', 31));
SELECT result, message FROM qev_validate_card('4111111111111111', '12/300');
-- The white space around a text is not part of it.
SELECT count(*) FROM qev_branch(E'08-99-99 \r\n');
SELECT count(*) FROM qev_search(repeat('L', 60));
SELECT count(*) FROM qev_search(repeat('L', 61));

-- Bytes beyond ASCII reach the engine as they are and come back as text.
SELECT result, message, reason, normalised_account_no FROM qev_validate_account('089999', 'äöü€');
SELECT count(*) FROM qev_search('Zürich');

-- Random texts of every length the engine takes: answers, never a crash.
-- fit() cuts a text to at most n bytes, on a character boundary.
CREATE FUNCTION fit(t text, n int) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT left(t, (SELECT max(k) FROM generate_series(0, length(t)) AS k WHERE octet_length(left(t, k)) <= n))
$$;
SELECT setseed(0.18);
CREATE TEMP TABLE noise AS
SELECT g, (SELECT string_agg(substr(' -/0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ=*#?^,abcxyzé€',
                                    1 + floor(random() * 53)::int, 1), '')
             FROM generate_series(0, (random() * 255)::int + g * 0)) AS t
  FROM generate_series(1, 3000) AS g;
SELECT count(*) AS accounts
  FROM noise a, qev_validate_account(fit(a.t, 255), fit(reverse(a.t), 255), fit(a.t, 40), fit(a.t, 255)) v;
SELECT count(*) AS ibans FROM noise, qev_validate_iban(fit('GB' || t, 255));
SELECT count(*) AS cards FROM noise, qev_validate_card(fit(t, 30), fit(t, 5));
SELECT count(*) >= 0 AS searched
  FROM (SELECT g, t FROM noise WHERE g <= 400) n,
       qev_search(fit(substr('SPCRNBT#', 1 + n.g % 8, 1) || '=' || n.t, 60));
SELECT count(*) >= 0 AS searched FROM (SELECT t FROM noise WHERE g <= 400) n, qev_search(fit(n.t, 60))
 WHERE n.t <> '*';

-- The lookup "*" is refused.
SELECT count(*) FROM qev_search('*');

-- The data folder: only superusers set it, and a folder without a data
-- set is a clear error until it is set right again.
CREATE ROLE regress_qev_clerk;
SET ROLE regress_qev_clerk;
SET qevbank.data_dir = '/tmp';
SELECT qev_account_valid('089999', '66374958');
RESET ROLE;
DROP ROLE regress_qev_clerk;

SET qevbank.data_dir = '/nonexistent/qevbank';
SELECT qev_account_valid('089999', '66374958');
SELECT * FROM qev_validate_card('4111111111111111');
SELECT count(*) FROM qev_search('Exeter');
SELECT qev_data_release();
SET qevbank.data_dir = '';
SELECT qev_account_valid('089999', '66374958');
SELECT set_config('qevbank.data_dir', repeat('x', 300), false) IS NOT NULL AS set;
SELECT qev_account_valid('089999', '66374958');
RESET qevbank.data_dir;
SELECT qev_account_valid('089999', '66374958');
SELECT qev_data_release();

-- How the functions are declared: all parallel safe and stable, strict
-- except where a NULL argument means "none".
SELECT proname, provolatile, proparallel, proisstrict
  FROM pg_proc
 WHERE proname LIKE 'qev\_%'
 ORDER BY proname;
