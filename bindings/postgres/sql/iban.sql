-- IBANs: the registry's examples, the sample's own accounts, and the
-- engine's refusals.

SELECT i AS input, v.*
  FROM (VALUES ('GB29 NWBK 6016 1331 9268 19'),   -- a GB example: its branch is not in the sample
               ('DE89370400440532013000'),
               ('FR1420041010050500013M02606'),
               ('NL91ABNA0417164300'),
               ('IE29AIBK93115212345678'),
               ('GB63VXDB08999966374958'),        -- 08-99-99 66374958 of the sample
               ('gb63 vxdb 0899 9966 3749 58'),
               ('IE72 EXEB 9386 1107 8060 39'),   -- an Irish branch of the sample
               ('GB64VXDB08999966374958'),        -- check digits wrong
               ('DE8937040044'),                  -- too short for its country
               ('XX89370400440532013000'),        -- no such country
               (''),                              -- blank: no IBAN to check
               ('    ')) AS t(i),
       qev_validate_iban(i) AS v;

SELECT i AS input, qev_iban_valid(i)
  FROM (VALUES ('GB63 VXDB 0899 9966 3749 58'), ('GB64 VXDB 0899 9966 3749 58'), ('DE89370400440532013000'),
               ('GB70 PXSB 1340 4121 0345 67'),   -- a sort code without a check for its accounts
               ('XX89370400440532013000')) AS t(i);

-- An IBAN beside the account: it must embed the same sort code and account.
SELECT result, message, reason, account_iban, country_name
  FROM qev_validate_account('089999', '66374958', iban => 'GB63 VXDB 0899 9966 3749 58');
SELECT result, message, reason, account_iban, country_name
  FROM qev_validate_account('089999', '66374958', iban => 'GB07 EXDB 1800 0200 0001 90');
-- The sort code and account taken from the IBAN when left empty.
SELECT result, normalised_sort_code, normalised_account_no, account_iban
  FROM qev_validate_account('', '', iban => 'GB07 EXDB 1800 0200 0001 90');

-- Check digits run from 02 to 98: 00, 01 and 99 leave the remainders of 97,
-- 98 and 02, and no IBAN carries them.
SELECT i AS input, v.result, v.valid, v.iban
  FROM (VALUES ('DE97370400440532013050'), ('DE00370400440532013050'),
               ('DE98370400440532013032'), ('DE01370400440532013032'),
               ('DE02370400440532013014'), ('DE99370400440532013014'),
               ('GB00HLFX11016111455365')) AS t(i),
       qev_validate_iban(i) AS v;

-- White space around an IBAN as pasted is no part of it, and a space inside
-- its first four characters is grouping.
SELECT replace(replace(replace(i, E'\t', '\t'), E'\n', '\n'), E'\r', '\r') AS input, v.result, v.iban
  FROM (VALUES (E'  DE89370400440532013000\t'), (E'\nDE89 3704 0044 0532 0130 00\r\n'),
               ('DE 89370400440532013000'), ('G B63VXDB08999966374958')) AS t(i),
       qev_validate_iban(i) AS v;
-- White space alone is not taken for no IBAN: the engine refuses it.
SELECT result, valid FROM qev_validate_iban(E' \t ');
SELECT result FROM qev_validate_account('089999', '66374958', iban => E'\t ');
SELECT qev_iban_valid(E' GB63 VXDB 0899 9966 3749 58\n');
SELECT result, iban FROM qev_validate_account('089999', '66374958', iban => E'\tGB63VXDB08999966374958 ');
