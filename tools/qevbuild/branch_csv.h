// Reading a branch directory from CSV: one row per branch, columns named
// after the presented fields (README.md lists them with their rules).
#ifndef QEVBUILD_BRANCH_CSV_H
#define QEVBUILD_BRANCH_CSV_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "record_writer.h"

namespace qevbuild {

// A CSV file as read: the header is row 0.  Each field knows the line it
// starts on; its column is its index in the row plus 1.
struct CsvField {
  std::string text;
  long line = 0;
};
struct CsvRow {
  long line = 0;  // line of the row's first field
  std::vector<CsvField> fields;
};

// Splits CSV text into rows (blank lines are skipped; a leading UTF-8 byte
// order mark is ignored).  On malformed quoting returns false with
// "file:line:column: reason" in *error.
bool parseCsv(std::string_view text, const std::string &fileName, std::vector<CsvRow> *rows, std::string *error);

// The whole of a source file, a regular file of at most kMaxSourceFileBytes
// (input_limits.h); false with "file: reason" in *error.
bool readWholeFile(const std::string &path, std::string *contents, std::string *error);

// Quotes a field for CSV output when it needs it.
std::string csvQuoted(const std::string &field);

// The columns of a branch CSV in the order dump writes them: the column, and
// the presented record (bank, bacs, chaps, cccc, fps) and field it shows.
//   X(column, record, field)
#define QEVBUILD_BRANCH_COLUMNS(X) \
  X(SortCode, bank, SortCode) \
  X(BankBIC, bank, BankBIC) \
  X(BranchBIC, bank, BranchBIC) \
  X(SubBranchSuffix, bank, SubBranchSuffix) \
  X(ShortBranchTitle, bank, ShortBranchTitle) \
  X(CentralBankCountryCode, bank, CentralBankCountryCode) \
  X(SupervisoryBody, bank, SupervisoryBody) \
  X(DeletedDate, bank, DeletedDate) \
  X(BranchTypeIndicator, bank, BranchTypeIndicator) \
  X(MainBranchSortCode, bank, MainBranchSortCode) \
  X(MajorLocationName, bank, MajorLocationName) \
  X(MinorLocationName, bank, MinorLocationName) \
  X(BranchName, bank, BranchName) \
  X(BranchName2, bank, BranchName2) \
  X(FullBranchTitle, bank, FullBranchTitle) \
  X(OwnerBankShortName, bank, OwnerBankShortName) \
  X(OwnerBankFullName, bank, OwnerBankFullName) \
  X(OwnerBankCode, bank, OwnerBankCode) \
  X(Property, bank, Property) \
  X(Street, bank, Street) \
  X(Locality, bank, Locality) \
  X(Town, bank, Town) \
  X(County, bank, County) \
  X(Postcode, bank, Postcode) \
  X(STDCode, bank, STDCode) \
  X(Phone, bank, Phone) \
  X(FaxSTDCode, bank, FaxSTDCode) \
  X(Fax, bank, Fax) \
  X(StdCode2, bank, StdCode2) \
  X(Phone2, bank, Phone2) \
  X(BACSStatus, bacs, Status) \
  X(BACSLastChange, bacs, LastChange) \
  X(BACSClosedClearing, bacs, ClosedClearing) \
  X(BACSRedirectedFromFlag, bacs, RedirectedFromFlag) \
  X(BACSRedirectedToSortCode, bacs, RedirectedToSortCode) \
  X(BACSSettlementBankCode, bacs, SettlementBankCode) \
  X(BACSSettlementBankShortName, bacs, SettlementBankShortName) \
  X(BACSSettlementBankFullName, bacs, SettlementBankFullName) \
  X(BACSSettlementSection, bacs, SettlementSection) \
  X(BACSSettlementSubSection, bacs, SettlementSubSection) \
  X(BACSHandlingBankCode, bacs, HandlingBankCode) \
  X(BACSHandlingBankShortName, bacs, HandlingBankShortName) \
  X(BACSHandlingBankFullName, bacs, HandlingBankFullName) \
  X(BACSHandlingBankStream, bacs, HandlingBankStream) \
  X(BACSAccountNumberedFlag, bacs, AccountNumberedFlag) \
  X(BACSDDIVoucherFlag, bacs, DDIVoucherFlag) \
  X(BACSAllowedDirectDebits, bacs, AllowedDirectDebits) \
  X(BACSAllowedBankGiroCredits, bacs, AllowedBankGiroCredits) \
  X(BACSAllowedBuildingSocietyCredits, bacs, AllowedBuildingSocietyCredits) \
  X(BACSAllowedDividendInterestPayments, bacs, AllowedDividendInterestPayments) \
  X(BACSAllowedDirectDebitInstructions, bacs, AllowedDirectDebitInstructions) \
  X(BACSAllowedUnpaidChequeClaims, bacs, AllowedUnpaidChequeClaims) \
  X(CHAPSPStatus, chaps, PStatus) \
  X(CHAPSPLastChange, chaps, PLastChange) \
  X(CHAPSPClosedClearing, chaps, PClosedClearing) \
  X(CHAPSPSettlementBankCode, chaps, PSettlementBankCode) \
  X(CHAPSPSettlementBankShortName, chaps, PSettlementBankShortName) \
  X(CHAPSPSettlementBankFullName, chaps, PSettlementBankFullName) \
  X(CHAPSEStatus, chaps, EStatus) \
  X(CHAPSELastChange, chaps, ELastChange) \
  X(CHAPSEClosedClearing, chaps, EClosedClearing) \
  X(CHAPSEEuroRoutingBICBank, chaps, EEuroRoutingBICBank) \
  X(CHAPSEEuroRoutingBICBranch, chaps, EEuroRoutingBICBranch) \
  X(CHAPSESettlementBankCode, chaps, ESettlementBankCode) \
  X(CHAPSESettlementBankShortName, chaps, ESettlementBankShortName) \
  X(CHAPSESettlementBankFullName, chaps, ESettlementBankFullName) \
  X(CHAPSEReturnIndicator, chaps, EReturnIndicator) \
  X(CCCCStatus, cccc, Status) \
  X(CCCCLastChange, cccc, LastChange) \
  X(CCCCClosedClearing, cccc, ClosedClearing) \
  X(CCCCSettlementBankCode, cccc, SettlementBankCode) \
  X(CCCCSettlementBankShortName, cccc, SettlementBankShortName) \
  X(CCCCSettlementBankFullName, cccc, SettlementBankFullName) \
  X(CCCCDebitAgencySortCode, cccc, DebitAgencySortCode) \
  X(CCCCReturnIndicator, cccc, ReturnIndicator) \
  X(CCCCGBNIIndicator, cccc, GBNIIndicator) \
  X(FPSStatus, fps, Status) \
  X(FPSLastChange, fps, LastChange) \
  X(FPSClosedClearing, fps, ClosedClearing) \
  X(FPSRedirectedFromFlag, fps, RedirectedFromFlag) \
  X(FPSRedirectToSortCode, fps, RedirectToSortCode) \
  X(FPSSettlementBankConnection, fps, SettlementBankConnection) \
  X(FPSSettlementBank, fps, SettlementBank) \
  X(FPSSettlementBankShortName, fps, SettlementBankShortName) \
  X(FPSSettlementBankFullName, fps, SettlementBankFullName) \
  X(FPSHandlingBankConnection, fps, HandlingBankConnection) \
  X(FPSHandlingBank, fps, HandlingBank) \
  X(FPSHandlingBankShortName, fps, HandlingBankShortName) \
  X(FPSHandlingBankFullName, fps, HandlingBankFullName) \
  X(FPSAccountNumberedFlag, fps, AccountNumberedFlag) \
  X(FPSAgencyType, fps, AgencyType)

// Their names.
const std::vector<std::string> &branchColumns();

// Errors reported at most; further ones are counted in one closing line.
constexpr size_t kMaxReportedErrors = 100;

struct BranchDirectory {
  std::vector<BranchRecord> branches;  // in file order
  std::vector<long> lines;             // the line of each branch
  // "file:line:column: Column: rule", ordered by line and column; empty when
  // the directory can be stored.
  std::vector<std::string> errors;
};

// A rule a field breaks: the line of the field, its place in its row
// (counted from 1), the branch column it fills (empty for a rule of the
// file) and the rule.
struct BranchProblem {
  long line, column;
  std::string columnName, rule;
};

// Reads rows of branches by the rules of the branch columns: the value of
// column c (in branchColumns() order) is field fileColumn[c] - 1 of a row,
// empty where fileColumn[c] is 0.  Appends every rule broken to *problems
// (unsorted); *records and *lines get one entry a row.
void readBranchRows(const std::vector<const CsvRow *> &rows, const std::vector<long> &fileColumn,
                    std::vector<BranchRecord> *records, std::vector<long> *lines, std::vector<BranchProblem> *problems);

// Reads a branch directory.  Returns false (with out->errors filled, and no
// branches) when any row breaks a rule.
bool parseBranchCsv(std::string_view text, const std::string &fileName, BranchDirectory *out);
bool readBranchCsv(const std::string &path, BranchDirectory *out);

}  // namespace qevbuild

#endif
