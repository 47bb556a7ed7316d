// What a Java object reads between native calls: its search request, the
// five records of the branch it presents and the results of its last
// account validation.  qev.vq.Engine has one for the whole process (under
// the facade lock); each qev.vq.Session has its own.  The field lists below
// name every setter and getter once, for both classes.
#ifndef QEV_JNI_CALLER_STATE_H
#define QEV_JNI_CALLER_STATE_H

#include <jni.h>

#include <cstddef>

#include "qevbank.h"

namespace qevjni {

struct PresentedRecords {
  BankRec bank;
  BACSRec bacs;
  CHAPSRec chaps;
  CCCCRec cccc;
  FPSRec fps;
};

// The buffers ValidateAcc3 reads and writes, kept for the result getters.
struct ValidationResults {
  char sortCode[QEV_TEXT_MAX];
  char accountNo[QEV_TEXT_MAX];
  char rollNumber[QEV_TEXT_MAX];
  long typeOfAccountCode;
  long needRollNumber;
  char iban[QEV_TEXT_SIZE];
  char countryName[QEV_TEXT_SIZE];
};

struct CallerState {
  SearchRec search;
  PresentedRecords presented;
  ValidationResults validation;
};

// Empties the search request and the presented records (spaces, record key
// 0); the validation results stay.
void clearFields(CallerState *state);

// Takes the four texts of a validation into the result buffers (each cut to
// QEV_TEXT_MAX - 1 bytes) and empties the outputs, ready for ValidateAcc3.
void takeValidationInput(JNIEnv *env, ValidationResults *v, jstring sortCode, jstring accountNo,
                         jstring rollNumber, jstring iban);

// A validation result buffer, up to its first NUL, as a Java string.
jstring resultText(JNIEnv *env, const char *text, size_t cap);

// A single-character field as a one-character text, trimmed as the others.
jstring indicatorText(JNIEnv *env, char indicator);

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

// X(getter, PresentedRecords member, field): a text field, trimmed.
#define QEV_JNI_PRESENTED_FIELDS(X)                                                  \
  X(getBankSortCode, bank, SortCode)                                             \
  X(getBankBIC, bank, BankBIC)                                                   \
  X(getBankBranchBIC, bank, BranchBIC)                                           \
  X(getBankSubBranchSuffix, bank, SubBranchSuffix)                               \
  X(getBankShortBranchTitle, bank, ShortBranchTitle)                             \
  X(getBankCentralBankCountryCode, bank, CentralBankCountryCode)                 \
  X(getBankSupervisoryBody, bank, SupervisoryBody)                               \
  X(getBankDeletedDate, bank, DeletedDate)                                       \
  X(getBankBranchTypeIndicator, bank, BranchTypeIndicator)                       \
  X(getBankMainBranchSortCode, bank, MainBranchSortCode)                         \
  X(getBankMajorLocationName, bank, MajorLocationName)                           \
  X(getBankMinorLocationName, bank, MinorLocationName)                           \
  X(getBankBranchName, bank, BranchName)                                         \
  X(getBankBranchName2, bank, BranchName2)                                       \
  X(getBankFullBranchTitle, bank, FullBranchTitle)                               \
  X(getBankOwnerBankShortName, bank, OwnerBankShortName)                         \
  X(getBankOwnerBankFullName, bank, OwnerBankFullName)                           \
  X(getBankOwnerBankCode, bank, OwnerBankCode)                                   \
  X(getBankProperty, bank, Property)                                             \
  X(getBankStreet, bank, Street)                                                 \
  X(getBankLocality, bank, Locality)                                             \
  X(getBankTown, bank, Town)                                                     \
  X(getBankCounty, bank, County)                                                 \
  X(getBankPostcode, bank, Postcode)                                             \
  X(getBankSTDCode, bank, STDCode)                                               \
  X(getBankPhone, bank, Phone)                                                   \
  X(getBankFaxSTDCode, bank, FaxSTDCode)                                         \
  X(getBankFax, bank, Fax)                                                       \
  X(getBankCountryIndicator, bank, CountryIndicator)                             \
  X(getBankSTDCode2, bank, StdCode2)                                             \
  X(getBankPhone2, bank, Phone2)                                                 \
  X(getBACSStatus, bacs, Status)                                                 \
  X(getBACSLastChange, bacs, LastChange)                                         \
  X(getBACSClosedClearing, bacs, ClosedClearing)                                 \
  X(getBACSRedirectedFromFlag, bacs, RedirectedFromFlag)                         \
  X(getBACSRedirectedToSortCode, bacs, RedirectedToSortCode)                     \
  X(getBACSSettlementBankCode, bacs, SettlementBankCode)                         \
  X(getBACSSettlementBankShortName, bacs, SettlementBankShortName)               \
  X(getBACSSettlementBankFullName, bacs, SettlementBankFullName)                 \
  X(getBACSSettlementSection, bacs, SettlementSection)                           \
  X(getBACSSettlementSubSection, bacs, SettlementSubSection)                     \
  X(getBACSHandlingBankCode, bacs, HandlingBankCode)                             \
  X(getBACSHandlingBankShortName, bacs, HandlingBankShortName)                   \
  X(getBACSHandlingBankFullName, bacs, HandlingBankFullName)                     \
  X(getBACSHandlingBankStream, bacs, HandlingBankStream)                         \
  X(getBACSAccountNumberedFlag, bacs, AccountNumberedFlag)                       \
  X(getBACSDDIVoucherFlag, bacs, DDIVoucherFlag)                                 \
  X(getBACSAllowedDirectDebits, bacs, AllowedDirectDebits)                       \
  X(getBACSAllowedBankGiroCredits, bacs, AllowedBankGiroCredits)                 \
  X(getBACSAllowedBuildingSocietyCredits, bacs, AllowedBuildingSocietyCredits)   \
  X(getBACSAllowedDividendInterestPayments, bacs, AllowedDividendInterestPayments) \
  X(getBACSAllowedDirectDebitInstructions, bacs, AllowedDirectDebitInstructions) \
  X(getBACSAllowedUnpaidChequeClaims, bacs, AllowedUnpaidChequeClaims)           \
  X(getCHAPSPStatus, chaps, PStatus)                                             \
  X(getCHAPSPLastChange, chaps, PLastChange)                                     \
  X(getCHAPSPClosedClearing, chaps, PClosedClearing)                             \
  X(getCHAPSPSettlementBankCode, chaps, PSettlementBankCode)                     \
  X(getCHAPSPSettlementBankShortName, chaps, PSettlementBankShortName)           \
  X(getCHAPSPSettlementBankFullName, chaps, PSettlementBankFullName)             \
  X(getCCCCStatus, cccc, Status)                                                 \
  X(getCCCCLastChange, cccc, LastChange)                                         \
  X(getCCCCClosedClearing, cccc, ClosedClearing)                                 \
  X(getCCCCSettlementBankCode, cccc, SettlementBankCode)                         \
  X(getCCCCSettlementBankShortName, cccc, SettlementBankShortName)               \
  X(getCCCCSettlementBankFullName, cccc, SettlementBankFullName)                 \
  X(getCCCCDebitAgencySortCode, cccc, DebitAgencySortCode)                       \
  X(getFPSStatus, fps, Status)                                                   \
  X(getFPSLastChange, fps, LastChange)                                           \
  X(getFPSClosedClearing, fps, ClosedClearing)                                   \
  X(getFPSRedirectedFromFlag, fps, RedirectedFromFlag)                           \
  X(getFPSRedirectedToSortCode, fps, RedirectToSortCode)                         \
  X(getFPSSettlementBankConnection, fps, SettlementBankConnection)               \
  X(getFPSSettlementBankCode, fps, SettlementBank)                               \
  X(getFPSSettlementBankShortName, fps, SettlementBankShortName)                 \
  X(getFPSSettlementBankFullName, fps, SettlementBankFullName)                   \
  X(getFPSHandlingBankConnection, fps, HandlingBankConnection)                   \
  X(getFPSHandlingBankCode, fps, HandlingBank)                                   \
  X(getFPSHandlingBankShortName, fps, HandlingBankShortName)                     \
  X(getFPSHandlingBankFullName, fps, HandlingBankFullName)                       \
  X(getFPSAccountNumberedFlag, fps, AccountNumberedFlag)                         \
  X(getFPSAgencyType, fps, AgencyType)

// X(getter, PresentedRecords member, field): a single-character field.
#define QEV_JNI_PRESENTED_INDICATORS(X)                  \
  X(getCCCCReturnIndicator, cccc, ReturnIndicator)   \
  X(getCCCCGBNIIndicator, cccc, GBNIIndicator)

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
