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
