/*
 * qevbank_fields.h -- the presented fields of a branch, described once.
 *
 * A branch found by a search or a jump is presented as five fixed-width
 * records (BankRec, BACSRec, CHAPSRec, CCCCRec and FPSRec of qevbank.h).
 * This header describes every field of them that is handed out, so that a
 * host asks the library what the fields are instead of restating them:
 *
 *   - at compile time, QEV_PRESENTED_FIELDS(X) calls X once per field, in
 *     presentation order;
 *   - at run time, qev_field_count() and qev_field_at(i) give a constant
 *     record per field (as a database library describes its columns).
 *
 * Names.  Every field has one canonical name, in snake_case, unique within
 * its group ("settlement_bank_code" of the group "fps"), and one column name,
 * unique among all fields: the canonical name, preceded by the group's name
 * and "_" for every group but "branch" ("fps_settlement_bank_code").  A host
 * in another case convention derives its names mechanically: camelCase drops
 * each "_" and capitalises the letter after it ("settlementBankCode"), and a
 * digit stays as it is ("branch_name2" is "branchName2").  The Java getter
 * is listed as well: those of qev.vq.Engine are fixed names, and
 * qev.vq.Session has the same ones, with a getter for every field.
 *
 * Groups.  "branch" is the branch record itself (BankRec); "bacs", "chaps"
 * (CHAPS sterling: the P fields of CHAPSRec), "chaps_euro" (the E fields of
 * CHAPSRec), "cccc" and "fps" are its clearing schemes.
 *
 * Values.  A field's value is its `width` bytes, up to a NUL if one comes
 * first, without leading and trailing spaces (qev_field_value): a field of
 * spaces is the empty text.  `kind` says what the text holds.
 *
 * Threads.  Everything here is constant and reads no engine state: safe from
 * any thread, without a lock, before or without any data set.
 */
#ifndef QEVBANK_FIELDS_H
#define QEVBANK_FIELDS_H

#include <stddef.h>

#include "qevbank.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The five presented records of one branch, as the session call
 * qev_present_branch fills them. */
typedef struct qev_branch_records {
  BankRec bank;
  BACSRec bacs;
  CHAPSRec chaps;
  CCCCRec cccc;
  FPSRec fps;
} qev_branch_records;

/* Groups of fields. */
#define QEV_GROUP_BRANCH 0
#define QEV_GROUP_BACS 1
#define QEV_GROUP_CHAPS 2
#define QEV_GROUP_CHAPS_EURO 3
#define QEV_GROUP_CCCC 4
#define QEV_GROUP_FPS 5
#define QEV_GROUP_COUNT 6

/* The records of a qev_branch_records, by the member that holds each. */
#define QEV_RECORD_BANK 0  /* bank: BankRec */
#define QEV_RECORD_BACS 1  /* bacs: BACSRec */
#define QEV_RECORD_CHAPS 2 /* chaps: CHAPSRec */
#define QEV_RECORD_CCCC 3  /* cccc: CCCCRec */
#define QEV_RECORD_FPS 4   /* fps: FPSRec */

/* What a field's text holds. */
#define QEV_FIELD_TEXT 0 /* words in display capitals: names, address lines */
#define QEV_FIELD_CODE 1 /* digits or letters where every character counts: sort codes, BICs, bank codes,
                            postcodes, telephone numbers (keep leading zeros) */
#define QEV_FIELD_DATE 2 /* DD/MM/YYYY, or empty */
#define QEV_FIELD_FLAG 3 /* one character: a status letter, "Y"/"N", "1"/"0", or empty */

/* Every presented field, in presentation order:
 *   X(GROUP, record member of qev_branch_records, field of that record, canonical name, width, KIND,
 *     Java getter, JAVA)
 * GROUP pastes to QEV_GROUP_##GROUP and KIND to QEV_FIELD_##KIND.  The width
 * is the field's size in its record (checked by the library's build).  JAVA
 * is ENGINE for the getters qev.vq.Engine has (its specified ones; Session
 * has them too) and SESSION for a field only qev.vq.Session hands out (the
 * CHAPS euro fields, and every field added after the Engine was fixed). */
#define QEV_PRESENTED_FIELDS(X)                                                                                        \
  X(BRANCH, bank, SortCode, sort_code, 6, CODE, getBankSortCode, ENGINE)                                               \
  X(BRANCH, bank, BankBIC, bank_bic, 8, CODE, getBankBIC, ENGINE)                                                      \
  X(BRANCH, bank, BranchBIC, branch_bic, 3, CODE, getBankBranchBIC, ENGINE)                                            \
  X(BRANCH, bank, SubBranchSuffix, sub_branch_suffix, 2, CODE, getBankSubBranchSuffix, ENGINE)                         \
  X(BRANCH, bank, ShortBranchTitle, short_branch_title, 27, TEXT, getBankShortBranchTitle, ENGINE)                     \
  X(BRANCH, bank, CentralBankCountryCode, central_bank_country_code, 2, CODE, getBankCentralBankCountryCode, ENGINE)   \
  X(BRANCH, bank, SupervisoryBody, supervisory_body, 1, FLAG, getBankSupervisoryBody, ENGINE)                          \
  X(BRANCH, bank, DeletedDate, deleted_date, 10, DATE, getBankDeletedDate, ENGINE)                                     \
  X(BRANCH, bank, BranchTypeIndicator, branch_type_indicator, 1, FLAG, getBankBranchTypeIndicator, ENGINE)             \
  X(BRANCH, bank, MainBranchSortCode, main_branch_sort_code, 6, CODE, getBankMainBranchSortCode, ENGINE)               \
  X(BRANCH, bank, MajorLocationName, major_location_name, 30, TEXT, getBankMajorLocationName, ENGINE)                  \
  X(BRANCH, bank, MinorLocationName, minor_location_name, 30, TEXT, getBankMinorLocationName, ENGINE)                  \
  X(BRANCH, bank, BranchName, branch_name, 35, TEXT, getBankBranchName, ENGINE)                                        \
  X(BRANCH, bank, BranchName2, branch_name2, 35, TEXT, getBankBranchName2, ENGINE)                                     \
  X(BRANCH, bank, FullBranchTitle, full_branch_title, 105, TEXT, getBankFullBranchTitle, ENGINE)                       \
  X(BRANCH, bank, OwnerBankShortName, owner_bank_short_name, 20, TEXT, getBankOwnerBankShortName, ENGINE)              \
  X(BRANCH, bank, OwnerBankFullName, owner_bank_full_name, 70, TEXT, getBankOwnerBankFullName, ENGINE)                 \
  X(BRANCH, bank, OwnerBankCode, owner_bank_code, 4, CODE, getBankOwnerBankCode, ENGINE)                               \
  X(BRANCH, bank, Property, property, 65, TEXT, getBankProperty, ENGINE)                                               \
  X(BRANCH, bank, Street, street, 60, TEXT, getBankStreet, ENGINE)                                                     \
  X(BRANCH, bank, Locality, locality, 60, TEXT, getBankLocality, ENGINE)                                               \
  X(BRANCH, bank, Town, town, 30, TEXT, getBankTown, ENGINE)                                                           \
  X(BRANCH, bank, County, county, 30, TEXT, getBankCounty, ENGINE)                                                     \
  X(BRANCH, bank, Postcode, postcode, 8, CODE, getBankPostcode, ENGINE)                                                \
  X(BRANCH, bank, STDCode, std_code, 5, CODE, getBankSTDCode, ENGINE)                                                  \
  X(BRANCH, bank, Phone, phone, 8, CODE, getBankPhone, ENGINE)                                                         \
  X(BRANCH, bank, FaxSTDCode, fax_std_code, 5, CODE, getBankFaxSTDCode, ENGINE)                                        \
  X(BRANCH, bank, Fax, fax, 8, CODE, getBankFax, ENGINE)                                                               \
  X(BRANCH, bank, CountryIndicator, country_indicator, 1, FLAG, getBankCountryIndicator, ENGINE)                       \
  X(BRANCH, bank, StdCode2, std_code2, 5, CODE, getBankSTDCode2, ENGINE)                                               \
  X(BRANCH, bank, Phone2, phone2, 8, CODE, getBankPhone2, ENGINE)                                                      \
  X(BACS, bacs, Status, status, 1, FLAG, getBACSStatus, ENGINE)                                                        \
  X(BACS, bacs, LastChange, last_change, 10, DATE, getBACSLastChange, ENGINE)                                          \
  X(BACS, bacs, ClosedClearing, closed_clearing, 10, DATE, getBACSClosedClearing, ENGINE)                              \
  X(BACS, bacs, RedirectedFromFlag, redirected_from_flag, 1, FLAG, getBACSRedirectedFromFlag, ENGINE)                  \
  X(BACS, bacs, RedirectedToSortCode, redirected_to_sort_code, 6, CODE, getBACSRedirectedToSortCode, ENGINE)           \
  X(BACS, bacs, SettlementBankCode, settlement_bank_code, 4, CODE, getBACSSettlementBankCode, ENGINE)                  \
  X(BACS, bacs, SettlementBankShortName, settlement_bank_short_name, 20, TEXT, getBACSSettlementBankShortName, ENGINE) \
  X(BACS, bacs, SettlementBankFullName, settlement_bank_full_name, 70, TEXT, getBACSSettlementBankFullName, ENGINE)    \
  X(BACS, bacs, SettlementSection, settlement_section, 2, CODE, getBACSSettlementSection, ENGINE)                      \
  X(BACS, bacs, SettlementSubSection, settlement_sub_section, 2, CODE, getBACSSettlementSubSection, ENGINE)            \
  X(BACS, bacs, HandlingBankCode, handling_bank_code, 4, CODE, getBACSHandlingBankCode, ENGINE)                        \
  X(BACS, bacs, HandlingBankShortName, handling_bank_short_name, 20, TEXT, getBACSHandlingBankShortName, ENGINE)       \
  X(BACS, bacs, HandlingBankFullName, handling_bank_full_name, 70, TEXT, getBACSHandlingBankFullName, ENGINE)          \
  X(BACS, bacs, HandlingBankStream, handling_bank_stream, 2, CODE, getBACSHandlingBankStream, ENGINE)                  \
  X(BACS, bacs, AccountNumberedFlag, account_numbered_flag, 1, FLAG, getBACSAccountNumberedFlag, ENGINE)               \
  X(BACS, bacs, DDIVoucherFlag, ddi_voucher_flag, 1, FLAG, getBACSDDIVoucherFlag, ENGINE)                              \
  X(BACS, bacs, AllowedDirectDebits, allowed_direct_debits, 1, FLAG, getBACSAllowedDirectDebits, ENGINE)               \
  X(BACS, bacs, AllowedBankGiroCredits, allowed_bank_giro_credits, 1, FLAG, getBACSAllowedBankGiroCredits, ENGINE)     \
  X(BACS, bacs, AllowedBuildingSocietyCredits, allowed_building_society_credits, 1, FLAG,                              \
    getBACSAllowedBuildingSocietyCredits, ENGINE)                                                                      \
  X(BACS, bacs, AllowedDividendInterestPayments, allowed_dividend_interest_payments, 1, FLAG,                          \
    getBACSAllowedDividendInterestPayments, ENGINE)                                                                    \
  X(BACS, bacs, AllowedDirectDebitInstructions, allowed_direct_debit_instructions, 1, FLAG,                            \
    getBACSAllowedDirectDebitInstructions, ENGINE)                                                                     \
  X(BACS, bacs, AllowedUnpaidChequeClaims, allowed_unpaid_cheque_claims, 1, FLAG,                                      \
    getBACSAllowedUnpaidChequeClaims, ENGINE)                                                                          \
  X(CHAPS, chaps, PStatus, status, 1, FLAG, getCHAPSPStatus, ENGINE)                                                   \
  X(CHAPS, chaps, PLastChange, last_change, 10, DATE, getCHAPSPLastChange, ENGINE)                                     \
  X(CHAPS, chaps, PClosedClearing, closed_clearing, 10, DATE, getCHAPSPClosedClearing, ENGINE)                         \
  X(CHAPS, chaps, PSettlementBankCode, settlement_bank_code, 3, CODE, getCHAPSPSettlementBankCode, ENGINE)             \
  X(CHAPS, chaps, PSettlementBankShortName, settlement_bank_short_name, 20, TEXT,                                      \
    getCHAPSPSettlementBankShortName, ENGINE)                                                                          \
  X(CHAPS, chaps, PSettlementBankFullName, settlement_bank_full_name, 70, TEXT, getCHAPSPSettlementBankFullName, ENGINE) \
  X(CHAPS_EURO, chaps, EStatus, status, 1, FLAG, getCHAPSEStatus, SESSION)                                             \
  X(CHAPS_EURO, chaps, ELastChange, last_change, 10, DATE, getCHAPSELastChange, SESSION)                               \
  X(CHAPS_EURO, chaps, EClosedClearing, closed_clearing, 10, DATE, getCHAPSEClosedClearing, SESSION)                   \
  X(CHAPS_EURO, chaps, EEuroRoutingBICBank, routing_bic_bank, 8, CODE, getCHAPSEEuroRoutingBICBank, SESSION)           \
  X(CHAPS_EURO, chaps, EEuroRoutingBICBranch, routing_bic_branch, 3, CODE, getCHAPSEEuroRoutingBICBranch, SESSION)     \
  X(CHAPS_EURO, chaps, ESettlementBankCode, settlement_bank_code, 3, CODE, getCHAPSESettlementBankCode, SESSION)       \
  X(CHAPS_EURO, chaps, ESettlementBankShortName, settlement_bank_short_name, 20, TEXT,                                 \
    getCHAPSESettlementBankShortName, SESSION)                                                                         \
  X(CHAPS_EURO, chaps, ESettlementBankFullName, settlement_bank_full_name, 70, TEXT,                                   \
    getCHAPSESettlementBankFullName, SESSION)                                                                          \
  X(CHAPS_EURO, chaps, EReturnIndicator, return_indicator, 1, FLAG, getCHAPSEReturnIndicator, SESSION)                 \
  X(CCCC, cccc, Status, status, 1, FLAG, getCCCCStatus, ENGINE)                                                        \
  X(CCCC, cccc, LastChange, last_change, 10, DATE, getCCCCLastChange, ENGINE)                                          \
  X(CCCC, cccc, ClosedClearing, closed_clearing, 10, DATE, getCCCCClosedClearing, ENGINE)                              \
  X(CCCC, cccc, SettlementBankCode, settlement_bank_code, 3, CODE, getCCCCSettlementBankCode, ENGINE)                  \
  X(CCCC, cccc, SettlementBankShortName, settlement_bank_short_name, 20, TEXT, getCCCCSettlementBankShortName, ENGINE) \
  X(CCCC, cccc, SettlementBankFullName, settlement_bank_full_name, 70, TEXT, getCCCCSettlementBankFullName, ENGINE)    \
  X(CCCC, cccc, DebitAgencySortCode, debit_agency_sort_code, 6, CODE, getCCCCDebitAgencySortCode, ENGINE)              \
  X(CCCC, cccc, ReturnIndicator, return_indicator, 1, FLAG, getCCCCReturnIndicator, ENGINE)                            \
  X(CCCC, cccc, GBNIIndicator, gbni_indicator, 1, FLAG, getCCCCGBNIIndicator, ENGINE)                                  \
  X(FPS, fps, Status, status, 1, FLAG, getFPSStatus, ENGINE)                                                           \
  X(FPS, fps, LastChange, last_change, 10, DATE, getFPSLastChange, ENGINE)                                             \
  X(FPS, fps, ClosedClearing, closed_clearing, 10, DATE, getFPSClosedClearing, ENGINE)                                 \
  X(FPS, fps, RedirectedFromFlag, redirected_from_flag, 1, FLAG, getFPSRedirectedFromFlag, ENGINE)                     \
  X(FPS, fps, RedirectToSortCode, redirected_to_sort_code, 6, CODE, getFPSRedirectedToSortCode, ENGINE)                \
  X(FPS, fps, SettlementBankConnection, settlement_bank_connection, 2, CODE, getFPSSettlementBankConnection, ENGINE)   \
  X(FPS, fps, SettlementBank, settlement_bank_code, 4, CODE, getFPSSettlementBankCode, ENGINE)                         \
  X(FPS, fps, SettlementBankShortName, settlement_bank_short_name, 20, TEXT, getFPSSettlementBankShortName, ENGINE)    \
  X(FPS, fps, SettlementBankFullName, settlement_bank_full_name, 70, TEXT, getFPSSettlementBankFullName, ENGINE)       \
  X(FPS, fps, HandlingBankConnection, handling_bank_connection, 2, CODE, getFPSHandlingBankConnection, ENGINE)         \
  X(FPS, fps, HandlingBank, handling_bank_code, 4, CODE, getFPSHandlingBankCode, ENGINE)                               \
  X(FPS, fps, HandlingBankShortName, handling_bank_short_name, 20, TEXT, getFPSHandlingBankShortName, ENGINE)          \
  X(FPS, fps, HandlingBankFullName, handling_bank_full_name, 70, TEXT, getFPSHandlingBankFullName, ENGINE)             \
  X(FPS, fps, AccountNumberedFlag, account_numbered_flag, 1, FLAG, getFPSAccountNumberedFlag, ENGINE)                  \
  X(FPS, fps, AgencyType, agency_type, 1, FLAG, getFPSAgencyType, ENGINE)

/* One presented field, described.  The records are constant and live as
 * long as the library. */
typedef struct qev_field {
  const char *name;       /* canonical, snake_case, unique in its group: "settlement_bank_code" */
  const char *column;     /* unique among all fields: "fps_settlement_bank_code" ("sort_code" in "branch") */
  int group;              /* QEV_GROUP_* */
  const char *group_name; /* "branch", "bacs", "chaps", "chaps_euro", "cccc" or "fps" */
  int record;             /* QEV_RECORD_*: the member of qev_branch_records that holds it */
  const char *member;     /* the field of that record: "SettlementBank" */
  size_t offset;          /* of the field in its record, in bytes */
  size_t branch_offset;   /* of the field in a qev_branch_records, in bytes */
  size_t width;           /* bytes: the value is at most this long */
  int kind;               /* QEV_FIELD_* */
  const char *kind_name;  /* "text", "code", "date" or "flag" */
  const char *java_getter; /* "getFPSSettlementBankCode" */
  int in_engine;           /* 1: qev.vq.Engine has the getter too (JAVA is ENGINE) */
} qev_field;

/* The number of presented fields: the rows of QEV_PRESENTED_FIELDS. */
QEV_API size_t qev_field_count(void);

/* The field at index i (0 to qev_field_count() - 1) in presentation order:
 * the branch fields, then BACS, CHAPS sterling, CHAPS euro, CCCC and FPS.
 * NULL for any other index. */
QEV_API const qev_field *qev_field_at(size_t i);

/* The field whose column name is `column` ("fps_status"), or NULL. */
QEV_API const qev_field *qev_field_named(const char *column);

/* The name of a group ("branch", "bacs", "chaps", "chaps_euro", "cccc",
 * "fps"); "" for any other value. */
QEV_API const char *qev_group_name(int group);

/* The value of field `f` of the records `b`: *text points at its first
 * character inside `b` and the result is its length, without the leading and
 * trailing spaces and up to a NUL if the field holds one.  Not terminated: a
 * host copies the length it gets.  0 (and *text pointing into the field, or
 * at "" for a null argument) for an empty field.  text may not be null. */
QEV_API size_t qev_field_value(const qev_branch_records *b, const qev_field *f, const char **text);

#ifdef __cplusplus
}
#endif

#endif /* QEVBANK_FIELDS_H */
