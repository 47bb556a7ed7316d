/*
 * Turns the engine's fixed-width branch records into a nested JavaScript object. Constant tables
 * pair each property name with the place and size of one record member, and setFields walks a
 * table to copy each member as text. branchObject chooses which table goes with which record and
 * how the results nest. The tables hold byte offsets and the walkers take untyped record pointers,
 * so a table must be used only with the record type it was built from.
 */
#include "branch_fields.h"

#include <cstddef>

#include "texts.h"

namespace qevnode {

namespace {

// Locates one text member inside a record without knowing the record's type. The width travels
// with the offset because a member need not end in a NUL, so its end cannot be found from its
// bytes alone.
struct Field {
  const char *name;  // the JavaScript property
  size_t offset;
  size_t width;
};

// Takes both numbers from the record's declaration, so a member that moves or changes size needs
// no edit here. The null pointer is never followed: sizeof only looks at the type of its operand.
// The member has to be a char array, since its whole size becomes the text width; a char[8] gives
// width 8, while a pointer member would give the size of the pointer.
#define QEV_FIELD(Rec, name, member) Field{name, offsetof(Rec, member), sizeof(static_cast<Rec *>(nullptr)->member)}

// The names follow the getters of the Java session, camel-cased.
constexpr Field kBankFields[] = {
    QEV_FIELD(BankRec, "sortCode", SortCode),
    QEV_FIELD(BankRec, "bankBIC", BankBIC),
    QEV_FIELD(BankRec, "branchBIC", BranchBIC),
    QEV_FIELD(BankRec, "subBranchSuffix", SubBranchSuffix),
    QEV_FIELD(BankRec, "shortBranchTitle", ShortBranchTitle),
    QEV_FIELD(BankRec, "centralBankCountryCode", CentralBankCountryCode),
    QEV_FIELD(BankRec, "supervisoryBody", SupervisoryBody),
    QEV_FIELD(BankRec, "deletedDate", DeletedDate),
    QEV_FIELD(BankRec, "branchTypeIndicator", BranchTypeIndicator),
    QEV_FIELD(BankRec, "mainBranchSortCode", MainBranchSortCode),
    QEV_FIELD(BankRec, "majorLocationName", MajorLocationName),
    QEV_FIELD(BankRec, "minorLocationName", MinorLocationName),
    QEV_FIELD(BankRec, "branchName", BranchName),
    QEV_FIELD(BankRec, "branchName2", BranchName2),
    QEV_FIELD(BankRec, "fullBranchTitle", FullBranchTitle),
    QEV_FIELD(BankRec, "ownerBankShortName", OwnerBankShortName),
    QEV_FIELD(BankRec, "ownerBankFullName", OwnerBankFullName),
    QEV_FIELD(BankRec, "ownerBankCode", OwnerBankCode),
    QEV_FIELD(BankRec, "property", Property),
    QEV_FIELD(BankRec, "street", Street),
    QEV_FIELD(BankRec, "locality", Locality),
    QEV_FIELD(BankRec, "town", Town),
    QEV_FIELD(BankRec, "county", County),
    QEV_FIELD(BankRec, "postcode", Postcode),
    QEV_FIELD(BankRec, "stdCode", STDCode),
    QEV_FIELD(BankRec, "phone", Phone),
    QEV_FIELD(BankRec, "faxStdCode", FaxSTDCode),
    QEV_FIELD(BankRec, "fax", Fax),
    QEV_FIELD(BankRec, "countryIndicator", CountryIndicator),
    QEV_FIELD(BankRec, "stdCode2", StdCode2),
    QEV_FIELD(BankRec, "phone2", Phone2),
};

// Offsets count from the start of BACSRec, not of PresentedBranch, so the walker must be given the
// address of the bacs member.
constexpr Field kBacsFields[] = {
    QEV_FIELD(BACSRec, "status", Status),
    QEV_FIELD(BACSRec, "lastChange", LastChange),
    QEV_FIELD(BACSRec, "closedClearing", ClosedClearing),
    QEV_FIELD(BACSRec, "redirectedFromFlag", RedirectedFromFlag),
    QEV_FIELD(BACSRec, "redirectedToSortCode", RedirectedToSortCode),
    QEV_FIELD(BACSRec, "settlementBankCode", SettlementBankCode),
    QEV_FIELD(BACSRec, "settlementBankShortName", SettlementBankShortName),
    QEV_FIELD(BACSRec, "settlementBankFullName", SettlementBankFullName),
    QEV_FIELD(BACSRec, "settlementSection", SettlementSection),
    QEV_FIELD(BACSRec, "settlementSubSection", SettlementSubSection),
    QEV_FIELD(BACSRec, "handlingBankCode", HandlingBankCode),
    QEV_FIELD(BACSRec, "handlingBankShortName", HandlingBankShortName),
    QEV_FIELD(BACSRec, "handlingBankFullName", HandlingBankFullName),
    QEV_FIELD(BACSRec, "handlingBankStream", HandlingBankStream),
    QEV_FIELD(BACSRec, "accountNumberedFlag", AccountNumberedFlag),
    QEV_FIELD(BACSRec, "ddiVoucherFlag", DDIVoucherFlag),
    QEV_FIELD(BACSRec, "allowedDirectDebits", AllowedDirectDebits),
    QEV_FIELD(BACSRec, "allowedBankGiroCredits", AllowedBankGiroCredits),
    QEV_FIELD(BACSRec, "allowedBuildingSocietyCredits", AllowedBuildingSocietyCredits),
    QEV_FIELD(BACSRec, "allowedDividendInterestPayments", AllowedDividendInterestPayments),
    QEV_FIELD(BACSRec, "allowedDirectDebitInstructions", AllowedDirectDebitInstructions),
    QEV_FIELD(BACSRec, "allowedUnpaidChequeClaims", AllowedUnpaidChequeClaims),
};

// CHAPS sterling (the P fields).
constexpr Field kChapsFields[] = {
    QEV_FIELD(CHAPSRec, "status", PStatus),
    QEV_FIELD(CHAPSRec, "lastChange", PLastChange),
    QEV_FIELD(CHAPSRec, "closedClearing", PClosedClearing),
    QEV_FIELD(CHAPSRec, "settlementBankCode", PSettlementBankCode),
    QEV_FIELD(CHAPSRec, "settlementBankShortName", PSettlementBankShortName),
    QEV_FIELD(CHAPSRec, "settlementBankFullName", PSettlementBankFullName),
};

// CHAPS euro (the E fields).
constexpr Field kChapsEuroFields[] = {
    QEV_FIELD(CHAPSRec, "status", EStatus),
    QEV_FIELD(CHAPSRec, "lastChange", ELastChange),
    QEV_FIELD(CHAPSRec, "closedClearing", EClosedClearing),
    QEV_FIELD(CHAPSRec, "routingBICBank", EEuroRoutingBICBank),
    QEV_FIELD(CHAPSRec, "routingBICBranch", EEuroRoutingBICBranch),
    QEV_FIELD(CHAPSRec, "settlementBankCode", ESettlementBankCode),
    QEV_FIELD(CHAPSRec, "settlementBankShortName", ESettlementBankShortName),
    QEV_FIELD(CHAPSRec, "settlementBankFullName", ESettlementBankFullName),
    QEV_FIELD(CHAPSRec, "returnIndicator", EReturnIndicator),
};

// Several members here share their names with members of BACSRec and FPSRec, but each table takes
// its offsets from its own record, so the tables are not interchangeable.
constexpr Field kCcccFields[] = {
    QEV_FIELD(CCCCRec, "status", Status),
    QEV_FIELD(CCCCRec, "lastChange", LastChange),
    QEV_FIELD(CCCCRec, "closedClearing", ClosedClearing),
    QEV_FIELD(CCCCRec, "settlementBankCode", SettlementBankCode),
    QEV_FIELD(CCCCRec, "settlementBankShortName", SettlementBankShortName),
    QEV_FIELD(CCCCRec, "settlementBankFullName", SettlementBankFullName),
    QEV_FIELD(CCCCRec, "debitAgencySortCode", DebitAgencySortCode),
    QEV_FIELD(CCCCRec, "returnIndicator", ReturnIndicator),
    QEV_FIELD(CCCCRec, "gbniIndicator", GBNIIndicator),
};

// Three properties are named differently from their members: RedirectToSortCode, SettlementBank
// and HandlingBank appear as redirectedToSortCode, settlementBankCode and handlingBankCode. That
// gives them the same names as in the bacs group, so a script can read both groups alike.
constexpr Field kFpsFields[] = {
    QEV_FIELD(FPSRec, "status", Status),
    QEV_FIELD(FPSRec, "lastChange", LastChange),
    QEV_FIELD(FPSRec, "closedClearing", ClosedClearing),
    QEV_FIELD(FPSRec, "redirectedFromFlag", RedirectedFromFlag),
    QEV_FIELD(FPSRec, "redirectedToSortCode", RedirectToSortCode),
    QEV_FIELD(FPSRec, "settlementBankConnection", SettlementBankConnection),
    QEV_FIELD(FPSRec, "settlementBankCode", SettlementBank),
    QEV_FIELD(FPSRec, "settlementBankShortName", SettlementBankShortName),
    QEV_FIELD(FPSRec, "settlementBankFullName", SettlementBankFullName),
    QEV_FIELD(FPSRec, "handlingBankConnection", HandlingBankConnection),
    QEV_FIELD(FPSRec, "handlingBankCode", HandlingBank),
    QEV_FIELD(FPSRec, "handlingBankShortName", HandlingBankShortName),
    QEV_FIELD(FPSRec, "handlingBankFullName", HandlingBankFullName),
    QEV_FIELD(FPSRec, "accountNumberedFlag", AccountNumberedFlag),
    QEV_FIELD(FPSRec, "agencyType", AgencyType),
};

#undef QEV_FIELD

// The compiler deduces N from the table, so a new row is picked up with no count to maintain. It
// adds to an object that already exists, which lets the bank fields sit beside the record key and
// the scheme groups. Nothing checks that the record matches the table.
template <size_t N>
void setFields(napi_env env, napi_value object, const void *record, const Field (&fields)[N]) {
  const char *base = static_cast<const char *>(record);
  // The offset is in bytes, hence the char pointer: a member at offset 16 with width 8 is read
  // from bytes 16 to 23 of the record.
  for (const Field &f : fields) check(env, napi_set_named_property(env, object, f.name, fieldText(env, base + f.offset, f.width)));
}

// Used for the nested groups, which each need an object of their own; the bank fields go straight
// into the outer object through setFields.
template <size_t N>
napi_value fieldsObject(napi_env env, const void *record, const Field (&fields)[N]) {
  napi_value object = nullptr;
  check(env, napi_create_object(env, &object));
  setFields(env, object, record, fields);
  return object;
}

// A double holds every whole number up to 2 to the power 53 exactly, so a 32-bit record key passes
// through without rounding.
napi_value number(napi_env env, double value) {
  napi_value out = nullptr;
  check(env, napi_create_double(env, value, &out));
  return out;
}

}  // namespace

// Reads all five records, so the caller must have filled each of them for the same branch, as
// Session::branch does. The record key is set by hand because it is a number, while the tables
// describe text only. The scheme groups need names that no bank field uses, since a second
// property of the same name would replace the first.
napi_value branchObject(napi_env env, const PresentedBranch &b) {
  napi_value object = nullptr;
  check(env, napi_create_object(env, &object));
  check(env, napi_set_named_property(env, object, "recordKey", number(env, static_cast<double>(b.bank.RecNo))));
  setFields(env, object, &b.bank, kBankFields);
  check(env, napi_set_named_property(env, object, "bacs", fieldsObject(env, &b.bacs, kBacsFields)));
  // Both CHAPS tables read the same record and share names such as status and lastChange. The euro
  // values therefore go into an object of their own; set directly on chaps, they would overwrite
  // the sterling ones.
  napi_value chaps = fieldsObject(env, &b.chaps, kChapsFields);
  check(env, napi_set_named_property(env, chaps, "euro", fieldsObject(env, &b.chaps, kChapsEuroFields)));
  check(env, napi_set_named_property(env, object, "chaps", chaps));
  check(env, napi_set_named_property(env, object, "cccc", fieldsObject(env, &b.cccc, kCcccFields)));
  check(env, napi_set_named_property(env, object, "fps", fieldsObject(env, &b.fps, kFpsFields)));
  return object;
}

}  // namespace qevnode
