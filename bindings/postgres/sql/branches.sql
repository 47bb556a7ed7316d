-- Branches of the sample: by sort code, and by lookup searches in the
-- engine's own order.

-- Every presented field of one branch: its columns are the library's
-- descriptor's (cases.sql checks their values against the shared cases).
SELECT count(*) AS columns FROM qev_branch('089999') b, json_each_text(row_to_json(b))
 WHERE key IN ('record_key', 'sort_code', 'chaps_euro_routing_bic_bank', 'fps_settlement_bank_code');

-- Sort codes with separators; an unknown one gives no rows.
SELECT record_key, sort_code, branch_name, town FROM qev_branch('08-99-99');
SELECT record_key, sort_code, branch_name, town FROM qev_branch('08 99 99');
SELECT count(*) FROM qev_branch('000001');

-- Lookups: a sort code, a postcode, a town, a bank name, directives.
SELECT record_key, sort_code, branch_name, town, postcode FROM qev_search('089999');
SELECT record_key, sort_code, branch_name, town, postcode FROM qev_search('LS1 8XB');
SELECT record_key, sort_code, branch_name, town, postcode FROM qev_search('Exeter');
SELECT record_key, sort_code, owner_bank_short_name, town FROM qev_search('B=Coastal*');
SELECT record_key, sort_code, branch_name, town FROM qev_search('T=Leeds');
SELECT record_key, sort_code, branch_name, town FROM qev_search('S=089999');
SELECT count(*) FROM qev_search('Nowhere At All');
-- A postcode that was replaced finds the branches of its replacement.
SELECT record_key, sort_code, postcode FROM qev_search('DG2 1HQ');

-- The searches join like any set.
SELECT p.sort_code, b.country_indicator, b.owner_bank_short_name
  FROM (SELECT DISTINCT sort_code FROM (VALUES ('089999'), ('938611'), ('180002')) v(sort_code)) p,
       LATERAL qev_branch(p.sort_code) b
 ORDER BY 1;

-- An empty lookup lists the whole directory, each record once.
SELECT count(*), count(DISTINCT record_key) FROM qev_search('');
