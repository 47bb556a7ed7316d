// What a Java object reads between native calls: its search request, the
// five records of the branch it presents and the results of its last
// account validation.  qev.vq.Engine has one for the whole process (under
// the facade lock); each qev.vq.Session has its own.  The lists below name
// every setter and result getter once, for both classes; the field getters
// come from the library's descriptor of the presented fields.
#ifndef QEV_JNI_CALLER_STATE_H
#define QEV_JNI_CALLER_STATE_H

#include <jni.h>

#include <cstddef>

#include "qevbank.h"
#include "qevbank_fields.h"

namespace qevjni {

// The five records of the branch presented, as qevbank_fields.h describes them.
using PresentedRecords = qev_branch_records;

// The buffers ValidateAcc3 reads and writes, kept for the result getters.
struct ValidationResults {
  char sortCode[QEV_TEXT_MAX];
  char accountNo[QEV_TEXT_MAX];
  char rollNumber[QEV_TEXT_MAX];
  long typeOfAccountCode;
  long needRollNumber;
  char iban[QEV_TEXT_SIZE];
  char countryName[QEV_TEXT_SIZE];
  long result;    // of the last validation
  long flagsOut;  // the kinds of branch record it found
  bool ibanOnly;  // it checked an IBAN alone
};

// The three parts have different lifetimes: clearFields resets the search and the presented
// records together, while the validation results last until the next validation overwrites them. A
// zero-filled state, as engineState is at load, also reads as empty, since a NUL ends a field just
// as spaces trim away.
struct CallerState {
  // A value stored with setField has no terminator when it fills its field: in a six-byte field
  // LEEDS is followed by one NUL, LONDON by none. Code reading these fields has to stop at the
  // field width.
  SearchRec search;
  // For the Engine, refreshRecords fills all five records from the engine's current record, so
  // they should be read as one set describing the same branch.
  PresentedRecords presented;
  // Kept out of clearFields, so starting a new search does not lose the answers of the last
  // account check.
  ValidationResults validation;
};

// Empties the search request and the presented records (spaces, record key
// 0); the validation results stay.
void clearFields(CallerState *state);

// Takes the four texts of a validation into the result buffers (each cut to
// QEV_TEXT_MAX - 1 bytes; `trimmed` as setField trims) and empties the
// outputs, ready for ValidateAcc3.
void takeValidationInput(JNIEnv *env, ValidationResults *v, jstring sortCode, jstring accountNo,
                         jstring rollNumber, jstring iban, bool trimmed = false);

// A validation result buffer, up to its first NUL, as a Java string.
jstring resultText(JNIEnv *env, const char *text, size_t cap);

// The result-list line of a branch (see Engine.getListItem).
jstring listItem(JNIEnv *env, const BankRec &bank);

// A NUL-terminated text as a Java string.
jstring cString(JNIEnv *env, const char *text);

}  // namespace qevjni

// X(setter, SearchRec field).
#define QEV_SEARCH_FIELDS(X)           \
  X(setSearchLookup, lookup)           \
  X(setSearchSortcode, sortCode)       \
  X(setSearchBankBIC, bankBIC)         \
  X(setSearchBranchBIC, branchBIC)     \
  X(setSearchPostcode, postcode)       \
  X(setSearchBranchName, branchName)   \
  X(setSearchBankName, bankName)       \
  X(setSearchTown, town)               \
  X(setSearchPhone, phone)             \
  X(setSearchText, searchText)

// X(getter, ValidationResults text member).
#define QEV_VALIDATION_TEXTS(X)               \
  X(getValidateSortCode, sortCode)            \
  X(getValidateAccountNo, accountNo)          \
  X(getValidateRollNumber, rollNumber)        \
  X(getValidateIBAN, iban)                    \
  X(getValidateCountryName, countryName)

// X(getter, ValidationResults number member).
#define QEV_VALIDATION_NUMBERS(X)                        \
  X(getValidateTypeOfAccountCode, typeOfAccountCode)     \
  X(getValidateNeedRollNumber, needRollNumber)

#endif
