/*
 * Describes the library's records as tables of field name, offset and width, so that one routine
 * can read a field of any of them. Each layout function builds its table on the first call and
 * returns the same object afterwards. The printing code walks a table and calls fieldText with the
 * record's address, so a record must be passed together with the layout made for its own type;
 * nothing checks that the two match.
 */
#include "record_fields.h"

#include <cstring>

namespace qevcli {

// The member's name becomes the printed label and the JSON key, so renaming a member of the record
// changes the output that scripts read. The null pointer is not followed: sizeof does not evaluate
// its operand. The width is that of the whole array, so the member has to be a character array and
// not a pointer or a number.
#define QEV_FIELD(Rec, f) FieldInfo{#f, offsetof(Rec, f), sizeof(static_cast<Rec *>(nullptr)->f)}

const RecordLayout &bankFields() {
  // RecNo is not in the table because it is a number and fieldText reads characters; showKey
  // writes it separately as "key". The order here is the order in which printRecord prints the
  // fields.
  static const RecordLayout layout{
      "Branch", "branch",
      {QEV_FIELD(BankRec, SortCode), QEV_FIELD(BankRec, SubBranchSuffix), QEV_FIELD(BankRec, BankBIC),
       QEV_FIELD(BankRec, BranchBIC), QEV_FIELD(BankRec, ShortBranchTitle), QEV_FIELD(BankRec, FullBranchTitle),
       QEV_FIELD(BankRec, BranchName), QEV_FIELD(BankRec, BranchName2), QEV_FIELD(BankRec, OwnerBankShortName),
       QEV_FIELD(BankRec, OwnerBankFullName), QEV_FIELD(BankRec, OwnerBankCode),
       QEV_FIELD(BankRec, CentralBankCountryCode), QEV_FIELD(BankRec, SupervisoryBody),
       QEV_FIELD(BankRec, BranchTypeIndicator), QEV_FIELD(BankRec, MainBranchSortCode),
       QEV_FIELD(BankRec, DeletedDate), QEV_FIELD(BankRec, MajorLocationName),
       QEV_FIELD(BankRec, MinorLocationName), QEV_FIELD(BankRec, Property), QEV_FIELD(BankRec, Street),
       QEV_FIELD(BankRec, Locality), QEV_FIELD(BankRec, Town), QEV_FIELD(BankRec, County),
       QEV_FIELD(BankRec, Postcode), QEV_FIELD(BankRec, STDCode), QEV_FIELD(BankRec, Phone),
       QEV_FIELD(BankRec, StdCode2), QEV_FIELD(BankRec, Phone2), QEV_FIELD(BankRec, FaxSTDCode),
       QEV_FIELD(BankRec, Fax), QEV_FIELD(BankRec, CountryIndicator)}};
  return layout;
}

const RecordLayout &bacsFields() {
  // Names such as Status and LastChange also occur in the CCCC and FPS tables, so showKey nests
  // each record under its layout's own key to keep them apart.
  static const RecordLayout layout{
      "BACS", "bacs",
      {QEV_FIELD(BACSRec, Status), QEV_FIELD(BACSRec, LastChange), QEV_FIELD(BACSRec, ClosedClearing),
       QEV_FIELD(BACSRec, RedirectedFromFlag), QEV_FIELD(BACSRec, RedirectedToSortCode),
       QEV_FIELD(BACSRec, SettlementBankCode), QEV_FIELD(BACSRec, SettlementBankShortName),
       QEV_FIELD(BACSRec, SettlementBankFullName), QEV_FIELD(BACSRec, SettlementSection),
       QEV_FIELD(BACSRec, SettlementSubSection), QEV_FIELD(BACSRec, HandlingBankCode),
       QEV_FIELD(BACSRec, HandlingBankShortName), QEV_FIELD(BACSRec, HandlingBankFullName),
       QEV_FIELD(BACSRec, HandlingBankStream), QEV_FIELD(BACSRec, AccountNumberedFlag),
       QEV_FIELD(BACSRec, DDIVoucherFlag), QEV_FIELD(BACSRec, AllowedDirectDebits),
       QEV_FIELD(BACSRec, AllowedBankGiroCredits), QEV_FIELD(BACSRec, AllowedBuildingSocietyCredits),
       QEV_FIELD(BACSRec, AllowedDividendInterestPayments), QEV_FIELD(BACSRec, AllowedDirectDebitInstructions),
       QEV_FIELD(BACSRec, AllowedUnpaidChequeClaims)}};
  return layout;
}

const RecordLayout &chapsFields() {
  static const RecordLayout layout{
      "CHAPS", "chaps",
      {QEV_FIELD(CHAPSRec, PStatus), QEV_FIELD(CHAPSRec, PLastChange), QEV_FIELD(CHAPSRec, PClosedClearing),
       QEV_FIELD(CHAPSRec, PSettlementBankCode), QEV_FIELD(CHAPSRec, PSettlementBankShortName),
       QEV_FIELD(CHAPSRec, PSettlementBankFullName), QEV_FIELD(CHAPSRec, EStatus),
       QEV_FIELD(CHAPSRec, ELastChange), QEV_FIELD(CHAPSRec, EClosedClearing),
       QEV_FIELD(CHAPSRec, EEuroRoutingBICBank), QEV_FIELD(CHAPSRec, EEuroRoutingBICBranch),
       QEV_FIELD(CHAPSRec, ESettlementBankCode), QEV_FIELD(CHAPSRec, ESettlementBankShortName),
       QEV_FIELD(CHAPSRec, ESettlementBankFullName), QEV_FIELD(CHAPSRec, EReturnIndicator)}};
  return layout;
}

const RecordLayout &ccccFields() {
  static const RecordLayout layout{
      "Cheque and Credit Clearing", "cccc",
      {QEV_FIELD(CCCCRec, Status), QEV_FIELD(CCCCRec, LastChange), QEV_FIELD(CCCCRec, ClosedClearing),
       QEV_FIELD(CCCCRec, SettlementBankCode), QEV_FIELD(CCCCRec, SettlementBankShortName),
       QEV_FIELD(CCCCRec, SettlementBankFullName), QEV_FIELD(CCCCRec, DebitAgencySortCode),
       QEV_FIELD(CCCCRec, ReturnIndicator), QEV_FIELD(CCCCRec, GBNIIndicator)}};
  return layout;
}

const RecordLayout &fpsFields() {
  static const RecordLayout layout{
      "Faster Payments", "fps",
      {QEV_FIELD(FPSRec, Status), QEV_FIELD(FPSRec, LastChange), QEV_FIELD(FPSRec, ClosedClearing),
       QEV_FIELD(FPSRec, RedirectedFromFlag), QEV_FIELD(FPSRec, RedirectToSortCode),
       QEV_FIELD(FPSRec, SettlementBankConnection), QEV_FIELD(FPSRec, SettlementBank),
       QEV_FIELD(FPSRec, SettlementBankShortName), QEV_FIELD(FPSRec, SettlementBankFullName),
       QEV_FIELD(FPSRec, HandlingBankConnection), QEV_FIELD(FPSRec, HandlingBank),
       QEV_FIELD(FPSRec, HandlingBankShortName), QEV_FIELD(FPSRec, HandlingBankFullName),
       QEV_FIELD(FPSRec, AccountNumberedFlag), QEV_FIELD(FPSRec, AgencyType)}};
  return layout;
}

std::string fieldText(const void *record, const FieldInfo &field) {
  const char *p = static_cast<const char *>(record) + field.offset;
  // A field may fill its array with no NUL at the end; strnlen stops at the width, so the next
  // member is not read as part of this one.
  size_t n = strnlen(p, field.width);
  // b moves to the first character that is not a space and n to just behind the last one. For "
  // AB   " in a field of 7, b becomes 2 and n becomes 4, which leaves "AB". In a field of spaces b
  // reaches n, and the result is empty.
  size_t b = 0;
  while (b < n && p[b] == ' ') ++b;
  while (n > b && p[n - 1] == ' ') --n;
  return std::string(p + b, n - b);
}

}  // namespace qevcli
