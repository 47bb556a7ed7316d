-- Account validation on the sample data set: the published modulus test
-- cases, the composite result, roll numbers and constraints.

-- The published cases, read from the table the engine's own tests use.
\getenv abs_srcdir PG_ABS_SRCDIR
\set cases_file :abs_srcdir '/../../data/reference/modulus/published_cases.tsv'
\set cases `cat :'cases_file'`
CREATE TABLE published AS
SELECT f[1] AS sort_code, f[2] AS account_no, f[3] AS expected, f[4] AS what
  FROM regexp_split_to_table(:'cases', E'\n') WITH ORDINALITY AS l(line, n),
       string_to_array(line, E'\t') AS f
 WHERE n > 1 AND line <> '';
SELECT count(*) AS published_cases FROM published;

-- Each case gives its published answer; the valid ones get their IBAN.
SELECT split_part(what, ':', 1)::int AS "case", p.sort_code, p.account_no, expected,
       v.result, v.valid, v.reason, v.account_iban, v.country_name
  FROM published p, qev_validate_account(p.sort_code, p.account_no) v
 ORDER BY 1;

SELECT count(*) AS disagreeing
  FROM published
 WHERE qev_account_valid(sort_code, account_no) <> (expected = 'valid');

-- The whole result: sort code and account in their normalised form.
SELECT * FROM qev_validate_account('08-99-99', '66374958');
SELECT * FROM qev_validate_account('08 99 99', '66374958');
-- A form the engine refuses, and an unknown sort code.
SELECT * FROM qev_validate_account('12-34', '66374958');
SELECT * FROM qev_validate_account('089999', '6637495x');
SELECT * FROM qev_validate_account('000001', '66374958');
-- A sort code that exists but has no check for its accounts.
SELECT * FROM qev_validate_account('134041', '21034567');

-- A building society with roll numbers: missing, good and malformed.
SELECT result, valid, reason, roll_number_status, account_iban FROM qev_validate_account('053072', '10000009');
SELECT result, valid, reason, roll_number_status, account_iban FROM qev_validate_account('053072', '10000009', 'A12345678BCD');
SELECT result, valid, reason, roll_number_status, account_iban FROM qev_validate_account('053072', '10000009', 'A12345678123');
-- A roll number where none is used.
SELECT result, message, roll_number_status FROM qev_validate_account('089999', '66374958', 'ABC/12345678');
-- Named arguments, NULL roll number and IBAN meaning none.
SELECT result, account_iban FROM qev_validate_account(sort_code => '089999', account_no => '66374958',
                                              roll_number => NULL, iban => NULL);

-- The boolean check of constraints: roll numbers are not asked for, and a
-- sort code without a check for its accounts is accepted.
SELECT sort_code, account_no, qev_account_valid(sort_code, account_no)
  FROM (VALUES ('089999', '66374958'), ('089999', '66374959'), ('053072', '10000009'),
               ('134041', '21034567'), ('000001', '66374958'), ('12-34', '1'), ('', '')) AS t(sort_code, account_no);

CREATE TABLE payees (
  name text NOT NULL,
  sort_code text NOT NULL,
  account_no text NOT NULL,
  CONSTRAINT payee_account CHECK (qev_account_valid(sort_code, account_no))
);
INSERT INTO payees VALUES ('good', '08-99-99', '66374958');
INSERT INTO payees VALUES ('bad check digit', '08-99-99', '66374959');
INSERT INTO payees VALUES ('no such branch', '00-00-01', '66374958');
UPDATE payees SET account_no = '66374950';
SELECT * FROM payees;

-- A domain of IBANs.
CREATE DOMAIN iban AS text CHECK (qev_iban_valid(VALUE));
CREATE TABLE mandates (id int, debtor iban);
INSERT INTO mandates VALUES (1, 'GB63 VXDB 0899 9966 3749 58');
INSERT INTO mandates VALUES (2, 'GB64 VXDB 0899 9966 3749 58');
SELECT * FROM mandates;

-- Inputs and answers side by side: no answer column is named like an input.
CREATE TABLE checked AS
SELECT p.*, r.* FROM payees p, qev_validate_account(p.sort_code, p.account_no) r;
SELECT name, sort_code, normalised_sort_code, account_no, result_name, valid, checked, reason FROM checked;

-- A constraint that says why: the check violation carries the reason.
SELECT qev_account_reason('089999', '66374959') AS reason_check,
       qev_account_reason('08999', '66374958') AS reason_form,
       qev_account_reason('089999', '66374958') AS reason_valid;
CREATE TABLE payees2 (
  sort_code text, account_no text,
  CONSTRAINT payee_account CHECK (qev_require_account(sort_code, account_no))
);
INSERT INTO payees2 VALUES ('08-99-99', '66374958');
INSERT INTO payees2 VALUES ('08-99-99', '66374959');
INSERT INTO payees2 VALUES ('08-99-9', '66374958');
SELECT * FROM payees2;

-- Names of results.
SELECT qev_result_name(-13) AS sort_code, qev_result_name(1) AS one, qev_result_name(1, 'update') AS installed,
       qev_result_name(2, 'card') AS card, qev_result_message(0) AS message;
SELECT qev_result_name(0, 'nothing');
