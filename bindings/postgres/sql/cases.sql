-- The shared cases (tests/cases), as every binding answers them: COPY reads
-- their escapes as the README of the cases says (\t, \r, \n), and an empty
-- text of an answer is NULL in SQL.
\getenv abs_srcdir PG_ABS_SRCDIR
\set cases :abs_srcdir '/../../tests/cases/'

CREATE TABLE account_cases (why text, sort_code text, account_no text, roll_number text, iban text, result int,
  result_name text, valid boolean, checked boolean, reason text, reason_input text, normalised_sort_code text,
  normalised_account_no text, account_iban text, country_name text, account_type int, roll_number_status text,
  branch_region text);
\set file :cases 'accounts.tsv'
COPY account_cases FROM :'file' WITH (FORMAT text, HEADER true, NULL '<null>');
CREATE TABLE iban_cases (why text, iban text, result int, result_name text, valid boolean, checked boolean,
  reason text, reason_input text, normalised_sort_code text, normalised_account_no text, account_iban text,
  country_name text, account_type int, roll_number_status text, branch_region text);
\set file :cases 'ibans.tsv'
COPY iban_cases FROM :'file' WITH (FORMAT text, HEADER true, NULL '<null>');
CREATE TABLE card_cases (why text, card_number text, expiry text, number_tests text, result int, result_name text,
  valid boolean, reason text, reason_input text, card_type int, card_type_name text, card_name text);
\set file :cases 'cards.tsv'
COPY card_cases FROM :'file' WITH (FORMAT text, HEADER true, NULL '<null>');
CREATE TABLE search_cases (why text, lookup text, fields text, flags text, "limit" int, error text, count int,
  sort_codes text);
\set file :cases 'searches.tsv'
COPY search_cases FROM :'file' WITH (FORMAT text, HEADER true, NULL '<null>');
CREATE TABLE branch_cases (why text, by text, key text, "column" text, value text);
\set file :cases 'branches.tsv'
COPY branch_cases FROM :'file' WITH (FORMAT text, HEADER true, NULL '<null>');
SELECT (SELECT count(*) FROM account_cases) AS accounts, (SELECT count(*) FROM iban_cases) AS ibans,
       (SELECT count(*) FROM card_cases) AS cards, (SELECT count(*) FROM search_cases) AS searches,
       (SELECT count(*) FROM branch_cases) AS branch_fields;

-- Every answer as the table says (no rows: none disagrees).
SELECT c.why, r.*
  FROM account_cases c, qev_validate_account(c.sort_code, c.account_no, c.roll_number, c.iban) r
 WHERE (r.result, r.result_name, r.valid, r.checked, r.reason, r.reason_input, coalesce(r.normalised_sort_code, ''),
        coalesce(r.normalised_account_no, ''), coalesce(r.account_iban, ''), coalesce(r.country_name, ''),
        r.account_type, r.roll_number_status, r.branch_region)
       IS DISTINCT FROM
       (c.result, c.result_name, c.valid, c.checked, c.reason, c.reason_input, c.normalised_sort_code,
        c.normalised_account_no, c.account_iban, c.country_name, c.account_type, c.roll_number_status,
        c.branch_region);
SELECT c.why, r.*
  FROM iban_cases c, qev_validate_iban(c.iban) r
 WHERE (r.result, r.result_name, r.valid, r.checked, r.reason, r.reason_input, coalesce(r.normalised_sort_code, ''),
        coalesce(r.normalised_account_no, ''), coalesce(r.account_iban, ''), coalesce(r.country_name, ''),
        r.account_type, r.roll_number_status, r.branch_region)
       IS DISTINCT FROM
       (c.result, c.result_name, c.valid, c.checked, c.reason, c.reason_input, c.normalised_sort_code,
        c.normalised_account_no, c.account_iban, c.country_name, c.account_type, c.roll_number_status,
        c.branch_region);
-- The card function checks number and length (number_tests yes).
SELECT c.why, r.*
  FROM card_cases c,
       qev_validate_card(c.card_number,
                         nullif(replace(c.expiry, '<in a year>', to_char(now() + interval '1 year', '"12/"YY')), '')) r
 WHERE c.number_tests = 'yes'
   AND (r.result, r.result_name, r.valid, r.reason, r.reason_input, r.card_type, r.card_type_name,
        coalesce(r.card_name, ''))
       IS DISTINCT FROM
       (c.result, c.result_name, c.valid, c.reason, c.reason_input, c.card_type, c.card_type_name, c.card_name);

-- Searches by lookup: the sort codes found, in order, within the limit.
SELECT c.why, c.sort_codes AS expected, found.sort_codes
  FROM search_cases c,
       LATERAL (SELECT coalesce(string_agg(sort_code, ' ' ORDER BY n), '') AS sort_codes
                  FROM (SELECT s.sort_code, row_number() OVER () AS n FROM qev_search(c.lookup) s) f
                 WHERE n <= c."limit") found
 WHERE c.fields = '' AND c.flags = '' AND c.error = '' AND found.sort_codes IS DISTINCT FROM c.sort_codes;

-- A branch by sort code: each field as the table says.
SELECT c.why, c."column", c.value, b.value AS got
  FROM branch_cases c
       LEFT JOIN LATERAL (SELECT (row_to_json(x)::jsonb) ->> c."column" AS value FROM qev_branch(c.key) x LIMIT 1) b
         ON true
 WHERE c.by = 'sort_code' AND coalesce(b.value, '') IS DISTINCT FROM coalesce(c.value, '')
   AND NOT (c."column" = 'record_key' AND c.value IS NULL AND b.value IS NULL);
