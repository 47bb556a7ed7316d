// The sample directory end to end: compiling data/sample/branches.csv and
// presenting every record through JumpToRecord and the five presentation
// functions gives every CSV value back; dumping the compiled data set and
// compiling the dump gives the same files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "bank_code_index.h"
#include "branch_csv.h"
#include "branch_directory.h"
#include "qevbank.h"
#include "support/test_support.h"

namespace {

// Three steps up from this source file, through tests/dataset and tests, lead to the root that
// holds data/sample. The path comes from __FILE__, so the source tree must still be in place when
// the test runs.
std::string samplePath() {
  return (std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "data" / "sample" /
          "branches.csv")
      .string();
}

// The sample as a table of texts: column name -> value, one map per row.
std::vector<std::map<std::string, std::string>> sampleRows() {
  std::string text, error;
  // EXPECT and not ASSERT, because an ASSERT cannot be used in a function that returns a value.
  // After a failed read the rows may be empty; the loop below then does not run and rows[0] is not
  // touched.
  EXPECT_TRUE(qevbuild::readWholeFile(samplePath(), &text, &error)) << error;
  std::vector<qevbuild::CsvRow> rows;
  EXPECT_TRUE(qevbuild::parseCsv(text, samplePath(), &rows, &error)) << error;
  std::vector<std::map<std::string, std::string>> out;
  // Row 0 is the header and supplies the keys of the maps, so data starts at row 1.
  for (size_t i = 1; i < rows.size(); ++i) {
    std::map<std::string, std::string> row;
    // A row shorter than the header simply lacks the last keys; a later at() on such a column
    // throws.
    for (size_t c = 0; c < rows[0].fields.size() && c < rows[i].fields.size(); ++c) {
      std::string v = rows[i].fields[c].text;
      // Outer spaces are dropped because the presented fields are compared without their padding.
      // For "  LEEDS " the first letter is at 2 and the last at 6, so 6 - 2 + 1 = 5 characters are
      // kept; a value of spaces alone becomes empty.
      const size_t b = v.find_first_not_of(' ');
      v = b == std::string::npos ? "" : v.substr(b, v.find_last_not_of(' ') - b + 1);
      row[rows[0].fields[c].text] = v;
    }
    out.push_back(row);
  }
  return out;
}

// Takes the whole array by its size, so a field needs no terminator, and cuts the trailing spaces.
// In a blank field find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole text is
// erased. A zero byte inside the field is kept and would show up as a difference.
template <size_t N>
std::string field(const char (&f)[N]) {
  std::string s(f, N);
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}
// A blank flag gives an empty text, just as a blank array does above, so both match an empty CSV
// value.
std::string field(char c) { return c == ' ' ? "" : std::string(1, c); }

using Presented = qevbuild::PresentedBranch;

// How a column is presented: the field that shows it, and whether the text
// comes back in display capitals or in plain capitals.
enum class Shown { Exact, Capitals, Display };
// The name is the CSV header of the column and serves as the key into a sample row.
struct PresentedColumn {
  const char *name;
  Shown shown;
  // Picks the field out of the presented records and returns it without its padding.
  std::function<std::string(const Presented &)> value;
};

// The record and field names are pasted in as member names, so the lambda captures nothing, and
// the type of the field chooses between the two field() overloads.
#define QEV_SHOWN(name, shown, rec, f) \
  PresentedColumn { name, Shown::shown, [](const Presented &p) { return field(p.rec.f); } }

// The order counts as well as the names: EveryColumnIsPresented compares this list with
// branchColumns() position by position. A column added there needs its entry here at the same
// place. The table is built on the first call and the reference stays valid afterwards.
const std::vector<PresentedColumn> &presentedColumns() {
  static const std::vector<PresentedColumn> columns = {
      QEV_SHOWN("SortCode", Exact, bank, SortCode),
      QEV_SHOWN("BankBIC", Capitals, bank, BankBIC),
      QEV_SHOWN("BranchBIC", Capitals, bank, BranchBIC),
      QEV_SHOWN("SubBranchSuffix", Exact, bank, SubBranchSuffix),
      QEV_SHOWN("ShortBranchTitle", Display, bank, ShortBranchTitle),
      QEV_SHOWN("CentralBankCountryCode", Capitals, bank, CentralBankCountryCode),
      QEV_SHOWN("SupervisoryBody", Capitals, bank, SupervisoryBody),
      QEV_SHOWN("DeletedDate", Exact, bank, DeletedDate),
      QEV_SHOWN("BranchTypeIndicator", Capitals, bank, BranchTypeIndicator),
      QEV_SHOWN("MainBranchSortCode", Exact, bank, MainBranchSortCode),
      QEV_SHOWN("MajorLocationName", Display, bank, MajorLocationName),
      QEV_SHOWN("MinorLocationName", Display, bank, MinorLocationName),
      QEV_SHOWN("BranchName", Display, bank, BranchName),
      QEV_SHOWN("BranchName2", Display, bank, BranchName2),
      QEV_SHOWN("FullBranchTitle", Display, bank, FullBranchTitle),
      QEV_SHOWN("OwnerBankShortName", Display, bank, OwnerBankShortName),
      QEV_SHOWN("OwnerBankFullName", Display, bank, OwnerBankFullName),
      QEV_SHOWN("OwnerBankCode", Exact, bank, OwnerBankCode),
      QEV_SHOWN("Property", Display, bank, Property),
      QEV_SHOWN("Street", Display, bank, Street),
      QEV_SHOWN("Locality", Display, bank, Locality),
      QEV_SHOWN("Town", Display, bank, Town),
      QEV_SHOWN("County", Display, bank, County),
      QEV_SHOWN("Postcode", Capitals, bank, Postcode),
      QEV_SHOWN("STDCode", Exact, bank, STDCode),
      QEV_SHOWN("Phone", Exact, bank, Phone),
      QEV_SHOWN("FaxSTDCode", Exact, bank, FaxSTDCode),
      QEV_SHOWN("Fax", Exact, bank, Fax),
      QEV_SHOWN("StdCode2", Exact, bank, StdCode2),
      QEV_SHOWN("Phone2", Exact, bank, Phone2),

      QEV_SHOWN("BACSStatus", Capitals, bacs, Status),
      QEV_SHOWN("BACSLastChange", Exact, bacs, LastChange),
      QEV_SHOWN("BACSClosedClearing", Exact, bacs, ClosedClearing),
      QEV_SHOWN("BACSRedirectedFromFlag", Capitals, bacs, RedirectedFromFlag),
      QEV_SHOWN("BACSRedirectedToSortCode", Exact, bacs, RedirectedToSortCode),
      QEV_SHOWN("BACSSettlementBankCode", Exact, bacs, SettlementBankCode),
      QEV_SHOWN("BACSSettlementBankShortName", Display, bacs, SettlementBankShortName),
      QEV_SHOWN("BACSSettlementBankFullName", Display, bacs, SettlementBankFullName),
      QEV_SHOWN("BACSSettlementSection", Exact, bacs, SettlementSection),
      QEV_SHOWN("BACSSettlementSubSection", Exact, bacs, SettlementSubSection),
      QEV_SHOWN("BACSHandlingBankCode", Exact, bacs, HandlingBankCode),
      QEV_SHOWN("BACSHandlingBankShortName", Display, bacs, HandlingBankShortName),
      QEV_SHOWN("BACSHandlingBankFullName", Display, bacs, HandlingBankFullName),
      QEV_SHOWN("BACSHandlingBankStream", Exact, bacs, HandlingBankStream),
      QEV_SHOWN("BACSAccountNumberedFlag", Exact, bacs, AccountNumberedFlag),
      QEV_SHOWN("BACSDDIVoucherFlag", Exact, bacs, DDIVoucherFlag),
      QEV_SHOWN("BACSAllowedDirectDebits", Exact, bacs, AllowedDirectDebits),
      QEV_SHOWN("BACSAllowedBankGiroCredits", Exact, bacs, AllowedBankGiroCredits),
      QEV_SHOWN("BACSAllowedBuildingSocietyCredits", Exact, bacs, AllowedBuildingSocietyCredits),
      QEV_SHOWN("BACSAllowedDividendInterestPayments", Exact, bacs, AllowedDividendInterestPayments),
      QEV_SHOWN("BACSAllowedDirectDebitInstructions", Exact, bacs, AllowedDirectDebitInstructions),
      QEV_SHOWN("BACSAllowedUnpaidChequeClaims", Exact, bacs, AllowedUnpaidChequeClaims),

      QEV_SHOWN("CHAPSPStatus", Capitals, chaps, PStatus),
      QEV_SHOWN("CHAPSPLastChange", Exact, chaps, PLastChange),
      QEV_SHOWN("CHAPSPClosedClearing", Exact, chaps, PClosedClearing),
      QEV_SHOWN("CHAPSPSettlementBankCode", Exact, chaps, PSettlementBankCode),
      QEV_SHOWN("CHAPSPSettlementBankShortName", Display, chaps, PSettlementBankShortName),
      QEV_SHOWN("CHAPSPSettlementBankFullName", Display, chaps, PSettlementBankFullName),
      QEV_SHOWN("CHAPSEStatus", Capitals, chaps, EStatus),
      QEV_SHOWN("CHAPSELastChange", Exact, chaps, ELastChange),
      QEV_SHOWN("CHAPSEClosedClearing", Exact, chaps, EClosedClearing),
      QEV_SHOWN("CHAPSEEuroRoutingBICBank", Capitals, chaps, EEuroRoutingBICBank),
      QEV_SHOWN("CHAPSEEuroRoutingBICBranch", Capitals, chaps, EEuroRoutingBICBranch),
      QEV_SHOWN("CHAPSESettlementBankCode", Exact, chaps, ESettlementBankCode),
      QEV_SHOWN("CHAPSESettlementBankShortName", Display, chaps, ESettlementBankShortName),
      QEV_SHOWN("CHAPSESettlementBankFullName", Display, chaps, ESettlementBankFullName),
      QEV_SHOWN("CHAPSEReturnIndicator", Capitals, chaps, EReturnIndicator),

      QEV_SHOWN("CCCCStatus", Capitals, cccc, Status),
      QEV_SHOWN("CCCCLastChange", Exact, cccc, LastChange),
      QEV_SHOWN("CCCCClosedClearing", Exact, cccc, ClosedClearing),
      QEV_SHOWN("CCCCSettlementBankCode", Exact, cccc, SettlementBankCode),
      QEV_SHOWN("CCCCSettlementBankShortName", Display, cccc, SettlementBankShortName),
      QEV_SHOWN("CCCCSettlementBankFullName", Display, cccc, SettlementBankFullName),
      QEV_SHOWN("CCCCDebitAgencySortCode", Exact, cccc, DebitAgencySortCode),
      QEV_SHOWN("CCCCReturnIndicator", Capitals, cccc, ReturnIndicator),
      QEV_SHOWN("CCCCGBNIIndicator", Capitals, cccc, GBNIIndicator),

      QEV_SHOWN("FPSStatus", Capitals, fps, Status),
      QEV_SHOWN("FPSLastChange", Exact, fps, LastChange),
      QEV_SHOWN("FPSClosedClearing", Exact, fps, ClosedClearing),
      QEV_SHOWN("FPSRedirectedFromFlag", Capitals, fps, RedirectedFromFlag),
      QEV_SHOWN("FPSRedirectToSortCode", Exact, fps, RedirectToSortCode),
      QEV_SHOWN("FPSSettlementBankConnection", Exact, fps, SettlementBankConnection),
      QEV_SHOWN("FPSSettlementBank", Exact, fps, SettlementBank),
      QEV_SHOWN("FPSSettlementBankShortName", Display, fps, SettlementBankShortName),
      QEV_SHOWN("FPSSettlementBankFullName", Display, fps, SettlementBankFullName),
      QEV_SHOWN("FPSHandlingBankConnection", Exact, fps, HandlingBankConnection),
      QEV_SHOWN("FPSHandlingBank", Exact, fps, HandlingBank),
      QEV_SHOWN("FPSHandlingBankShortName", Display, fps, HandlingBankShortName),
      QEV_SHOWN("FPSHandlingBankFullName", Display, fps, HandlingBankFullName),
      QEV_SHOWN("FPSAccountNumberedFlag", Exact, fps, AccountNumberedFlag),
      QEV_SHOWN("FPSAgencyType", Capitals, fps, AgencyType),
  };
  return columns;
}
#undef QEV_SHOWN

// Changes just the letters a to z, whatever the locale; other bytes pass through as they are.
std::string upper(const std::string &s) {
  std::string u = s;
  for (char &c : u)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return u;
}

// What the presentation shows for a CSV value.
std::string expectedShown(Shown shown, const std::string &csv) {
  // Exact columns, such as codes, dates and phone numbers, must come back as the CSV has them.
  if (shown == Shown::Exact) return csv;
  std::string u = upper(csv);
  if (shown == Shown::Capitals) return u;
  // Capitalise works in place on a character buffer. The zeroed buffer and the limit of one less
  // than its size keep the text terminated; a value over 255 characters would be cut here.
  char buf[256] = {};
  std::strncpy(buf, u.c_str(), sizeof buf - 1);
  // The text is already in capitals at this point, so "High Street" and "HIGH STREET" in the CSV
  // lead to the same expectation. Capitalise is the library's own function, so its rules for
  // single words are outside what this comparison checks.
  Capitalise(buf, static_cast<long>(std::strlen(buf)));
  return buf;
}

// Compiles the sample anew for each test and writes the files into a temporary folder. It does not
// point the engine at that folder: a test that presents records has to call SetDataPath first.
class SampleDirectory : public qevtest::EngineTest {
 protected:
  void SetUp() override {
    qevtest::EngineTest::SetUp();
    rows_ = sampleRows();
    std::vector<std::string> errors;
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on a
    // half-built image.
    ASSERT_TRUE(qevbuild::compileBranchDirectory(samplePath(), &image_, &errors))
        << (errors.empty() ? "" : errors[0]);
    qevtest::writeImage(image_, dir_);
  }

  // JumpToRecord must come first, since it makes the record current that the five functions then
  // present. The return values differ: GetBankRecord reports success with 0, the other four with
  // 1.
  Presented present(long recNo) {
    Presented p;
    EXPECT_EQ(JumpToRecord(recNo), QEV_OK) << recNo;
    EXPECT_EQ(GetBankRecord(&p.bank), 0);
    EXPECT_EQ(GetBACSRecord(&p.bacs), 1);
    EXPECT_EQ(GetCHAPSRecord(&p.chaps), 1);
    EXPECT_EQ(GetCCCCRecord(&p.cccc), 1);
    EXPECT_EQ(GetFPSRecord(&p.fps), 1);
    return p;
  }

  // In the order of the CSV lines, which need not be the order of the records; row i stands on
  // line i + 2 of the file.
  std::vector<std::map<std::string, std::string>> rows_;
  // Kept after writing, so that the dump test can compare a recompiled image with it.
  qevbuild::DatasetImage image_;
  qevtest::TempDir dir_;
};

TEST_F(SampleDirectory, EveryColumnIsPresented) {
  std::vector<std::string> names;
  for (const PresentedColumn &c : presentedColumns()) names.push_back(c.name);
  // Compares two ordered lists, so a missing, extra or misplaced column fails here and not as a
  // puzzling difference in a value.
  EXPECT_EQ(names, qevbuild::branchColumns());
}

// Guards the sample itself: an edit to the CSV that removes a case fails here, where otherwise the
// tests that need the case would quietly stop covering it.
TEST_F(SampleDirectory, CoversWhatTheTestsNeed) {
  ASSERT_GE(rows_.size(), 300u);
  ASSERT_LE(rows_.size(), 500u);
  // A multiset, because sub-branches share a sort code and the number of rows per code matters
  // below.
  std::multiset<std::string> sortCodes;
  for (const auto &r : rows_) sortCodes.insert(r.at("SortCode"));
  // Exactly one row for each: 0 would mean that the code is gone, 2 that it no longer names a
  // single branch.
  for (const char *code : {"089999", "107999", "202959", "871427", "872427", "820000", "827999", "827101", "118765",
                           "200915", "938063", "772798", "096090", "309070", "203099", "999999", "086090", "074456",
                           "070116", "134020", "180002", "125012"})
    EXPECT_EQ(sortCodes.count(code), 1u) << code;

  auto count = [&](const std::function<bool(const std::map<std::string, std::string> &)> &test) {
    return std::count_if(rows_.begin(), rows_.end(), test);
  };
  EXPECT_GT(count([](const auto &r) { return r.at("SortCode")[0] == '0'; }), 0) << "leading zero";
  // A sub-branch is a row whose sort code occurs more than once and whose suffix is not 00; the
  // suffix alone would not do.
  EXPECT_GT(count([&](const auto &r) { return sortCodes.count(r.at("SortCode")) > 1 && r.at("SubBranchSuffix") != "00"; }),
            0)
      << "sub-branches";
  EXPECT_GT(count([](const auto &r) { return r.at("BACSStatus") == "I" && !r.at("Fax").empty(); }), 0) << "Irish fax";
  EXPECT_GT(count([](const auto &r) { return !r.at("DeletedDate").empty(); }), 0) << "deleted";
  EXPECT_GT(count([](const auto &r) { return !r.at("BACSRedirectedToSortCode").empty(); }), 0) << "BACS redirect";
  EXPECT_GT(count([](const auto &r) { return !r.at("FPSRedirectToSortCode").empty(); }), 0) << "FPS redirect";
  // Rows where the settlement or handling bank differs from the owner are needed, since with equal
  // codes a mix-up of these fields would go unnoticed.
  EXPECT_GT(count([](const auto &r) { return r.at("BACSSettlementBankCode") != r.at("OwnerBankCode"); }), 0);
  EXPECT_GT(count([](const auto &r) { return r.at("BACSHandlingBankCode") != r.at("OwnerBankCode"); }), 0);
  EXPECT_GT(count([](const auto &r) {
              return r.at("OwnerBankFullName").find("Building Society") != std::string::npos;
            }),
            0);
  // Both a filled and an empty second phone number must occur, so that the value and the blank
  // field are each presented at least once.
  EXPECT_GT(count([](const auto &r) { return !r.at("Phone2").empty(); }), 0);
  EXPECT_GT(count([](const auto &r) { return r.at("Phone2").empty(); }), 0);
}

TEST_F(SampleDirectory, PresentingEveryRecordGivesTheCsvBack) {
  SetDataPath(dir_.path().c_str());
  // The keys carry nothing but the sort code. std::stoi reads base 10, so "089999" becomes 89999
  // and the leading zero does not make it octal.
  std::vector<qevbuild::BranchRecord> keys(rows_.size());
  for (size_t i = 0; i < rows_.size(); ++i) keys[i].sortCode = std::stoi(rows_[i].at("SortCode"));
  // numbers[i] is the record number of CSV row i, so the rows may stand in any order. Records are
  // numbered from 2: with 300 rows the branches take 2 to 301, the end marker is 302, and 303, the
  // row count plus 3, finds nothing.
  const std::vector<int32_t> numbers = qevbuild::recordNumbers(keys);
  for (size_t i = 0; i < rows_.size(); ++i) {
    const Presented p = present(numbers[i]);
    EXPECT_EQ(p.bank.RecNo, numbers[i]);
    EXPECT_EQ(field(p.bank.CountryIndicator), rows_[i].at("BACSStatus") == "I" ? "I" : "U");
    for (const PresentedColumn &c : presentedColumns())
      EXPECT_EQ(c.value(p), expectedShown(c.shown, rows_[i].at(c.name)))
          << "line " << i + 2 << ", column " << c.name;
  }
  // Past the last branch lies the end marker, then nothing.
  EXPECT_EQ(JumpToRecord(static_cast<long>(rows_.size()) + 3), QEV_ERR_NO_MATCH);
}

// Goes round twice: the compiled files are dumped and compiled again, which must give the same
// bytes, and the recompiled set is dumped again, which must give the same text.
TEST_F(SampleDirectory, DumpThenCompileGivesTheSameFiles) {
  std::string csv, error;
  ASSERT_TRUE(qevbuild::dumpBranchDirectory(dir_.path(), &csv, &error)) << error;
  qevtest::TempDir again;
  // Written as raw bytes, so the compiler reads exactly the text that the dump produced.
  qevtest::writeBytes(again.file("branches.csv"), std::vector<uint8_t>(csv.begin(), csv.end()));
  qevbuild::DatasetImage image;
  std::vector<std::string> errors;
  ASSERT_TRUE(qevbuild::compileBranchDirectory(again.file("branches.csv"), &image, &errors))
      << (errors.empty() ? "" : errors[0]);
  // Both files are compared byte for byte; a failure says that they differ but not where.
  EXPECT_TRUE(image.bacs == image_.bacs);
  EXPECT_TRUE(image.bacsi == image_.bacsi);

  // The dump holds one row per branch under the documented header, and
  // dumping the recompiled set writes the same text.
  qevtest::writeImage(image, again);
  std::string second;
  ASSERT_TRUE(qevbuild::dumpBranchDirectory(again.path(), &second, &error)) << error;
  EXPECT_EQ(second, csv);
  // One newline for each branch and one for the header. This also requires that the last line ends
  // with a newline and that no value contains one.
  EXPECT_EQ(static_cast<size_t>(std::count(csv.begin(), csv.end(), '\n')), rows_.size() + 1);
  std::string header;
  // The comma goes in front of each name but the first, so the header neither starts nor ends with
  // one: "SortCode", then "SortCode,BankBIC" and so on.
  for (const std::string &c : qevbuild::branchColumns()) header += (header.empty() ? "" : ",") + c;
  EXPECT_EQ(csv.substr(0, csv.find('\n')), header);
}

// A folder without data files must give false and a message. The whole text is compared, so it has
// to begin with the folder's path just as it was passed in.
TEST_F(SampleDirectory, DumpOfAFolderWithoutADataSetFails) {
  qevtest::TempDir empty;
  std::string csv, error;
  EXPECT_FALSE(qevbuild::dumpBranchDirectory(empty.path(), &csv, &error));
  EXPECT_EQ(error, empty.path() + ": holds no data set the engine can open");
}

}  // namespace
