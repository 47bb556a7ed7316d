/*
 * branch_columns.h -- the columns of the SQL type qev_branch after its
 * record_key: X(record, field, column) for every presented field but the
 * reserved ones, in the order of the type.  qevbank--*.sql declares the same
 * list; branch.c checks the two agree by column name.
 */
#ifndef QEVBANK_PG_BRANCH_COLUMNS_H
#define QEVBANK_PG_BRANCH_COLUMNS_H

/* Expands to one X(...) per column with nothing between them, so X must supply its own separators,
   as the one in branch.c does with a trailing comma. There `record` picks a member of Presented,
   `field` a member of that record, and `column` becomes the name compared with the SQL type. Names
   may differ: RedirectToSortCode fills fps_redirected_to_sort_code. Order counts, since record_key
   takes attribute 0, sort_code 1 and bank_bic 2. An entry added, moved or renamed here alone makes
   check_type raise an error before a search returns any row. Every line but the last needs its
   backslash. */
#define QEVPG_BRANCH_COLUMNS(X)                                              \
  X(bank, SortCode, sort_code)                                               \
  X(bank, BankBIC, bank_bic)                                                 \
  X(bank, BranchBIC, branch_bic)                                             \
  X(bank, SubBranchSuffix, sub_branch_suffix)                                \
  X(bank, ShortBranchTitle, short_branch_title)                              \
  X(bank, CentralBankCountryCode, central_bank_country_code)                 \
  X(bank, SupervisoryBody, supervisory_body)                                 \
  X(bank, DeletedDate, deleted_date)                                         \
  X(bank, BranchTypeIndicator, branch_type_indicator)                        \
  X(bank, MainBranchSortCode, main_branch_sort_code)                         \
  X(bank, MajorLocationName, major_location_name)                            \
  X(bank, MinorLocationName, minor_location_name)                            \
  X(bank, BranchName, branch_name)                                           \
  X(bank, BranchName2, branch_name2)                                         \
  X(bank, FullBranchTitle, full_branch_title)                                \
  X(bank, OwnerBankShortName, owner_bank_short_name)                         \
  X(bank, OwnerBankFullName, owner_bank_full_name)                           \
  X(bank, OwnerBankCode, owner_bank_code)                                    \
  X(bank, Property, property)                                                \
  X(bank, Street, street)                                                    \
  X(bank, Locality, locality)                                                \
  X(bank, Town, town)                                                        \
  X(bank, County, county)                                                    \
  X(bank, Postcode, postcode)                                                \
  X(bank, STDCode, std_code)                                                 \
  X(bank, Phone, phone)                                                      \
  X(bank, FaxSTDCode, fax_std_code)                                          \
  X(bank, Fax, fax)                                                          \
  X(bank, CountryIndicator, country_indicator)                               \
  X(bank, StdCode2, std_code2)                                               \
  X(bank, Phone2, phone2)                                                    \
  X(bacs, Status, bacs_status)                                               \
  X(bacs, LastChange, bacs_last_change)                                      \
  X(bacs, ClosedClearing, bacs_closed_clearing)                              \
  X(bacs, RedirectedFromFlag, bacs_redirected_from_flag)                     \
  X(bacs, RedirectedToSortCode, bacs_redirected_to_sort_code)                \
  X(bacs, SettlementBankCode, bacs_settlement_bank_code)                     \
  X(bacs, SettlementBankShortName, bacs_settlement_bank_short_name)          \
  X(bacs, SettlementBankFullName, bacs_settlement_bank_full_name)            \
  X(bacs, SettlementSection, bacs_settlement_section)                        \
  X(bacs, SettlementSubSection, bacs_settlement_sub_section)                 \
  X(bacs, HandlingBankCode, bacs_handling_bank_code)                         \
  X(bacs, HandlingBankShortName, bacs_handling_bank_short_name)              \
  X(bacs, HandlingBankFullName, bacs_handling_bank_full_name)                \
  X(bacs, HandlingBankStream, bacs_handling_bank_stream)                     \
  X(bacs, AccountNumberedFlag, bacs_account_numbered_flag)                   \
  X(bacs, DDIVoucherFlag, bacs_ddi_voucher_flag)                             \
  X(bacs, AllowedDirectDebits, bacs_allowed_direct_debits)                   \
  X(bacs, AllowedBankGiroCredits, bacs_allowed_bank_giro_credits)            \
  X(bacs, AllowedBuildingSocietyCredits, bacs_allowed_building_society_credits) \
  X(bacs, AllowedDividendInterestPayments, bacs_allowed_dividend_interest_payments) \
  X(bacs, AllowedDirectDebitInstructions, bacs_allowed_direct_debit_instructions) \
  X(bacs, AllowedUnpaidChequeClaims, bacs_allowed_unpaid_cheque_claims)      \
  X(chaps, PStatus, chaps_p_status)                                          \
  X(chaps, PLastChange, chaps_p_last_change)                                 \
  X(chaps, PClosedClearing, chaps_p_closed_clearing)                         \
  X(chaps, PSettlementBankCode, chaps_p_settlement_bank_code)                \
  X(chaps, PSettlementBankShortName, chaps_p_settlement_bank_short_name)     \
  X(chaps, PSettlementBankFullName, chaps_p_settlement_bank_full_name)       \
  X(chaps, EStatus, chaps_e_status)                                          \
  X(chaps, ELastChange, chaps_e_last_change)                                 \
  X(chaps, EClosedClearing, chaps_e_closed_clearing)                         \
  X(chaps, EEuroRoutingBICBank, chaps_e_euro_routing_bic_bank)               \
  X(chaps, EEuroRoutingBICBranch, chaps_e_euro_routing_bic_branch)           \
  X(chaps, ESettlementBankCode, chaps_e_settlement_bank_code)                \
  X(chaps, ESettlementBankShortName, chaps_e_settlement_bank_short_name)     \
  X(chaps, ESettlementBankFullName, chaps_e_settlement_bank_full_name)       \
  X(chaps, EReturnIndicator, chaps_e_return_indicator)                       \
  X(cccc, Status, cccc_status)                                               \
  X(cccc, LastChange, cccc_last_change)                                      \
  X(cccc, ClosedClearing, cccc_closed_clearing)                              \
  X(cccc, SettlementBankCode, cccc_settlement_bank_code)                     \
  X(cccc, SettlementBankShortName, cccc_settlement_bank_short_name)          \
  X(cccc, SettlementBankFullName, cccc_settlement_bank_full_name)            \
  X(cccc, DebitAgencySortCode, cccc_debit_agency_sort_code)                  \
  X(cccc, ReturnIndicator, cccc_return_indicator)                            \
  X(cccc, GBNIIndicator, cccc_gbni_indicator)                                \
  X(fps, Status, fps_status)                                                 \
  X(fps, LastChange, fps_last_change)                                        \
  X(fps, ClosedClearing, fps_closed_clearing)                                \
  X(fps, RedirectedFromFlag, fps_redirected_from_flag)                       \
  X(fps, RedirectToSortCode, fps_redirected_to_sort_code)                    \
  X(fps, SettlementBankConnection, fps_settlement_bank_connection)           \
  X(fps, SettlementBank, fps_settlement_bank_code)                           \
  X(fps, SettlementBankShortName, fps_settlement_bank_short_name)            \
  X(fps, SettlementBankFullName, fps_settlement_bank_full_name)              \
  X(fps, HandlingBankConnection, fps_handling_bank_connection)               \
  X(fps, HandlingBank, fps_handling_bank_code)                               \
  X(fps, HandlingBankShortName, fps_handling_bank_short_name)                \
  X(fps, HandlingBankFullName, fps_handling_bank_full_name)                  \
  X(fps, AccountNumberedFlag, fps_account_numbered_flag)                     \
  X(fps, AgencyType, fps_agency_type)

#endif
