/*
 * qevbank_vocabulary.h -- what an answer means, in words every host shares.
 *
 * The engine answers with result codes (qevbank.h).  This header gives each
 * code a stable name and a message, says why a validation failed in terms a
 * form can show (a reason), and names the other coded parts of an answer
 * (the roll-number status, the kinds of branch found, the card types).  Every
 * binding and the client speak this vocabulary, so an answer reads the same
 * in C, Java, JavaScript, Python, SQL and JSON.  docs/results.md is the table
 * of all of it.
 *
 * Names.  Result names are the names of the header's constants without
 * "QEV_" ("ERR_SORT_CODE" for QEV_ERR_SORT_CODE, -13).  Reason, status and
 * region names are snake_case ("sort_code_malformed", "not_used").  A host
 * shows them as they are (an enumeration's members are the upper-case
 * result names in every language).
 *
 * Result 1.  An account validation's result 1 (CANNOT_TEST) is a valid
 * answer: the sort code has branches, and the published rules have no check
 * for its accounts, so no account number of it can be refused.  Its
 * `success` is 1, like that of 0 (OK); an answer built from it is valid and
 * not checked.
 *
 * Threads.  Everything here is constant or a pure function of its
 * arguments: it reads no engine state and takes no lock, so it is safe from
 * any thread, before or without any data set.
 */
#ifndef QEVBANK_VOCABULARY_H
#define QEVBANK_VOCABULARY_H

#include <stddef.h>

#include "qevbank.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ------------------------------------------------------------------------
 * Results
 * ------------------------------------------------------------------------ */

/* The calls a result comes from.  A code may mean one thing from one call
 * and another from another (1 is CANNOT_TEST from an account validation and
 * UPDATE_INSTALLED from an install; a card validation's positive result is
 * the card type), so the lookups below take the call. */
#define QEV_CALL_ACCOUNT 1 /* ValidateAcc2, ValidateAcc3, qev_validate_account: accounts and IBANs */
#define QEV_CALL_CARD 2    /* ValidateCard, qev_validate_card: above 0 the card type, valid */
#define QEV_CALL_SEARCH 4  /* BankGetFirst, BankGetNext, JumpToRecord, the redirects and their qev_ forms */
#define QEV_CALL_UPDATE 8  /* ApplyUpdate, nativeApplyUpdate, qev_apply_update, SetUpdatePublicKey */

/* One result, described. */
typedef struct qev_result_info {
  long code;           /* the engine's code */
  const char *name;    /* "ERR_SORT_CODE": the constant's name without "QEV_" */
  const char *message; /* what to tell a person: "Invalid Sortcode" */
  int calls;           /* QEV_CALL_* bits: the calls that give this code this meaning */
  int success;         /* 1: the call did what was asked (valid, found, installed) */
} qev_result_info;

/* The results of the table in docs/results.md, in its order: count and
 * index (NULL past the end).  A name occurs once per meaning; OK is listed
 * once for checks (message "Valid") and once for searches and updates. */
QEV_API size_t qev_result_count(void);
QEV_API const qev_result_info *qev_result_at(size_t i);

/* The result `code` of `call` (one QEV_CALL_* value).  A card validation's
 * code above 0 is OK (valid; the code is the card type).  A code the call
 * does not return gives the UNEXPECTED record (name "UNEXPECTED", message
 * "Unexpected Error", calls 0, success 0, code 0).  Never NULL. */
QEV_API const qev_result_info *qev_result_of(int call, long code);

/* qev_result_of(call, code)->name and ->message. */
QEV_API const char *qev_result_name(int call, long code);
QEV_API const char *qev_result_message(int call, long code);

/* ------------------------------------------------------------------------
 * Reasons: why a validation failed, for a form to say.
 * ------------------------------------------------------------------------ */

#define QEV_REASON_NONE 0                /* no failure ("") */
#define QEV_REASON_MISSING_SORT_CODE 1   /* "missing", input "sort_code" */
#define QEV_REASON_MISSING_ACCOUNT_NO 2  /* "missing", input "account_no" */
#define QEV_REASON_MISSING_IBAN 3        /* "missing", input "iban" */
#define QEV_REASON_MISSING_CARD_NUMBER 4 /* "missing", input "card_number" */
#define QEV_REASON_SORT_CODE_MALFORMED 5
#define QEV_REASON_SORT_CODE_UNKNOWN 6
#define QEV_REASON_ACCOUNT_NO_LENGTH 7
#define QEV_REASON_ACCOUNT_NO_CHARACTERS 8
#define QEV_REASON_ACCOUNT_NO_CHECK 9
#define QEV_REASON_ROLL_NUMBER_REQUIRED 10
#define QEV_REASON_ROLL_NUMBER_MALFORMED 11
#define QEV_REASON_IBAN_COUNTRY_UNKNOWN 12
#define QEV_REASON_IBAN_LENGTH 13
#define QEV_REASON_IBAN_FORMAT 14
#define QEV_REASON_IBAN_CHECK_DIGITS 15
#define QEV_REASON_IBAN_MISMATCH 16
#define QEV_REASON_CARD_NUMBER_INVALID 17
#define QEV_REASON_CARD_EXPIRY_INVALID 18
#define QEV_REASON_CARD_EXPIRED 19
#define QEV_REASON_CARD_TYPE_UNKNOWN 20
#define QEV_REASON_NO_DATA_SET 21
#define QEV_REASON_UNEXPECTED 22

/* One reason, described. */
typedef struct qev_reason {
  int id;              /* QEV_REASON_* */
  const char *name;    /* "account_no_check"; "missing" for every absent input; "" for none */
  const char *input;   /* the input it is about: "sort_code", "account_no", "roll_number", "iban",
                          "card_number", "expiry", or "" */
  const char *message; /* a sentence for the person who typed it; "" for none */
} qev_reason;

/* Every reason, by id (0 to qev_reason_count() - 1); NULL past the end. */
QEV_API size_t qev_reason_count(void);
QEV_API const qev_reason *qev_reason_at(size_t i);

/* Why an account validation (ValidateAcc3, qev_validate_account, or an IBAN
 * validation through them) gave `result`.  The texts are the inputs as the
 * validation left them in its buffers (it writes the normalised sort code
 * and account number back once their form is accepted), each may be NULL (an
 * input not given); surrounding spaces, tabs, carriage returns and newlines
 * do not count.  iban_length is the length the data set gives the IBAN's
 * country (qev_iban_country of qevbank_session.h), 0 when not known, -1 when
 * the data set has no such country (qev_iban_country gave -2).
 *   0, 1                    QEV_REASON_NONE
 *   -13                     missing sort code, or sort_code_malformed
 *   -2                      sort_code_unknown (no branch of the kind asked for)
 *   -14                     missing account number; account_no_characters
 *                           (other than digits); account_no_length (a form
 *                           the bank does not use); account_no_check (the
 *                           form was accepted: the check, or a building
 *                           society's list of accounts, refused it)
 *   -21                     roll_number_required (none given), or
 *                           roll_number_malformed
 *   -22                     iban_format (characters other than letters and
 *                           digits, or not two letters and two digits in
 *                           front), iban_country_unknown (iban_length -1),
 *                           iban_length (not iban_length characters,
 *                           or fewer than 5 or more than 34), iban_check_digits
 *                           (the modulus 97 check fails), else iban_format
 *                           (the country's pattern)
 *   -23, -24                iban_country_unknown, iban_mismatch
 *   -4                      no_data_set
 *   any other               unexpected
 * Never NULL. */
QEV_API const qev_reason *qev_account_reason(long result, const char *sort_code, const char *account_no,
                                             const char *roll_number, const char *iban, long iban_length);

/* Why a card validation gave `result`: above 0 none; -18 and -20 a missing
 * number (none but spaces), else card_number_invalid (-18) and
 * card_type_unknown (-20); -15 card_expiry_invalid; -16 card_expired; -4
 * no_data_set; any other unexpected.  Never NULL. */
QEV_API const qev_reason *qev_card_reason(long result, const char *card_number, const char *expiry);

/* ------------------------------------------------------------------------
 * The other coded parts of an account answer
 * ------------------------------------------------------------------------ */

/* The roll-number status of ValidateAcc2's *needRollNumber: "none" (0: none
 * given, none needed), "not_used" (-1: one given, not used), "required" (1:
 * the society needs one and none was given), "given" (2: one given to a
 * society that uses them); "" for any other value. */
QEV_API const char *qev_roll_number_status(long need_roll_number);

/* The kinds of branch record an account validation found, from its flags
 * out: "uk" (QEV_ACC_UK), "irish" (QEV_ACC_IRISH), "uk_and_irish"
 * (QEV_ACC_UK_AND_IRISH); "" for any other value (none found). */
QEV_API const char *qev_branch_region(long flags);

/* ------------------------------------------------------------------------
 * Card types
 * ------------------------------------------------------------------------ */

typedef struct qev_card_type_info {
  long code;        /* QEV_CARD_* */
  const char *name; /* "VISA_DEBIT": the constant's name without "QEV_CARD_" */
  const char *text; /* CardText's: "Visa Debit" */
} qev_card_type_info;

/* The card types ValidateCard names, in code order (4 has no name of its
 * own and is not listed); NULL past the end. */
QEV_API size_t qev_card_type_count(void);
QEV_API const qev_card_type_info *qev_card_type_at(size_t i);

/* The name of a card type ("VISA"), "" for a code without one. */
QEV_API const char *qev_card_type_name(long card_type);

/* ------------------------------------------------------------------------
 * Answers: the fields of an account and a card answer
 * ------------------------------------------------------------------------ */

/* What a binding hands back for an account or IBAN validation, and for a
 * card validation: the same fields, by these canonical names (snake_case;
 * camelCase where the host's convention is), in every host.  The names do
 * not collide with the inputs' (sort_code, account_no, roll_number, iban),
 * so a table of inputs and its answers can be joined. */
#define QEV_ANSWER_ACCOUNT 1
#define QEV_ANSWER_CARD 2

#define QEV_VALUE_INT 0  /* a number */
#define QEV_VALUE_BOOL 1 /* true or false */
#define QEV_VALUE_TEXT 2 /* a text, "" for none */
#define QEV_VALUE_NAME 3 /* a name of this vocabulary, or null (none) where `nullable` */

typedef struct qev_answer_field {
  int answer;          /* QEV_ANSWER_* */
  const char *name;    /* "normalised_sort_code" */
  int type;            /* QEV_VALUE_* */
  int nullable;        /* 1: may be null (none) */
  const char *meaning; /* one line */
} qev_answer_field;

/* The fields of both answers, account first, in the order a host lists
 * them; NULL past the end. */
QEV_API size_t qev_answer_field_count(void);
QEV_API const qev_answer_field *qev_answer_field_at(size_t i);

/* ------------------------------------------------------------------------
 * Input as people paste it
 * ------------------------------------------------------------------------ */

/* Trims the text of `length` bytes at *text of surrounding spaces, tabs,
 * carriage returns and newlines: *text moves past the leading ones and the
 * result is the length without the trailing ones.  Every host trims each
 * text this way before the engine sees it.  A null *text gives 0. */
QEV_API size_t qev_trim_input(const char **text, size_t length);

/* Whether the text of `length` bytes (trimmed as qev_trim_input trims) is a
 * sort code in one of the forms account validation accepts: six digits, or
 * eight characters with "-" or " " after the second and fourth digit (both
 * the same): 089999, 08-99-99, 08 99 99.  1, with the six digits and a NUL
 * written to `six` (when not null), or 0 (nothing written).  Hosts use it to
 * look a branch up by its sort code. */
QEV_API int qev_sort_code_digits(const char *text, size_t length, char six[7]);

#ifdef __cplusplus
}
#endif

#endif /* QEVBANK_VOCABULARY_H */
