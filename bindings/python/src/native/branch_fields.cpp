// Branch and its groups of presented fields: the branch record itself and
// its BACS, CHAPS (sterling and euro), Cheque and Credit Clearing and
// Faster Payments details, every field trimmed, under snake_case names.
#include "record_protocol.h"
#include "results.h"
#include "texts.h"

namespace qevpy {

namespace {

// X(Python name, record member, field).
#define QEV_PY_BANK_FIELDS(X)                                  \
  X("sort_code", bank, SortCode)                               \
  X("bank_bic", bank, BankBIC)                                 \
  X("branch_bic", bank, BranchBIC)                             \
  X("sub_branch_suffix", bank, SubBranchSuffix)                \
  X("short_branch_title", bank, ShortBranchTitle)              \
  X("central_bank_country_code", bank, CentralBankCountryCode) \
  X("supervisory_body", bank, SupervisoryBody)                 \
  X("deleted_date", bank, DeletedDate)                         \
  X("branch_type_indicator", bank, BranchTypeIndicator)        \
  X("main_branch_sort_code", bank, MainBranchSortCode)         \
  X("major_location_name", bank, MajorLocationName)            \
  X("minor_location_name", bank, MinorLocationName)            \
  X("branch_name", bank, BranchName)                           \
  X("branch_name2", bank, BranchName2)                         \
  X("full_branch_title", bank, FullBranchTitle)                \
  X("owner_bank_short_name", bank, OwnerBankShortName)         \
  X("owner_bank_full_name", bank, OwnerBankFullName)           \
  X("owner_bank_code", bank, OwnerBankCode)                    \
  X("property", bank, Property)                                \
  X("street", bank, Street)                                    \
  X("locality", bank, Locality)                                \
  X("town", bank, Town)                                        \
  X("county", bank, County)                                    \
  X("postcode", bank, Postcode)                                \
  X("std_code", bank, STDCode)                                 \
  X("phone", bank, Phone)                                      \
  X("fax_std_code", bank, FaxSTDCode)                          \
  X("fax", bank, Fax)                                          \
  X("country_indicator", bank, CountryIndicator)               \
  X("std_code2", bank, StdCode2)                               \
  X("phone2", bank, Phone2)

// Each row is expanded twice by defineBranchRecords: QEV_PY_PROPERTY turns it into a getter and
// QEV_PY_NAME into an entry for the record protocol, so a field added or removed here changes both
// together. X("status", bacs, Status) becomes a property "status" that reads
// g.records->bacs.Status. The Python names must stay unique within one list, since they all land
// on one class.
#define QEV_PY_BACS_FIELDS(X)                                                  \
  X("status", bacs, Status)                                                    \
  X("last_change", bacs, LastChange)                                           \
  X("closed_clearing", bacs, ClosedClearing)                                   \
  X("redirected_from_flag", bacs, RedirectedFromFlag)                          \
  X("redirected_to_sort_code", bacs, RedirectedToSortCode)                     \
  X("settlement_bank_code", bacs, SettlementBankCode)                          \
  X("settlement_bank_short_name", bacs, SettlementBankShortName)               \
  X("settlement_bank_full_name", bacs, SettlementBankFullName)                 \
  X("settlement_section", bacs, SettlementSection)                             \
  X("settlement_sub_section", bacs, SettlementSubSection)                      \
  X("handling_bank_code", bacs, HandlingBankCode)                              \
  X("handling_bank_short_name", bacs, HandlingBankShortName)                   \
  X("handling_bank_full_name", bacs, HandlingBankFullName)                     \
  X("handling_bank_stream", bacs, HandlingBankStream)                          \
  X("account_numbered_flag", bacs, AccountNumberedFlag)                        \
  X("ddi_voucher_flag", bacs, DDIVoucherFlag)                                  \
  X("allowed_direct_debits", bacs, AllowedDirectDebits)                        \
  X("allowed_bank_giro_credits", bacs, AllowedBankGiroCredits)                 \
  X("allowed_building_society_credits", bacs, AllowedBuildingSocietyCredits)   \
  X("allowed_dividend_interest_payments", bacs, AllowedDividendInterestPayments) \
  X("allowed_direct_debit_instructions", bacs, AllowedDirectDebitInstructions) \
  X("allowed_unpaid_cheque_claims", bacs, AllowedUnpaidChequeClaims)

// Sterling and euro details sit side by side in the one chaps record, told apart by the P and E in
// front of the member names. The Python names drop that letter, so "status" is PStatus here and
// EStatus in the euro list; this is why the two lists need classes of their own.
#define QEV_PY_CHAPS_FIELDS(X)                                   \
  X("status", chaps, PStatus)                                    \
  X("last_change", chaps, PLastChange)                           \
  X("closed_clearing", chaps, PClosedClearing)                   \
  X("settlement_bank_code", chaps, PSettlementBankCode)          \
  X("settlement_bank_short_name", chaps, PSettlementBankShortName) \
  X("settlement_bank_full_name", chaps, PSettlementBankFullName)

// Reads the same chaps record as the sterling list, but only its E members. The two routing BICs
// and the return indicator have no counterpart there, so code that handles both groups alike can
// rely only on the six names they share.
#define QEV_PY_CHAPS_EURO_FIELDS(X)                              \
  X("status", chaps, EStatus)                                    \
  X("last_change", chaps, ELastChange)                           \
  X("closed_clearing", chaps, EClosedClearing)                   \
  X("routing_bic_bank", chaps, EEuroRoutingBICBank)              \
  X("routing_bic_branch", chaps, EEuroRoutingBICBranch)          \
  X("settlement_bank_code", chaps, ESettlementBankCode)          \
  X("settlement_bank_short_name", chaps, ESettlementBankShortName) \
  X("settlement_bank_full_name", chaps, ESettlementBankFullName) \
  X("return_indicator", chaps, EReturnIndicator)

// Several names repeat those of the BACS list. They do not clash, because the second column sends
// each to its own record: "status" is cccc.Status here and bacs.Status there.
#define QEV_PY_CCCC_FIELDS(X)                                   \
  X("status", cccc, Status)                                     \
  X("last_change", cccc, LastChange)                            \
  X("closed_clearing", cccc, ClosedClearing)                    \
  X("settlement_bank_code", cccc, SettlementBankCode)           \
  X("settlement_bank_short_name", cccc, SettlementBankShortName) \
  X("settlement_bank_full_name", cccc, SettlementBankFullName)  \
  X("debit_agency_sort_code", cccc, DebitAgencySortCode)        \
  X("return_indicator", cccc, ReturnIndicator)                  \
  X("gbni_indicator", cccc, GBNIIndicator)

// Some members are named differently from their BACS counterparts: RedirectToSortCode,
// SettlementBank and HandlingBank. The first column evens this out, giving
// "redirected_to_sort_code", "settlement_bank_code" and "handling_bank_code" as in the BACS group.
// The Python name is what callers depend on, so a renamed member should change the third column
// only.
#define QEV_PY_FPS_FIELDS(X)                                   \
  X("status", fps, Status)                                     \
  X("last_change", fps, LastChange)                            \
  X("closed_clearing", fps, ClosedClearing)                    \
  X("redirected_from_flag", fps, RedirectedFromFlag)           \
  X("redirected_to_sort_code", fps, RedirectToSortCode)        \
  X("settlement_bank_connection", fps, SettlementBankConnection) \
  X("settlement_bank_code", fps, SettlementBank)               \
  X("settlement_bank_short_name", fps, SettlementBankShortName) \
  X("settlement_bank_full_name", fps, SettlementBankFullName)  \
  X("handling_bank_connection", fps, HandlingBankConnection)   \
  X("handling_bank_code", fps, HandlingBank)                   \
  X("handling_bank_short_name", fps, HandlingBankShortName)    \
  X("handling_bank_full_name", fps, HandlingBankFullName)      \
  X("account_numbered_flag", fps, AccountNumberedFlag)         \
  X("agency_type", fps, AgencyType)

// A field as a property; single-character fields are plain chars, the
// others arrays: both are read as `sizeof` bytes from their address.
#define QEV_PY_PROPERTY(name, record, field)                                              \
  cls.def_property_readonly(name, [](const Group &g) {                                    \
    const auto &f = g.records->record.field;                                              \
    return decoded(fieldView(reinterpret_cast<const char *>(&f), sizeof f));              \
  });
// Keeps the name and drops the other two columns, so a list expands to "status", "last_change",
// and so on in row order. The comma left after the last name is allowed in the braced list it is
// used in.
#define QEV_PY_NAME(name, record, field) name,

// Registers one group struct with pybind11 under its Python name. No constructor is bound here:
// groups reach Python through the properties of Branch further down.
template <class Group>
py::class_<Group> group(py::module_ &m, const char *name, const char *doc) {
  return py::class_<Group>(m, name, doc);
}

}  // namespace

// The property macro refers to Group and cls by name, so each block has to declare both; the
// braces let the next block use the same names for another type. The group types must be
// registered by the time a Branch property is read, because pybind11 converts the returned struct
// through its registered type.
void defineBranchRecords(py::module_ &m) {
  {
    using Group = BankFields;
    auto cls = group<Group>(m, "BankFields", "The branch record: codes, names, address, telephone.");
    // One getter for each row, reading the record anew at each access. The getter binds the field
    // by reference, which keeps an array's type and so its full size: a char[9] member gives 9
    // bytes and a plain char gives 1. Taken by value, an array would decay to a pointer and sizeof
    // would give the pointer's size.
    QEV_PY_BANK_FIELDS(QEV_PY_PROPERTY)
    addRecordProtocol(cls, {QEV_PY_BANK_FIELDS(QEV_PY_NAME)});
  }
  {
    using Group = BacsFields;
    auto cls = group<Group>(m, "BacsFields", "The branch in the BACS scheme.");
    QEV_PY_BACS_FIELDS(QEV_PY_PROPERTY)
    addRecordProtocol(cls, {QEV_PY_BACS_FIELDS(QEV_PY_NAME)});
  }
  {
    using Group = ChapsFields;
    auto cls = group<Group>(m, "ChapsFields", "The branch in CHAPS sterling.");
    // The group's type alone selects the sterling members; the object holds the same records as a
    // ChapsEuroFields of that branch.
    QEV_PY_CHAPS_FIELDS(QEV_PY_PROPERTY)
    addRecordProtocol(cls, {QEV_PY_CHAPS_FIELDS(QEV_PY_NAME)});
  }
  {
    using Group = ChapsEuroFields;
    auto cls = group<Group>(m, "ChapsEuroFields", "The branch in CHAPS euro.");
    QEV_PY_CHAPS_EURO_FIELDS(QEV_PY_PROPERTY)
    addRecordProtocol(cls, {QEV_PY_CHAPS_EURO_FIELDS(QEV_PY_NAME)});
  }
  {
    using Group = CcccFields;
    auto cls = group<Group>(m, "CcccFields", "The branch in the Cheque and Credit Clearing.");
    QEV_PY_CCCC_FIELDS(QEV_PY_PROPERTY)
    addRecordProtocol(cls, {QEV_PY_CCCC_FIELDS(QEV_PY_NAME)});
  }
  {
    using Group = FpsFields;
    auto cls = group<Group>(m, "FpsFields", "The branch in Faster Payments (empty fields in a data set without them).");
    // The rows are expanded at compile time, so these properties exist for every data set,
    // whatever the fields contain.
    QEV_PY_FPS_FIELDS(QEV_PY_PROPERTY)
    addRecordProtocol(cls, {QEV_PY_FPS_FIELDS(QEV_PY_NAME)});
  }

  py::class_<Branch> branch(m, "Branch", "Every presented field of a branch, grouped by scheme.");
  // Unlike the group fields, the key is returned as the record holds it, without going through
  // fieldView and decoded.
  branch.def_property_readonly("record_key", [](const Branch &b) { return b.records->bank.RecNo; },
                               "The branch's record key.");
  // Each read builds a new group object around the branch's records, so two reads of branch.bank
  // give two distinct Python objects showing the same data. No text is decoded until a property of
  // the group itself is read. The other groups below work the same way.
  branch.def_property_readonly("bank", [](const Branch &b) { return BankFields{b.records}; }, "The branch record.");
  branch.def_property_readonly("bacs", [](const Branch &b) { return BacsFields{b.records}; }, "BACS.");
  branch.def_property_readonly("chaps", [](const Branch &b) { return ChapsFields{b.records}; }, "CHAPS sterling.");
  branch.def_property_readonly("chaps_euro", [](const Branch &b) { return ChapsEuroFields{b.records}; }, "CHAPS euro.");
  branch.def_property_readonly("cccc", [](const Branch &b) { return CcccFields{b.records}; },
                               "Cheque and Credit Clearing.");
  branch.def_property_readonly("fps", [](const Branch &b) { return FpsFields{b.records}; }, "Faster Payments.");
  // These names are written by hand, not expanded from a list, so a property added to Branch has
  // to be added here as well to take part in the record protocol. All but record_key are groups
  // with a record protocol of their own.
  addRecordProtocol(branch, {"record_key", "bank", "bacs", "chaps", "chaps_euro", "cccc", "fps"});
}

}  // namespace qevpy
