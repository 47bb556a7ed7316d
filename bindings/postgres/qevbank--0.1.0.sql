-- qevbank: the engine's validations and branch searches as SQL functions.
\echo Use "CREATE EXTENSION qevbank" to load this file. \quit

-- An account or IBAN validation.  result: the engine's code (0 valid, 1 the
-- sort code exists but its accounts cannot be tested, negative an error);
-- sort_code and account_no normalised once the form is accepted;
-- need_roll_number 0 none involved, -1 given but not used, 1 required and
-- missing, 2 used; iban the account's IBAN in groups of four.
CREATE TYPE qev_account AS (
  result integer,
  valid boolean,
  message text,
  sort_code text,
  account_no text,
  account_type integer,
  need_roll_number integer,
  iban text,
  country text
);

-- A card validation.  result: the card type (1 and up) or a negative code.
CREATE TYPE qev_card AS (
  result integer,
  valid boolean,
  card_type integer,
  type_name text,
  message text
);

-- A branch: its record key and every presented field, trimmed (NULL when
-- blank); the bacs_, chaps_, cccc_ and fps_ columns are its clearing-scheme
-- records.
CREATE TYPE qev_branch AS (
  record_key integer,
  sort_code text,
  bank_bic text,
  branch_bic text,
  sub_branch_suffix text,
  short_branch_title text,
  central_bank_country_code text,
  supervisory_body text,
  deleted_date text,
  branch_type_indicator text,
  main_branch_sort_code text,
  major_location_name text,
  minor_location_name text,
  branch_name text,
  branch_name2 text,
  full_branch_title text,
  owner_bank_short_name text,
  owner_bank_full_name text,
  owner_bank_code text,
  property text,
  street text,
  locality text,
  town text,
  county text,
  postcode text,
  std_code text,
  phone text,
  fax_std_code text,
  fax text,
  country_indicator text,
  std_code2 text,
  phone2 text,
  bacs_status text,
  bacs_last_change text,
  bacs_closed_clearing text,
  bacs_redirected_from_flag text,
  bacs_redirected_to_sort_code text,
  bacs_settlement_bank_code text,
  bacs_settlement_bank_short_name text,
  bacs_settlement_bank_full_name text,
  bacs_settlement_section text,
  bacs_settlement_sub_section text,
  bacs_handling_bank_code text,
  bacs_handling_bank_short_name text,
  bacs_handling_bank_full_name text,
  bacs_handling_bank_stream text,
  bacs_account_numbered_flag text,
  bacs_ddi_voucher_flag text,
  bacs_allowed_direct_debits text,
  bacs_allowed_bank_giro_credits text,
  bacs_allowed_building_society_credits text,
  bacs_allowed_dividend_interest_payments text,
  bacs_allowed_direct_debit_instructions text,
  bacs_allowed_unpaid_cheque_claims text,
  chaps_p_status text,
  chaps_p_last_change text,
  chaps_p_closed_clearing text,
  chaps_p_settlement_bank_code text,
  chaps_p_settlement_bank_short_name text,
  chaps_p_settlement_bank_full_name text,
  chaps_e_status text,
  chaps_e_last_change text,
  chaps_e_closed_clearing text,
  chaps_e_euro_routing_bic_bank text,
  chaps_e_euro_routing_bic_branch text,
  chaps_e_settlement_bank_code text,
  chaps_e_settlement_bank_short_name text,
  chaps_e_settlement_bank_full_name text,
  chaps_e_return_indicator text,
  cccc_status text,
  cccc_last_change text,
  cccc_closed_clearing text,
  cccc_settlement_bank_code text,
  cccc_settlement_bank_short_name text,
  cccc_settlement_bank_full_name text,
  cccc_debit_agency_sort_code text,
  cccc_return_indicator text,
  cccc_gbni_indicator text,
  fps_status text,
  fps_last_change text,
  fps_closed_clearing text,
  fps_redirected_from_flag text,
  fps_redirected_to_sort_code text,
  fps_settlement_bank_connection text,
  fps_settlement_bank_code text,
  fps_settlement_bank_short_name text,
  fps_settlement_bank_full_name text,
  fps_handling_bank_connection text,
  fps_handling_bank_code text,
  fps_handling_bank_short_name text,
  fps_handling_bank_full_name text,
  fps_account_numbered_flag text,
  fps_agency_type text
);

CREATE FUNCTION qev_validate_account(sort_code text, account_no text, roll_number text DEFAULT NULL,
                                     iban text DEFAULT NULL)
  RETURNS qev_account
  AS 'MODULE_PATHNAME', 'pg_qev_validate_account'
  LANGUAGE C STABLE PARALLEL SAFE CALLED ON NULL INPUT;

CREATE FUNCTION qev_account_valid(sort_code text, account_no text)
  RETURNS boolean
  AS 'MODULE_PATHNAME', 'pg_qev_account_valid'
  LANGUAGE C STABLE PARALLEL SAFE STRICT;

CREATE FUNCTION qev_validate_iban(iban text)
  RETURNS qev_account
  AS 'MODULE_PATHNAME', 'pg_qev_validate_iban'
  LANGUAGE C STABLE PARALLEL SAFE STRICT;

CREATE FUNCTION qev_iban_valid(iban text)
  RETURNS boolean
  AS 'MODULE_PATHNAME', 'pg_qev_iban_valid'
  LANGUAGE C STABLE PARALLEL SAFE STRICT;

CREATE FUNCTION qev_validate_card(number text, expiry text DEFAULT NULL)
  RETURNS qev_card
  AS 'MODULE_PATHNAME', 'pg_qev_validate_card'
  LANGUAGE C STABLE PARALLEL SAFE CALLED ON NULL INPUT;

CREATE FUNCTION qev_branch(sort_code text)
  RETURNS SETOF qev_branch
  AS 'MODULE_PATHNAME', 'pg_qev_branch'
  LANGUAGE C STABLE PARALLEL SAFE STRICT ROWS 2;

CREATE FUNCTION qev_search(lookup text)
  RETURNS SETOF qev_branch
  AS 'MODULE_PATHNAME', 'pg_qev_search'
  LANGUAGE C STABLE PARALLEL SAFE STRICT ROWS 20;

CREATE FUNCTION qev_data_release()
  RETURNS integer
  AS 'MODULE_PATHNAME', 'pg_qev_data_release'
  LANGUAGE C STABLE PARALLEL SAFE;

COMMENT ON FUNCTION qev_validate_account(text, text, text, text) IS
  'Validates a UK or Irish sort code and account (with a roll number and an IBAN when given): the engine''s whole answer';
COMMENT ON FUNCTION qev_account_valid(text, text) IS
  'For constraints: true when the account is valid, or its sort code exists and has no check (no roll number asked for)';
COMMENT ON FUNCTION qev_validate_iban(text) IS 'Validates an IBAN, and a UK or Irish account it holds';
COMMENT ON FUNCTION qev_iban_valid(text) IS
  'For constraints: true when the IBAN is valid, as qev_account_valid judges the account it holds';
COMMENT ON FUNCTION qev_validate_card(text, text) IS 'Validates a payment-card number and its expiry date (MM/YY)';
COMMENT ON FUNCTION qev_branch(text) IS 'The branch records of a sort code';
COMMENT ON FUNCTION qev_search(text) IS
  'The branches a lookup finds: sort code, postcode, bank, town, dialling code, branch name, BIC, or a directive such as T=Leeds';
COMMENT ON FUNCTION qev_data_release() IS 'The release recorded in the data folder by the last update, 0 for none';
