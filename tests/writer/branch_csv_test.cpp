// Reading a branch directory from CSV: the values each column stores, the
// rules a row must keep with their exact messages, the header, the CSV
// syntax and the agreement of bank names with their owning banks.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "branch_csv.h"

namespace {

using qevbuild::BranchDirectory;
using qevbuild::BranchRecord;

// The return value is dropped because the tests judge a read by d.errors and d.branches. The name
// "t.csv" is what the expected messages start with.
BranchDirectory parse(const std::string &text) {
  BranchDirectory d;
  qevbuild::parseBranchCsv(text, "t.csv", &d);
  return d;
}

// The only branch of a CSV that must be valid.
BranchRecord only(const std::string &text) {
  // These are EXPECT checks because an ASSERT can't be used in a function that returns a value.
  // After a failure the caller still gets a record, if need be a default one, so its own checks
  // run on without reading past the end.
  BranchDirectory d = parse(text);
  EXPECT_TRUE(d.errors.empty()) << (d.errors.empty() ? "" : d.errors[0]);
  EXPECT_EQ(d.branches.size(), 1u);
  return d.branches.empty() ? BranchRecord{} : d.branches[0];
}

// Ends each message with a line break, so one string comparison checks the number, order and
// wording of all errors at once.
std::string joined(const std::vector<std::string> &lines) {
  std::string s;
  for (const std::string &l : lines) s += l + "\n";
  return s;
}

TEST(BranchCsv, ColumnsAreThePresentedFieldsWithSchemePrefixes) {
  const std::vector<std::string> &c = qevbuild::branchColumns();
  EXPECT_EQ(c.size(), 91u);
  EXPECT_EQ(c.front(), "SortCode");
  EXPECT_EQ(c.back(), "FPSAgencyType");
  for (const char *name : {"FaxSTDCode", "Fax", "StdCode2", "Phone2", "BACSSettlementBankFullName",
                           "CHAPSEEuroRoutingBICBank", "CCCCGBNIIndicator", "FPSSettlementBank"})
    EXPECT_NE(std::find(c.begin(), c.end(), name), c.end()) << name;
  // These names must stay out of the list, so a CSV that has one of them as a column is refused as
  // having an unknown column.
  for (const char *absent : {"RecNo", "CountryIndicator", "Reserved"})
    EXPECT_EQ(std::find(c.begin(), c.end(), absent), c.end()) << absent;
}

TEST(BranchCsv, EveryColumnStoresItsValue) {
  // All columns given once, in an order of their own, mixed case.
  const std::string text =
      "FPSAgencyType,SortCode,BankBIC,BranchBIC,SubBranchSuffix,ShortBranchTitle,CentralBankCountryCode,"
      "SupervisoryBody,DeletedDate,BranchTypeIndicator,MainBranchSortCode,MajorLocationName,MinorLocationName,"
      "BranchName,BranchName2,FullBranchTitle,OwnerBankShortName,OwnerBankFullName,OwnerBankCode,Property,Street,"
      "Locality,Town,County,Postcode,STDCode,Phone,StdCode2,Phone2,BACSStatus,BACSLastChange,BACSClosedClearing,"
      "BACSRedirectedFromFlag,BACSRedirectedToSortCode,BACSSettlementBankCode,BACSSettlementSection,"
      "BACSSettlementSubSection,BACSHandlingBankCode,BACSHandlingBankStream,BACSAccountNumberedFlag,"
      "BACSDDIVoucherFlag,BACSAllowedDirectDebits,BACSAllowedBankGiroCredits,BACSAllowedBuildingSocietyCredits,"
      "BACSAllowedDividendInterestPayments,BACSAllowedDirectDebitInstructions,BACSAllowedUnpaidChequeClaims,"
      "CHAPSPStatus,CHAPSPLastChange,CHAPSPClosedClearing,CHAPSPSettlementBankCode,CHAPSEStatus,"
      "CHAPSELastChange,CHAPSEClosedClearing,CHAPSEEuroRoutingBICBank,CHAPSEEuroRoutingBICBranch,"
      "CHAPSESettlementBankCode,CHAPSEReturnIndicator,CCCCStatus,CCCCLastChange,CCCCClosedClearing,"
      "CCCCSettlementBankCode,CCCCDebitAgencySortCode,CCCCReturnIndicator,CCCCGBNIIndicator,FPSStatus,"
      "FPSLastChange,FPSClosedClearing,FPSRedirectedFromFlag,FPSRedirectToSortCode,FPSSettlementBankConnection,"
      "FPSSettlementBank,FPSHandlingBankConnection,FPSHandlingBank,FPSAccountNumberedFlag\n"
      "d,081122,nxebgb20,lds,07,Leeds Briggate,gb,a,01/02/2021,s,401276,Leeds,City Centre,Leeds Briggate,"
      "Business Centre,\"Northern Example Bank PLC, Leeds\",Northern Example,Northern Example Bank PLC,0101,"
      "Bank House,12 Briggate,Town Centre,Leeds,West Yorkshire,ls1 6hd,0113,4960123,020,79460111,m,25/12/1980,"
      "31/12/2799,r,401277,0101,05,3,101,2,y,N,1,0,1,0,1,1,D,29/02/2024,01/01/1800,101,i,15/06/2010,"
      "16/06/2010,NXEBGB20,XXX,101,r,M,02/03/2004,03/03/2004,101,200915,x,g,a,05/05/2015,06/05/2015,r,"
      "401278,7,0101,12,101,N\n";
  const BranchRecord r = only(text);
  // Sort codes are stored as plain numbers, so the leading zero of 081122 is gone and has to be
  // put back when the code is shown with six digits.
  EXPECT_EQ(r.sortCode, 81122);
  EXPECT_EQ(r.bankBIC, "nxebgb20");  // upper-cased when packed
  EXPECT_EQ(r.branchBIC, "lds");
  EXPECT_EQ(r.subBranchSuffix, 7);
  EXPECT_EQ(r.shortBranchTitle, "Leeds Briggate");
  // The number is day * 100000 + month * 1000 + (year - 1800): 100000 + 2000 + 221.
  EXPECT_EQ(r.deletedDate, 102221);  // 1 Feb 2021: D, MM, YYY
  EXPECT_EQ(r.mainBranchSortCode, 401276);
  EXPECT_EQ(r.fullBranchTitle, "Northern Example Bank PLC, Leeds");
  EXPECT_EQ(r.ownerBankCode, 101);
  EXPECT_EQ(r.postcode, "ls1 6hd");
  EXPECT_EQ(r.stdCode, 113);
  EXPECT_EQ(r.phone, 4960123);
  EXPECT_EQ(r.extension.StdCode2, 20);
  EXPECT_EQ(r.extension.Phone2, 79460111);
  // Text columns keep the case they were written in, here a lower-case m. The single-character
  // fields further down differ: r, x, g, a and d in the CSV are stored as capitals.
  EXPECT_EQ(r.bacsStatus, "m");
  EXPECT_EQ(r.bacsLastChange, 2512180);
  EXPECT_EQ(r.bacsClosedClearing, 3112999);
  EXPECT_EQ(r.bacsRedirectedFromFlag, "r");
  EXPECT_EQ(r.bacsRedirectToSortCode, 401277);
  EXPECT_EQ(r.bacsSettlementBank, 101);
  EXPECT_EQ(r.bacsSettlementSection, 5);
  EXPECT_EQ(r.bacsSettlementSubSection, 3);
  EXPECT_EQ(r.bacsHandlingBank, 101);
  EXPECT_EQ(r.bacsHandlingBankStream, 2);
  EXPECT_EQ(r.bacsAccountNumberedFlag, "Y");
  // An N in this flag is stored as empty text, the same as no value at all, while the FPS flag
  // below keeps its 'N'.
  EXPECT_EQ(r.bacsDDIVoucherFlag, "");
  // The six allowed-transaction columns 1, 0, 1, 0, 1, 1 become the decimal digits of one number,
  // the first column being the highest digit.
  EXPECT_EQ(r.bacsAllowed, 101011);
  EXPECT_EQ(r.chapsPStatus, "D");
  EXPECT_EQ(r.chapsPLastChange, 2902224);
  EXPECT_EQ(r.chapsPClosedClearing, 101000);
  EXPECT_EQ(r.chapsPSettlementBank, 101);
  EXPECT_EQ(r.chapsELastChange, 1506210);
  EXPECT_EQ(r.chapsEEuroRoutingBICBank, "NXEBGB20");
  EXPECT_EQ(r.chapsEEuroRoutingBICBranch, "XXX");
  // The column for this field is CHAPSESettlementBankCode; the column and field names differ, so
  // the pairing can't be read off the names.
  EXPECT_EQ(r.chapsEEuroSettlementMember, 101);
  EXPECT_EQ(r.chapsEReturnIndicator, 'R');
  EXPECT_EQ(r.CCCCSettlementBank, 101);
  EXPECT_EQ(r.CCCCDebitAgencySortCode, 200915);
  EXPECT_EQ(r.CCCCReturnIndicator, 'X');
  EXPECT_EQ(r.extension.ccccGBNIIndicator, 'G');
  EXPECT_EQ(r.extension.FPSStatus, 'A');
  EXPECT_EQ(r.extension.FPSLastChange, 505215);
  EXPECT_EQ(r.extension.FPSRedirectedFromFlag, 'R');
  EXPECT_EQ(r.extension.FPSRedirectToSortCode, 401278);
  EXPECT_EQ(r.extension.FPSSettlementBankConnection, 7);
  EXPECT_EQ(r.extension.FPSSettlementBank, 101);
  EXPECT_EQ(r.extension.FPSHandlingBankConnection, 12);
  EXPECT_EQ(r.extension.FPSHandlingBank, 101);
  EXPECT_EQ(r.extension.FPSAccountNumberedFlag, 'N');
  EXPECT_EQ(r.extension.FPSAgencyType, 'D');
}

TEST(BranchCsv, MissingColumnsAndEmptyFieldsStoreNothing) {
  // Three of the columns are present but empty, and the rest are absent from the header. Both must
  // leave the same kind of blank value, with no error.
  const BranchRecord r = only("SortCode,BranchName,CHAPSEReturnIndicator,FPSAccountNumberedFlag\n401276,,,\n");
  EXPECT_EQ(r.sortCode, 401276);
  EXPECT_EQ(r.branchName, "");
  EXPECT_EQ(r.deletedDate, 0);
  EXPECT_EQ(r.stdCode, 0);
  EXPECT_EQ(r.bacsAllowed, 0);
  EXPECT_EQ(r.bacsAccountNumberedFlag, "");
  // Raw characters without a value are spaces, which present as spaces.
  EXPECT_EQ(r.chapsEReturnIndicator, ' ');
  EXPECT_EQ(r.CCCCReturnIndicator, ' ');
  EXPECT_EQ(r.extension.FPSStatus, ' ');
  // A space here is a third state beside 'Y' and 'N', so an FPS flag that was left empty can be
  // told from a No. The BACS flags, stored as text, can't make that difference.
  EXPECT_EQ(r.extension.FPSAccountNumberedFlag, ' ');
}

struct StoredCase {
  const char *column;
  const char *value;
  // A pointer to member lets one test body read a different field for each case. It reaches only
  // int32_t members of BranchRecord itself, not those inside its extension, which are checked in
  // the test of all columns.
  int32_t BranchRecord::*field;
  int32_t expected;
  const char *why;
};

// GoogleTest finds this overload through the argument's namespace and prints the column and value
// of a failing case instead of its raw bytes. It has to stay in the same namespace as the struct.
void PrintTo(const StoredCase &c, std::ostream *os) { *os << c.column << " \"" << c.value << "\""; }

class StoredValue : public ::testing::TestWithParam<StoredCase> {};

TEST_P(StoredValue, IsTheEncodedNumber) {
  const StoredCase &c = GetParam();
  const std::string column = c.column;
  // Every row needs a valid sort code, so 401276 is put in front of the column under test. When
  // that column is SortCode itself it stands alone, as naming it twice would be a header error.
  const BranchRecord r = only(column == "SortCode" ? "SortCode\n" + std::string(c.value) + "\n"
                                                   : "SortCode," + column + "\n401276," + c.value + "\n");
  EXPECT_EQ(r.*(c.field), c.expected) << c.why;
}

// Phone numbers and dialling codes use the sign in different ways. A negative phone number means
// that a 1 was put before the digits to save leading zeros, so 00123 becomes 100123 and is stored
// as -100123. A positive dialling code has an implied leading 0, as 020 is stored as 20, and a
// negative one was written without it, as 353 is stored as -353. Dates cover both ends of the year
// range, 1800 as 000 and 2799 as 999.
INSTANTIATE_TEST_SUITE_P(
    BranchCsv, StoredValue,
    ::testing::Values(
        StoredCase{"Phone", "4960123", &BranchRecord::phone, 4960123, "no leading zero: the number itself"},
        StoredCase{"Phone", "0123456", &BranchRecord::phone, -10123456, "a leading zero is kept behind a 1"},
        StoredCase{"Phone", "00123", &BranchRecord::phone, -100123, "two leading zeros"},
        StoredCase{"Phone", "0", &BranchRecord::phone, -10, "a lone zero"},
        StoredCase{"Phone", "12345678", &BranchRecord::phone, 12345678, "eight digits fill the field"},
        StoredCase{"STDCode", "020", &BranchRecord::stdCode, 20, "the leading 0 is implied"},
        StoredCase{"STDCode", "01387", &BranchRecord::stdCode, 1387, "five characters fill the field"},
        StoredCase{"STDCode", "353", &BranchRecord::stdCode, -353, "a code without its 0 is stored negative"},
        StoredCase{"STDCode", "01", &BranchRecord::stdCode, 1, "Dublin"},
        StoredCase{"DeletedDate", "25/12/1980", &BranchRecord::deletedDate, 2512180, "the digits 25, 12, 180"},
        StoredCase{"DeletedDate", "01/01/1800", &BranchRecord::deletedDate, 101000, "the first year"},
        StoredCase{"DeletedDate", "31/12/2799", &BranchRecord::deletedDate, 3112999, "the last year"},
        StoredCase{"DeletedDate", "29/02/2000", &BranchRecord::deletedDate, 2902200, "a leap day of a century"},
        StoredCase{"SortCode", "000099", &BranchRecord::sortCode, 99, "block 0000 can be indexed"},
        StoredCase{"SortCode", "002700", &BranchRecord::sortCode, 2700, "the first block after the header"},
        StoredCase{"MainBranchSortCode", "000000", &BranchRecord::mainBranchSortCode, 0, "zero is none"},
        StoredCase{"OwnerBankCode", "0000", &BranchRecord::ownerBankCode, 0, "zero is allowed"},
        StoredCase{"SubBranchSuffix", "9", &BranchRecord::subBranchSuffix, 9, "one digit"},
        StoredCase{"CHAPSPSettlementBankCode", "999", &BranchRecord::chapsPSettlementBank, 999, "three digits"},
        StoredCase{"BACSAllowedUnpaidChequeClaims", "7", &BranchRecord::bacsAllowed, 7, "the last digit"}));

TEST(BranchCsv, AnIrishBranchKeepsItsFaxInTheSettlementSection) {
  // With BACS status I, in either case, the settlement section holds the fax dialling code and the
  // subsection the fax number. The same two fields hold the bank settlement section for other
  // branches, so a reader must look at the status first.
  const BranchRecord r = only("SortCode,BACSStatus,FaxSTDCode,Fax\n938063,i,01,6771234\n");
  EXPECT_EQ(r.bacsSettlementSection, 1);
  EXPECT_EQ(r.bacsSettlementSubSection, 6771234);
  const BranchRecord n = only("SortCode,BACSStatus,FaxSTDCode,Fax\n938063,I,353,\n");
  // The dialling code follows the rule of STDCode, negative when it has no leading 0. A code
  // without a number is accepted, and the number stays 0.
  EXPECT_EQ(n.bacsSettlementSection, -353);
  EXPECT_EQ(n.bacsSettlementSubSection, 0);
}

TEST(BranchCsv, AllowedTransactionTypesAreSixDigitsOfOneNumber) {
  const BranchRecord r = only(
      "SortCode,BACSAllowedDirectDebits,BACSAllowedBankGiroCredits,BACSAllowedBuildingSocietyCredits,"
      "BACSAllowedDividendInterestPayments,BACSAllowedDirectDebitInstructions,BACSAllowedUnpaidChequeClaims\n"
      "401276,0,0,0,1,0,1\n");
  // The digits 0, 0, 0, 1, 0, 1 make 000101, which is just 101 as a number. Digits must therefore
  // be counted from the right when the types are taken apart again.
  EXPECT_EQ(r.bacsAllowed, 101);
}

TEST(BranchCsv, FlagsTakeOneZeroYesAndNo) {
  for (const char *yes : {"1", "Y", "y"}) {
    const BranchRecord r =
        only(std::string("SortCode,BACSDDIVoucherFlag,FPSAccountNumberedFlag\n401276,") + yes + "," + yes + "\n");
    EXPECT_EQ(r.bacsDDIVoucherFlag, "Y") << yes;
    EXPECT_EQ(r.extension.FPSAccountNumberedFlag, 'Y') << yes;
  }
  for (const char *no : {"0", "N", "n"}) {
    const BranchRecord r =
        only(std::string("SortCode,BACSDDIVoucherFlag,FPSAccountNumberedFlag\n401276,") + no + "," + no + "\n");
    // A No is empty text in the BACS flag but an explicit 'N' in the FPS flag, so code that
    // compares the two must not expect the same value.
    EXPECT_EQ(r.bacsDDIVoucherFlag, "") << no;
    EXPECT_EQ(r.extension.FPSAccountNumberedFlag, 'N') << no;
  }
}

// A row that breaks a rule: the header names the column, the value stands on
// line 2 in column 2 after a valid sort code.
struct BadCase {
  const char *column;
  const char *value;
  // Only the part after the position and the column name; the test adds "t.csv:2:2: " and the
  // column itself.
  const char *message;
};

void PrintTo(const BadCase &c, std::ostream *os) { *os << c.column << " \"" << c.value << "\""; }

class BadValue : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadValue, IsReportedWithFileLineAndColumn) {
  const BadCase &c = GetParam();
  // The sort code is valid, so the one expected error can come only from the second column. A row
  // with an error is not returned, even though the rest of it is good.
  const BranchDirectory d = parse(std::string("SortCode,") + c.column + "\n401276," + c.value + "\n");
  EXPECT_TRUE(d.branches.empty());
  ASSERT_EQ(d.errors.size(), 1u) << joined(d.errors);
  EXPECT_EQ(d.errors[0], std::string("t.csv:2:2: ") + c.column + ": " + c.message);
}

// Each case breaks one rule and must give exactly one message, even where a second rule could
// apply: the nine characters of SW1A 1AAX are reported as too long, not also as a malformed
// postcode. Dates pass three separate checks. 1/2/2020 fails on its form, 29/02/1900 on the
// calendar, as 1900 is no leap year, and 31/12/1799 on the range, because the stored year has room
// only for 0 to 999 after 1800. Characters are counted in bytes, so the two-byte é is reported by
// its first byte, 195.
INSTANTIATE_TEST_SUITE_P(
    BranchCsv, BadValue,
    ::testing::Values(
        BadCase{"MainBranchSortCode", "40127", "\"40127\" is not a sort code of six digits"},
        BadCase{"MainBranchSortCode", "40-12-76", "\"40-12-76\" is not a sort code of six digits"},
        BadCase{"BACSRedirectedToSortCode", "4012761", "\"4012761\" is not a sort code of six digits"},
        BadCase{"DeletedDate", "31/02/2021", "\"31/02/2021\" is not a real date"},
        BadCase{"DeletedDate", "29/02/2023", "\"29/02/2023\" is not a real date"},
        BadCase{"DeletedDate", "29/02/1900", "\"29/02/1900\" is not a real date"},
        BadCase{"DeletedDate", "00/01/2020", "\"00/01/2020\" is not a real date"},
        BadCase{"DeletedDate", "15/13/2020", "\"15/13/2020\" is not a real date"},
        BadCase{"DeletedDate", "1/2/2020", "\"1/2/2020\" is not a date written DD/MM/YYYY"},
        BadCase{"BACSLastChange", "2020-01-01", "\"2020-01-01\" is not a date written DD/MM/YYYY"},
        BadCase{"BACSLastChange", "31/12/1799", "\"31/12/1799\" lies outside the years 1800 to 2799"},
        BadCase{"FPSLastChange", "01/01/2800", "\"01/01/2800\" lies outside the years 1800 to 2799"},
        BadCase{"BranchName", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789",
                "text of 36 characters is longer than the field's 35"},
        BadCase{"BankBIC", "NXEBGB2LX", "text of 9 characters is longer than the field's 8"},
        BadCase{"Postcode", "SW1A 1AAX", "text of 9 characters is longer than the field's 8"},
        BadCase{"Postcode", "0X1 1AA",
                "\"0X1 1AA\" is not a postcode in its written form; a search reads it as \"OX1 1AA\""},
        BadCase{"Postcode", "LS16HD", "\"LS16HD\" is not a postcode in its written form; a search reads it as \"LS1 6HD\""},
        BadCase{"BACSStatus", "MM", "text of 2 characters is longer than the field's 1"},
        BadCase{"Street", "1 {High} Street",
                "character 3 (byte 123) cannot be stored: only space, punctuation, digits and letters"},
        BadCase{"Town", "Caf\xC3\xA9", "character 4 (byte 195) cannot be stored: only space, punctuation, digits and letters"},
        BadCase{"SubBranchSuffix", "100", "\"100\" is not a number of up to 2 digits"},
        BadCase{"SubBranchSuffix", "x1", "\"x1\" is not a number of up to 2 digits"},
        BadCase{"OwnerBankCode", "12345", "\"12345\" is not a number of up to 4 digits"},
        BadCase{"CHAPSPSettlementBankCode", "1000", "\"1000\" is not a number of up to 3 digits"},
        BadCase{"BACSHandlingBankStream", "-1", "\"-1\" is not a number of up to 2 digits"},
        BadCase{"FPSSettlementBankConnection", "123", "\"123\" is not a number of up to 2 digits"},
        BadCase{"BACSAllowedDirectDebits", "2x", "\"2x\" is not a number of up to 1 digit"},
        BadCase{"Phone", "123456789", "\"123456789\" is not a telephone number of up to 8 digits"},
        BadCase{"Phone2", "496 0123", "\"496 0123\" is not a telephone number of up to 8 digits"},
        BadCase{"STDCode", "013873", "\"013873\" is not a dialling code of up to 5 digits"},
        BadCase{"StdCode2", "0a", "\"0a\" is not a dialling code of up to 5 digits"},
        BadCase{"STDCode", "00353", "\"00353\" has no stored form: a dialling code cannot begin with two zeros"},
        BadCase{"STDCode", "0", "\"0\" has no stored form: a dialling code needs a digit after its 0"},
        BadCase{"BACSAccountNumberedFlag", "maybe", "\"maybe\" is not a flag: 1, 0, Y, N or empty"},
        BadCase{"FPSAccountNumberedFlag", "2", "\"2\" is not a flag: 1, 0, Y, N or empty"},
        BadCase{"CHAPSEReturnIndicator", "RR", "\"RR\" is not a single printable character"},
        BadCase{"FPSStatus", "\xC3\xA9", "\"\xC3\xA9\" is not a single printable character"},
        BadCase{"Fax", "6771234", "only a branch of BACS status I has a fax number"},
        BadCase{"FaxSTDCode", "01", "only a branch of BACS status I has a fax number"}));

struct BadSortCode {
  const char *value;
  const char *message;
};

void PrintTo(const BadSortCode &c, std::ostream *os) { *os << "\"" << c.value << "\""; }

class BadBranchSortCode : public ::testing::TestWithParam<BadSortCode> {};

TEST_P(BadBranchSortCode, IsReported) {
  // The branch's own sort code is under test, so no valid one can stand before it. BranchName
  // takes column 1 instead, which keeps the expected position at 2:2.
  const BranchDirectory d = parse(std::string("BranchName,SortCode\nHigh Street,") + GetParam().value + "\n");
  ASSERT_EQ(d.errors.size(), 1u) << joined(d.errors);
  EXPECT_EQ(d.errors[0], std::string("t.csv:2:2: SortCode: ") + GetParam().message);
}

// The last two cases are the ends of the refused range; its neighbours 000099 and 002700 are
// accepted in the StoredValue cases. 000000 is refused as a branch, though MainBranchSortCode
// takes it to mean none.
INSTANTIATE_TEST_SUITE_P(
    BranchCsv, BadBranchSortCode,
    ::testing::Values(BadSortCode{"", "a sort code is required"},
                      BadSortCode{"12345", "\"12345\" is not a sort code of six digits"},
                      BadSortCode{"40127a", "\"40127a\" is not a sort code of six digits"},
                      BadSortCode{"000000", "000000 is not the sort code of a branch"},
                      BadSortCode{"000100", "sort codes 000100 to 002699 cannot be indexed"},
                      BadSortCode{"002699", "sort codes 000100 to 002699 cannot be indexed"}));

TEST(BranchCsv, AnIrishBranchHasNoSettlementSectionOfItsOwn) {
  const BranchDirectory d = parse(
      "SortCode,BACSStatus,BACSSettlementSection,BACSSettlementSubSection,FaxSTDCode,Fax\n"
      "938063,I,05,03,01,0123\n");
  // One row gives three errors, ordered by column. Column 5 is fine, as 01 is a valid dialling
  // code. A fax number with a leading zero is refused, whereas Phone stores one as a negative
  // number.
  EXPECT_EQ(joined(d.errors),
            "t.csv:2:3: BACSSettlementSection: must be empty for a branch of BACS status I, whose fax is stored there\n"
            "t.csv:2:4: BACSSettlementSubSection: must be empty for a branch of BACS status I, whose fax is stored "
            "there\n"
            "t.csv:2:6: Fax: \"0123\" has no stored form: a fax number cannot begin with 0\n");
}

TEST(BranchCsv, AllErrorsAreCollectedInFileOrder) {
  const BranchDirectory d = parse(
      "Town,SortCode,DeletedDate\n"
      "Leeds,401276,32/01/2020\n"
      "York,401277,01/01/2020\n"
      "Caf\xC3\xA9,4012,\n");
  EXPECT_TRUE(d.branches.empty());
  EXPECT_EQ(joined(d.errors),
            "t.csv:2:3: DeletedDate: \"32/01/2020\" is not a real date\n"
            "t.csv:4:1: Town: character 4 (byte 195) cannot be stored: only space, punctuation, digits and letters\n"
            "t.csv:4:2: SortCode: \"4012\" is not a sort code of six digits\n");
}

TEST(BranchCsv, ErrorsStopAtTheCap) {
  std::string text = "SortCode\n";
  for (int i = 0; i < 150; ++i) text += "1\n";
  const BranchDirectory d = parse(text);
  ASSERT_EQ(d.errors.size(), qevbuild::kMaxReportedErrors + 1);
  EXPECT_EQ(d.errors[0], "t.csv:2:1: SortCode: \"1\" is not a sort code of six digits");
  EXPECT_EQ(d.errors[99], "t.csv:101:1: SortCode: \"1\" is not a sort code of six digits");
  EXPECT_EQ(d.errors[100], "t.csv: 50 more errors not shown");
}

TEST(BranchCsv, LinesCountBlankLinesCarriageReturnsAndQuotedLineBreaks) {
  const BranchDirectory d = parse(
      "SortCode,Street,Town\r\n"
      "401276,\"12 Briggate\r\nUpper Floor\",Leeds\r\n"
      "\r\n"
      "401277,3 Parliament Street,Yo{rk\r\n");
  // The quoted line break itself cannot be stored, and is reported where
  // its field starts.
  EXPECT_EQ(joined(d.errors),
            "t.csv:2:2: Street: character 12 (byte 13) cannot be stored: only space, punctuation, digits and "
            "letters\n"
            "t.csv:5:3: Town: character 3 (byte 123) cannot be stored: only space, punctuation, digits and "
            "letters\n");
}

TEST(BranchCsv, ValidRowsKeepTheirLines) {
  // The three bytes of a UTF-8 byte order mark must be dropped, or the first column would be
  // unknown. Spaces around unquoted names and values are dropped as well. In the literal, the hex
  // escape ends only because S is no hex digit; a name starting with A to F would be swallowed by
  // it.
  const BranchDirectory d = parse("\xEF\xBB\xBFSortCode , Town\n401276, Leeds \n\n\"401277\",\"York\"\n");
  ASSERT_TRUE(d.errors.empty()) << joined(d.errors);
  ASSERT_EQ(d.branches.size(), 2u);
  EXPECT_EQ(d.lines, (std::vector<long>{2, 4}));
  EXPECT_EQ(d.branches[0].town, "Leeds");
  EXPECT_EQ(d.branches[1].sortCode, 401277);
}

// Column names match exactly, including case, so "sortcode" is unknown rather than a second
// SortCode. A header error also ends the read: the Leeds row below the header without SortCode
// adds no error about its missing sort code. A file of blank lines counts as having no header.
TEST(BranchCsv, HeaderErrors) {
  struct Case {
    const char *text;
    const char *errors;
  } cases[] = {
      {"", "t.csv:1:1: no header row\n"},
      {"\n\n", "t.csv:1:1: no header row\n"},
      {"SortCode,Branch Name,Town\n401276,x,y\n", "t.csv:1:2: unknown column \"Branch Name\"\n"},
      {"SortCode,Town,sortcode\n", "t.csv:1:3: unknown column \"sortcode\"\n"},
      {"SortCode,Town,Town\n", "t.csv:1:3: column \"Town\" appears twice (first as column 2)\n"},
      {"Town,County\nLeeds,West Yorkshire\n", "t.csv:1:1: the column SortCode is missing\n"},
      {"SortCode,,Town\n", "t.csv:1:2: unknown column \"\"\n"},
  };
  for (const Case &c : cases) {
    const BranchDirectory d = parse(c.text);
    EXPECT_EQ(joined(d.errors), c.errors) << c.text;
    EXPECT_TRUE(d.branches.empty());
  }
}

TEST(BranchCsv, RowsWithTheWrongNumberOfFields) {
  const BranchDirectory d = parse("SortCode,Town,County\n401276,Leeds\n401277,York,North Yorkshire,UK\n");
  // The column given is the first one where row and header part: 3 for the first missing field of
  // the short row, 4 for the first extra field of the long one.
  EXPECT_EQ(joined(d.errors),
            "t.csv:2:3: the row has 2 fields, the header 3\n"
            "t.csv:3:4: the row has 4 fields, the header 3\n");
}

TEST(BranchCsv, MalformedQuotingStopsTheRead) {
  struct Case {
    const char *text;
    const char *error;
  } cases[] = {
      {"SortCode,Town\n401276,Le\"eds\n", "t.csv:2:2: malformed CSV: error parsing data while strict checking enabled"},
      {"SortCode,Town\n401276,\"Leeds\"x\n",
       "t.csv:2:2: malformed CSV: error parsing data while strict checking enabled"},
      {"SortCode,Town\n401276,\"Leeds\n\n", "t.csv:3:2: malformed CSV: error parsing data while strict checking enabled"},
  };
  for (const Case &c : cases) {
    const BranchDirectory d = parse(c.text);
    ASSERT_EQ(d.errors.size(), 1u) << c.text;
    EXPECT_EQ(d.errors[0], c.error) << c.text;
  }
}

TEST(BranchCsv, QuotedFieldsReadBackAsWritten) {
  // One value for each thing that could be lost on the way: nothing at all, a comma, quotes, outer
  // spaces and a line break. Outer spaces survive only inside quotes, as unquoted fields are
  // trimmed.
  const std::string values[] = {"", "Leeds", "Northern Example Bank PLC, Leeds", "The \"Old\" Bank", " spaced ",
                                "two\nlines"};
  std::string text = "SortCode,Town\n";
  for (const std::string &v : values) text += "401276," + qevbuild::csvQuoted(v) + "\n";
  std::vector<qevbuild::CsvRow> rows;
  std::string error;
  // parseCsv handles syntax only and knows nothing of columns or storable characters. That is why
  // the value with a line break passes here, while parseBranchCsv reports one as an error.
  ASSERT_TRUE(qevbuild::parseCsv(text, "t.csv", &rows, &error)) << error;
  ASSERT_EQ(rows.size(), 1 + std::size(values));
  // Row 0 is the header, so value i is found in row i + 1.
  for (size_t i = 0; i < std::size(values); ++i) EXPECT_EQ(rows[i + 1].fields.at(1).text, values[i]);
  // Quotes are added only where the value needs them, and quotes inside the value are doubled.
  EXPECT_EQ(qevbuild::csvQuoted("Leeds"), "Leeds");
  EXPECT_EQ(qevbuild::csvQuoted("a,b"), "\"a,b\"");
  EXPECT_EQ(qevbuild::csvQuoted("The \"Old\" Bank"), "\"The \"\"Old\"\" Bank\"");
  EXPECT_EQ(qevbuild::csvQuoted(" x"), "\" x\"");
  // The row after a quoted line break starts a line further on.
  EXPECT_EQ(rows.back().line, 7);
}

TEST(BranchCsv, AMissingFileIsReported) {
  BranchDirectory d;
  // The error comes back both ways, as a false result and as an entry in d.errors. No line or
  // column is given since nothing was read, and the ending is the system's own text for a missing
  // file.
  EXPECT_FALSE(qevbuild::readBranchCsv("/nonexistent/branches.csv", &d));
  ASSERT_EQ(d.errors.size(), 1u);
  EXPECT_EQ(d.errors[0], "/nonexistent/branches.csv: cannot be read: No such file or directory");
}

// Settlement and handling banks are stored by code only; their names in the
// CSV must be those of the owning bank of the code.
const char kBanksHeader[] =
    "SortCode,OwnerBankShortName,OwnerBankFullName,OwnerBankCode,BACSSettlementBankCode,"
    "BACSSettlementBankShortName,BACSSettlementBankFullName,CHAPSPSettlementBankCode,"
    "CHAPSPSettlementBankShortName,FPSHandlingBank,FPSHandlingBankFullName\n";

TEST(BranchCsv, BankNamesAgreeWithTheOwningBankInAnyCase) {
  const BranchDirectory d = parse(std::string(kBanksHeader) +
                                  "401276,Northern Example,Northern Example Bank PLC,0101,0210,western sample,"
                                  "WESTERN SAMPLE BANK LIMITED,101,Northern Example,0990,\n"
                                  "309070,Western Sample,Western Sample Bank Limited,0210,0210,,,,,,\n");
  EXPECT_TRUE(d.errors.empty()) << joined(d.errors);
  EXPECT_EQ(d.branches.size(), 2u);
}

TEST(BranchCsv, BankNamesThatCannotBeStoredAreReported) {
  const BranchDirectory d = parse(std::string(kBanksHeader) +
                                  "401276,Northern Example,Northern Example Bank PLC,0101,0210,Western,"
                                  "Western Sample Bank Limited,0101,Northern Example,0990,Agent Bank\n"
                                  "309070,Western Sample,Western Sample Bank Limited,0210,,Lone Name,,,,,\n"
                                  "309071,Western Sample,Western Sample Bank PLC,0210,,,,,,,\n");
  EXPECT_EQ(joined(d.errors),
            "t.csv:2:6: BACSSettlementBankShortName: \"WESTERN\" is not the short name of bank 0210, \"WESTERN "
            "SAMPLE\" (line 3)\n"
            "t.csv:2:8: CHAPSPSettlementBankCode: \"0101\" is not a number of up to 3 digits\n"
            "t.csv:2:11: FPSHandlingBankFullName: bank 0990 owns no branch in the directory, so its name cannot "
            "be stored\n"
            "t.csv:3:6: BACSSettlementBankShortName: a bank name needs its bank code in BACSSettlementBankCode\n"
            "t.csv:4:3: OwnerBankFullName: bank 0210 has the full name \"WESTERN SAMPLE BANK LIMITED\" on line 3\n");
}

}  // namespace
