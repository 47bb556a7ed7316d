// The account validation flow: the forms of a sort code and an account
// number, the branch search, the bank-specific normalisations, the weight
// table checks with their exception codes, building-society roll numbers,
// and IBANs.  The exported functions in account_api.cpp are locked wrappers
// over these.
#ifndef QEV_VALIDATION_ACCOUNT_H
#define QEV_VALIDATION_ACCOUNT_H

#include <cstddef>
#include <cstdint>

#include "../core/engine_state.h"
#include "modulus.h"
#include "sort_code_branches.h"
#include "validation_rows.h"
#include "qevbank.h"

namespace qev {

// Working texts of the flow: the caller's texts are read into copies of
// this size and cut there.
constexpr size_t kAccountTextSize = 256;
constexpr size_t kRollNumberChars = 20;   // characters of a roll number examined
constexpr size_t kSortCodeChars = 8;      // characters of a sort code read
constexpr size_t kAccountChars = 12;      // characters of an account number read

// The six digits of a sort code as typed: the trimmed text (the first
// `chars` characters of `text`), an 8-character form with "-" or space
// separators at the third and sixth characters reduced to its six digits.
// Returns true and writes the six digits and a NUL to `out` when the result
// is six decimal digits.
bool sortCodeDigits(const char *text, size_t chars, char out[7]);

// The account-number forms of the banks whose numbers carry extra digits
// (account_rules.h): bank codes 6, 21, 11, 61, 1, 84 and the sort codes
// 133990-133999.  `accNo` (a working copy of
// kAccountTextSize) becomes eight digits; `fromSortCode` may get its sixth
// digit replaced; *typeOfAccountCode may be set.  Returns 0 or -14.
long normaliseAccount(char *accNo, char *fromSortCode, long bankCode, long branchSortCode,
                      long *typeOfAccountCode);

// The account-number form of a branch record of this owner bank code and
// sort code, and a bank code and sort code that stand in for a record of
// that form: normaliseAccount treats every record of one form alike.
AccountForm accountFormOf(long bankCode, long branchSortCode);
void accountFormStandIn(AccountForm form, long *bankCode, long *branchSortCode);

// The account type of the suffix of a 10-character account number of bank
// code 21, or -1 when the suffix is not one the bank uses.
long bank21AccountType(char a, char b);

// The weight-table checks of an account, from the row found first.  In: the
// row's algorithm, weights and exception code, its row number, the kinds
// of branch found (`kinds`, 1 UK only).  fromSortCode and accNo may be
// changed by exceptions 8, 9 and 14.  Out: *retVal and *retValHold (0 for
// a pass each) and *funcReturn (-14 after a decisive failure, 0 after an
// early pass).
struct CheckState {
  long retVal = 1;
  long retValHold = -1;
  long funcReturn = 0;
};
// What the search index knows of the weight rows after the first: for the
// sort code `six` (six digits and a NUL, whose value is `value`; while
// fromSortCode is that), `second` is the row after the first and no row
// follows it (kNoRow: none follows the first; 0: nothing known).
struct WeightRowsKnown {
  const char *six = nullptr;
  int64_t value = 0;
  long second = 0;
};
void runChecks(long algSuccess, long algorithm, const int32_t weights[kWeightCount], long exceptionCode, long kinds,
               char *fromSortCode, char *accNo, CheckState *st, const tlsType *tls,
               const WeightRowsKnown &known = WeightRowsKnown());

// The remainder of one check and what it means: applies the exception rule
// of `exceptionCode` to the row's algorithm on `fromSortCode` + `accNo`.
// Returns 0 for a pass, 1 for a failure, 2 for a decisive failure, and -1
// when the algorithm code names no check (nothing was run).  Exceptions 8
// and 9 rewrite fromSortCode; the second pass of exception 14 (`secondPass`)
// rewrites accNo.
long checkRow(long algorithm, const int32_t weights[kWeightCount], long exceptionCode, bool secondPass,
              char *fromSortCode, char *accNo);

// Whether one check of a row with this exception code passing ends the
// checking with a valid account.
bool endsOnPass(long exceptionCode);

// The validations of the engine state S.  `framed`: the caller has already
// run the operation frame of S successfully for this call.
// `current`, when not null, receives what the flow read of the branch
// record it leaves current (once the sort code's branches were found).
long validateAcc2(tlsType *S, long *flags, char *sortCode, char *accountNo, long *typeOfAccountCode,
                  const char *rollNumber, long *needRollNumber, bool framed = false,
                  CurrentBranch *current = nullptr);
long validateAcc(tlsType *S, long *flags, char *sortCode, char *accountNo, long *typeOfAccountCode);
long validateAccount(tlsType *S, char *sortCode, char *accountNo, long *typeOfAccountCode);
long validAccount(tlsType *S, char *sortCode, char *accountNo);
long validateAcc3(tlsType *S, long *flags, char *sortCode, char *accountNo, long *typeOfAccountCode,
                  char *rollNumber, long *needRollNumber, char *iban, char *countryName);

// The IBAN bank code of an owner bank's full name without a stored BIC, or
// null when the name is not one the table knows.
const char *ibanBankCodeOfName(const char *ownerBankFullName);

}  // namespace qev

#endif
