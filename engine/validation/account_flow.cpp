// Validation of a UK or Irish sort code and account number: forms, branch
// search and classification, building societies, normalisation, write-back,
// the weight-table checks and roll numbers.
#include <cstring>

#include "../core/engine_state.h"
#include "table_cache.h"
#include "../text/chars.h"
#include "../text/primitives.h"
#include "account.h"
#include "account_rules.h"
#include "building_society.h"
#include "sort_code_branches.h"

namespace qev {

namespace {

constexpr long kNoRollSwitch = QEV_ACC_NO_ROLL_NUMBERS;
constexpr long kUkOnly = QEV_ACC_UK;
constexpr long kIrishOnly = QEV_ACC_IRISH;
constexpr long kBoth = QEV_ACC_UK_AND_IRISH;

// What *needRollNumber reports.
constexpr long kRollNotInvolved = 0;  // none given and none needed
constexpr long kRollNotUsed = -1;     // one given, but the sort code takes none
constexpr long kRollMissing = 1;      // the society needs one and none was given
constexpr long kRollGiven = 2;        // one given to a society that uses them

// The roll-number type of a society that uses no roll numbers.
constexpr long kNoRollNumbers = -1;

// The first `chars` characters of `text`, trimmed, into `out`
// (kAccountTextSize).  A null text reads as empty.
void trimmedCopy(const char *text, size_t chars, char *out) {
  size_t n = 0;
  if (text)
    while (n < chars && text[n]) ++n;
  size_t from = 0;
  while (from < n && text[from] == ' ') ++from;
  while (n > from && text[n - 1] == ' ') --n;
  if (n > from) std::memcpy(out, text + from, n - from);
  out[n - from] = '\0';
}

bool sameIgnoringCase(const char *a, const char *b, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (toUpperChar(a[i]) != toUpperChar(b[i])) return false;
    if (a[i] == '\0') return true;
  }
  return true;
}

// The value of six decimal digits.
long sixDigitValue(const char *six) {
  long v = 0;
  for (int i = 0; i < 6; ++i) v = v * 10 + (six[i] - '0');
  return v;
}

bool listsAccounts(const BuildingSocietyRec &bs) { return bs.accountNumber[0][0] != ' '; }

bool isListedAccount(const BuildingSocietyRec &bs, const char *accNo) {
  for (int i = 0; i < kListedAccounts; ++i)
    if (sameIgnoringCase(accNo, bs.accountNumber[i], 8)) return true;
  return false;
}

// Writes `text` (n characters) over the start of the caller's `dest`,
// turning the characters up to position `blankTo` that the caller's text
// had into spaces; a caller's text shorter than n is ended after them.
void writeBack(char *dest, const char *text, size_t n, size_t blankTo) {
  if (!dest) return;
  const size_t had = strnlen(dest, blankTo);
  std::memcpy(dest, text, n);
  if (had < n) {
    dest[n] = '\0';
    return;
  }
  for (size_t i = n; i < had; ++i) dest[i] = ' ';
}

}  // namespace

long validateAcc2(tlsType *S, long *flags, char *sortCode, char *accountNo, long *typeOfAccountCode,
                  const char *rollNumber, long *needRollNumber, bool framed, CurrentBranch *current) {
  long localFlags = 0, localType = 0, localNeed = 0;
  if (!flags) flags = &localFlags;
  if (!typeOfAccountCode) typeOfAccountCode = &localType;
  if (!needRollNumber) needRollNumber = &localNeed;

  // Adding 64 to the flags switches roll-number handling off for this call
  // (as noRollValidation does for every call of the specified functions).
  long noRoll = 0;
  if (*flags >= kNoRollSwitch) {
    *flags -= kNoRollSwitch;
    noRoll = 1;
  }
  *typeOfAccountCode = 0;
  *needRollNumber = kRollNotInvolved;

  // The operation frame: the engine state, the data set loaded on first use.
  if (!framed && operationFrame(S, Request::New) == QEV_ERR_OPENING_FILES) return QEV_ERR_OPENING_FILES;
  if (S->options.noRollValidation) noRoll = 1;

  // Trimmed working copies of the inputs; the sort code must be six digits.
  char fromSortCode[kAccountTextSize];
  char accNo[kAccountTextSize];
  char rollNo[kAccountTextSize];
  trimmedCopy(accountNo, kAccountChars, accNo);
  trimmedCopy(rollNumber, kRollNumberChars, rollNo);
  if (!sortCodeDigits(sortCode, kSortCodeChars, fromSortCode)) return QEV_ERR_SORT_CODE;

  // Every branch record of the sort code, classified UK or Irish.  The kind
  // of branch asked for must be there; the flags then report the kinds
  // found, and with both the search goes back to the first record.
  const long f = *flags;
  const long code = sixDigitValue(fromSortCode);
  CurrentBranch local;
  CurrentBranch &branch = current ? *current : local;
  if (!sortCodeBranches(fromSortCode, code, f != kIrishOnly, S, &branch)) return QEV_ERR_NO_MATCH;
  const BranchKinds &found = branch.kinds;
  if (f == kUkOnly && !found.uk) return QEV_ERR_NO_MATCH;
  if (f == kIrishOnly && !found.irish) return QEV_ERR_NO_MATCH;
  *flags = found.uk && found.irish ? kBoth : (found.uk ? kUkOnly : kIrishOnly);

  // A building society's row; a roll number given without an account number
  // takes the society's only listed account.  (The search index says when
  // no row holds the sort code; nothing below reads the society's records
  // then.)
  BuildingSocietyRec buildingSocietyRecord;
  ValidationBuildingRec validationRec;
  long rollNumberType = kNoRollNumbers;
  bool buildingSociety = false;
  if (!noRoll && branch.maySociety) {
    std::memset(&buildingSocietyRecord, ' ', sizeof buildingSocietyRecord);
    std::memset(&validationRec, 0, sizeof validationRec);
    // The owner bank's name only fills the presented society name, which
    // the flow does not read, so it is not decoded here.
    if (getBuildingValidationRecord(code, "", &buildingSocietyRecord, &rollNumberType, &validationRec, S)) {
      buildingSociety = true;
      if (rollNo[0] && !accNo[0] && listsAccounts(buildingSocietyRecord) &&
          buildingSocietyRecord.accountNumber[1][0] == ' ') {
        std::memcpy(accNo, buildingSocietyRecord.accountNumber[0], 8);
        accNo[8] = '\0';
      }
    }
  }

  // The account number as eight digits, by the conventions of its bank.
  char sixAsGiven[7];
  std::memcpy(sixAsGiven, fromSortCode, 7);
  const long r8 = normaliseAccount(accNo, fromSortCode, branch.ownerBankCode, branch.branchSortCode, typeOfAccountCode);
  if (r8 != QEV_OK) return r8;

  // The caller's texts get the six sort-code and eight account digits.
  writeBack(sortCode, fromSortCode, 6, kSortCodeChars);
  writeBack(accountNo, accNo, 8, kAccountChars);

  // The first weight-table row, of the sort code itself or of the one whose
  // row it is checked with.
  // The search index knows the row of the sort code as given (or of the one
  // whose row it borrows), unless a ninth account digit replaced its last.
  const datasetType *set = currentDataset(S);
  const bool asGiven = std::memcmp(fromSortCode, sixAsGiven, 7) == 0;
  const char *rowSortCode = fromSortCode;
  const bool testRow = S->options.testNumbers && std::memcmp(fromSortCode, kTestSortCode, 7) == 0;
  if (testRow) rowSortCode = kTestSortCodeRowOf;
  else if (std::memcmp(fromSortCode, kBorrowingSortCode, 7) == 0) rowSortCode = kBorrowedRowOf;
  const int64_t rowValue = asGiven && rowSortCode == fromSortCode ? code : leadingNumber(rowSortCode);
  const bool rowKnown = branch.weightRow != 0 && !testRow && asGiven;
  long algorithm = 0, exceptionCode = 0;
  int32_t weights[kWeightCount] = {};
  long algSuccess = QEV_ERR_NO_MATCH;
  if (!rowKnown)
    algSuccess = getAlgorithmOf(0, rowValue, &algorithm, weights, &exceptionCode, set);
  else if (branch.weightRow > 0)
    algSuccess = weightRowAt(branch.weightRow, 0, rowValue, &algorithm, weights, &exceptionCode, set);
  if (algSuccess < 0) exceptionCode = 0;

  // Whether a check can run: without a row, only a society's listed account
  // numbers can decide.
  CheckState st;
  bool validNot = false, foundSpecial = false;
  if (algSuccess > 0 && std::memcmp(fromSortCode, kUncheckableSortCode, 7) != 0) {
    st.funcReturn = QEV_OK;
  } else if (buildingSociety && rollNumberType != kNoRollNumbers && listsAccounts(buildingSocietyRecord)) {
    st.funcReturn = isListedAccount(buildingSocietyRecord, accNo) ? QEV_OK : QEV_ERR_ACCOUNT;
    foundSpecial = true;
  } else {
    validNot = true;
    st.funcReturn = QEV_CANNOT_TEST;
  }

  // Foreign-currency accounts are valid without a check.
  if (exceptionCode == kForeignCurrencyException && accNo[0] >= kForeignCurrencyFirstDigitFrom &&
      accNo[0] <= kForeignCurrencyFirstDigitTo && accNo[6] == accNo[7])
    return QEV_OK;

  // The arithmetic uses the substitute sort code, if the table has one; the
  // row above was chosen with the sort code as given.
  // (The search index says when no substitution row holds the sort code as
  // given, and which weight rows follow the first.)
  if (!asGiven || branch.maySubstitute) subsituteSortcode(fromSortCode, S);
  WeightRowsKnown known;
  if (rowKnown) known = {sixAsGiven, code, branch.nextWeightRow};
  if (!foundSpecial && !validNot)
    runChecks(algSuccess, algorithm, weights, exceptionCode, *flags, fromSortCode, accNo, &st, S, known);

  // Whether a roll number is needed, and whether the one given fits the
  // society's format.
  const bool checksPassed = st.retVal == 0 && st.retValHold == 0;
  if (!buildingSociety) {
    if (rollNo[0]) *needRollNumber = kRollNotUsed;
  } else if (rollNumberType == kNoRollNumbers) {
    *needRollNumber = rollNo[0] ? kRollNotUsed : kRollNotInvolved;
  } else if (!rollNo[0]) {
    if (!listsAccounts(buildingSocietyRecord) || isListedAccount(buildingSocietyRecord, accNo)) {
      *needRollNumber = kRollMissing;
      return QEV_ERR_ROLL_NUMBER;
    }
  } else {
    if (!foundSpecial && !checksPassed && listsAccounts(buildingSocietyRecord) &&
        isListedAccount(buildingSocietyRecord, accNo))
      foundSpecial = true;
    *needRollNumber = kRollGiven;
    if ((foundSpecial || checksPassed) && ValidateRollNumber(rollNo, validationRec, sizeof rollNo) == 0)
      return QEV_ERR_ROLL_NUMBER;
  }

  // The result: no check possible, the checks, or the listed accounts.
  if (validNot) return S->options.returnValid ? QEV_OK : st.funcReturn;
  if (!foundSpecial) return checksPassed ? QEV_OK : QEV_ERR_ACCOUNT;
  return st.funcReturn;
}

long validateAcc(tlsType *S, long *flags, char *sortCode, char *accountNo, long *typeOfAccountCode) {
  long needRollNumber = 0;
  const long r = validateAcc2(S, flags, sortCode, accountNo, typeOfAccountCode, "", &needRollNumber);
  return r == QEV_ERR_ROLL_NUMBER ? QEV_OK : r;
}

long validateAccount(tlsType *S, char *sortCode, char *accountNo, long *typeOfAccountCode) {
  long flags = kUkOnly;
  return validateAcc(S, &flags, sortCode, accountNo, typeOfAccountCode);
}

long validAccount(tlsType *S, char *sortCode, char *accountNo) {
  long typeOfAccountCode = 0;
  return validateAccount(S, sortCode, accountNo, &typeOfAccountCode);
}

}  // namespace qev
