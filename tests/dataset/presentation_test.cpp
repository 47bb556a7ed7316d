// Presenting the current record: BankRec formatting, the scheme records, bank
// names from the record or the bank-code index, and the test records.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "state/registry.h"
#include "qevbank.h"
#include "support/test_support.h"

namespace {

using qevbuild::BranchRecord;
using qevtest::EngineTest;
using qevtest::TempDir;

// Takes the width from the array type and keeps the padding, so a comparison checks the full
// field. No terminating zero is needed.
template <size_t N>
std::string text(const char (&field)[N]) {
  return std::string(field, N);
}
template <size_t N>
std::string trimmed(const char (&field)[N]) {
  // For an all-blank field find_last_not_of gives npos, and npos + 1 wraps to 0, so the erase
  // leaves an empty string.
  std::string s(field, N);
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// Builds a data set from `branches` (with optional bank-code index entries)
// and opens it; record n + 2 is branches[n] in sort-code order.
class PresentTest : public EngineTest {
 protected:
  // Only writes the files and sets the path; the first JumpToRecord loads them. Without bankIndex
  // no index table is written and the header bound is not set.
  void open(std::vector<BranchRecord> branches, int32_t version = 2000,
            std::vector<std::pair<int16_t, int32_t>> bankIndex = {}) {
    qevbuild::DatasetSource s;
    s.formatVersion = version;
    s.branches = std::move(branches);
    if (!bankIndex.empty()) {
      qevbuild::PlacedTable t;
      for (const auto &e : bankIndex) {
        // A row is a 16-bit bank code followed by a 32-bit record number, low byte first. {812, 2}
        // becomes 2C 03 02 00 00 00.
        uint8_t row[6];
        row[0] = static_cast<uint8_t>(e.first);
        row[1] = static_cast<uint8_t>(static_cast<uint16_t>(e.first) >> 8);
        qevbuild::putLE32(row + 2, e.second);
        t.bytes.insert(t.bytes.end(), row, row + 6);
      }
      t.pointers = {{qevbuild::kBankCodeIndex, 6}};
      // The header holds the number of the last entry, not the count: three entries give 2.
      s.header.set(qevbuild::kBankCodeIndexEnd, static_cast<int32_t>(bankIndex.size()) - 1);
      s.tables = {t};
    }
    qevtest::writeImage(qevtest::build(s), dir_);
    SetDataPath(dir_.path().c_str());
  }
  // Makes key the current record and presents it. The scheme getters called afterwards read the
  // same record, until the next jump. Keys of branches start at 2, as record 1 carries the format
  // version.
  BankRec bank(long key) {
    EXPECT_EQ(JumpToRecord(key), QEV_OK);
    BankRec b;
    EXPECT_EQ(GetBankRecord(&b), 0);
    return b;
  }
  TempDir dir_;
};

TEST_F(EngineTest, BeforeAnyRecordTheZeroRecordIsPresented) {
  BankRec b;
  // Filled with x so that any field the call fails to write shows up in the comparisons.
  std::memset(&b, 'x', sizeof b);
  EXPECT_EQ(GetBankRecord(&b), 0);
  EXPECT_EQ(b.RecNo, 0);
  EXPECT_EQ(text(b.SortCode), "      ");
  // A bank code of zero is printed as digits, whereas a sort code of zero is left blank.
  EXPECT_EQ(text(b.OwnerBankCode), "0000");
  EXPECT_EQ(text(b.CountryIndicator), "U");
  EXPECT_EQ(text(b.BranchName), std::string(35, ' '));
  EXPECT_EQ(text(b.Reserved), std::string(23, ' '));
}

TEST_F(PresentTest, BranchFieldsAreFormatted) {
  // The sort code has five digits, so the output must restore the leading zero. The name tries
  // capitals after a point, an apostrophe and a bracket.
  BranchRecord r = qevtest::sampleBranch(81122, "ST. MARY'S (UPPER) ROAD");
  r.subBranchSuffix = 7;
  r.bankBIC = "NEXBGB2L";
  r.branchBIC = "LDS";
  r.ownerBankFullName = "NORTHERN EXAMPLE BANK PLC";
  r.ownerBankCode = 812;
  r.deletedDate = qevbuild::dateNumber(1, 2, 2003);
  r.mainBranchSortCode = 81100;
  r.stdCode = 113;
  // The minus sign and the leading 1 are both dropped on output, leaving 0123456. This form lets a
  // number that begins with zero be stored as an integer.
  r.phone = -10123456;
  r.town = "STOKE-ON-TRENT";
  r.postcode = "ST1 1AA";
  r.extension.StdCode2 = 20;
  r.extension.Phone2 = 79460000;
  open({r});
  BankRec b = bank(2);
  EXPECT_EQ(b.RecNo, 2);
  EXPECT_EQ(text(b.SortCode), "081122");
  EXPECT_EQ(text(b.SubBranchSuffix), "07");
  EXPECT_EQ(trimmed(b.BankBIC), "NEXBGB2L");
  EXPECT_EQ(trimmed(b.BranchBIC), "LDS");
  // A letter after the bracket is a capital, the S after the apostrophe is not.
  EXPECT_EQ(trimmed(b.BranchName), "St. Mary's (Upper) Road");
  // PLC stays in capitals while the words around it are recased.
  EXPECT_EQ(trimmed(b.OwnerBankFullName), "Northern Example Bank PLC");
  EXPECT_EQ(text(b.OwnerBankCode), "0812");
  EXPECT_EQ(text(b.DeletedDate), "01/02/2003");
  EXPECT_EQ(text(b.MainBranchSortCode), "081100");
  EXPECT_EQ(trimmed(b.Town), "Stoke-on-Trent");
  EXPECT_EQ(trimmed(b.Postcode), "ST1 1AA");  // postcodes keep their capitals
  // A positive code gets a leading zero and is padded to five places: 113 becomes 0113 and one
  // space.
  EXPECT_EQ(text(b.STDCode), "0113 ");
  EXPECT_EQ(text(b.Phone), "0123456 ");
  EXPECT_EQ(text(b.StdCode2), "020  ");
  // A positive phone number is shown digit for digit, unlike the negative one above.
  EXPECT_EQ(text(b.Phone2), "79460000");
  EXPECT_EQ(text(b.CountryIndicator), "U");
  EXPECT_EQ(text(b.FaxSTDCode), "     ");
  EXPECT_EQ(text(b.DeletedDate).size(), 10u);
}

TEST_F(PresentTest, EmptyAndZeroFieldsStaySpaces) {
  // Apart from the two fields set below, everything keeps the defaults of BranchRecord.
  BranchRecord r;
  r.sortCode = 0;
  r.subBranchSuffix = 12;  // no sort code: the suffix is not shown either
  // Sort code 0 comes first in the order, so this branch is record 2.
  open({r, qevtest::sampleBranch(401276)});
  BankRec b = bank(2);
  EXPECT_EQ(text(b.SortCode), "      ");
  EXPECT_EQ(text(b.SubBranchSuffix), "  ");
  EXPECT_EQ(text(b.DeletedDate), std::string(10, ' '));
  EXPECT_EQ(text(b.MainBranchSortCode), "      ");
  // Blank, although STD() itself turns 0 into "00": a zero code is not shown in the record.
  EXPECT_EQ(text(b.STDCode), "     ");
  EXPECT_EQ(text(b.Phone), "        ");
  EXPECT_EQ(text(b.StdCode2), "     ");
}

TEST_F(PresentTest, IrishBranchShowsItsFaxFromTheSectionFields) {
  BranchRecord irish = qevtest::sampleBranch(900010);
  irish.bacsStatus = "I";
  // Negative codes are printed without the leading zero, so -353 gives 353 and, below, -3531 gives
  // 3531.
  irish.stdCode = -353;
  irish.bacsSettlementSection = -3531;
  irish.bacsSettlementSubSection = 6612345;
  // A fax number without a fax code: the two fields are filled independently, so the number 5
  // still appears.
  BranchRecord noFaxCode = qevtest::sampleBranch(900011);
  noFaxCode.bacsStatus = "I";
  noFaxCode.bacsSettlementSubSection = 5;
  open({irish, noFaxCode});
  BankRec b = bank(2);
  EXPECT_EQ(text(b.CountryIndicator), "I");
  EXPECT_EQ(text(b.STDCode), "353  ");
  EXPECT_EQ(text(b.FaxSTDCode), "3531 ");
  EXPECT_EQ(text(b.Fax), "6612345 ");
  BACSRec bacs;
  // Has to run before bank(3), since it presents whichever record is current, here still record 2.
  GetBACSRecord(&bacs);
  EXPECT_EQ(text(bacs.SettlementSection), "  ");  // a fax number, not a section
  EXPECT_EQ(text(bacs.SettlementSubSection), "  ");
  b = bank(3);
  EXPECT_EQ(text(b.CountryIndicator), "I");
  EXPECT_EQ(text(b.FaxSTDCode), "     ");
  EXPECT_EQ(text(b.Fax), "5       ");
}

// The extension values are set on purpose: the format version of 1000, not missing data, must keep
// them out of the output.
TEST_F(PresentTest, Format1000HasNoSecondPhoneAndNoFasterPayments) {
  BranchRecord r = qevtest::sampleBranch(401276);
  r.extension.Phone2 = 1234567;
  r.extension.FPSStatus = 'M';
  r.extension.ccccGBNIIndicator = 'G';
  open({r}, 1000);
  BankRec b = bank(2);
  EXPECT_EQ(text(b.Phone2), "        ");
  FPSRec f;
  std::memset(&f, 'x', sizeof f);
  // The call still returns 1, and every byte of the record is overwritten with spaces.
  EXPECT_EQ(GetFPSRecord(&f), 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(&f), sizeof f), std::string(sizeof f, ' '));
  CCCCRec c;
  GetCCCCRecord(&c);
  EXPECT_EQ(c.GBNIIndicator, ' ');
}

// Positive codes get a leading zero, negative ones do not. Longer results are split after the
// fourth character: 1234567 becomes 01234567 and then 0123 4567, while the six characters of
// 016977 stay whole. Zero gives its own digit after the added one.
TEST(StdFormat, DiallingCodes) {
  struct Case {
    long stored;
    const char *shown;
  } cases[] = {{20, "020"},        {113, "0113"},        {1904, "01904"},     {16977, "016977"},
               {-353, "353"},      {1234567, "0123 4567"}, {-1234567, "1234 567"}, {0, "00"}};
  for (const Case &c : cases) {
    char out[24];
    STD(c.stored, out);
    EXPECT_STREQ(out, c.shown) << c.stored;
  }
}

// One branch is filled with a distinct value per scheme so that a mixed-up field shows. Each
// settlement or handling bank takes one of three routes: the record itself, the bank-code index,
// or no entry at all.
TEST_F(PresentTest, SchemeRecordsAndBankNames) {
  BranchRecord owner = qevtest::sampleBranch(401276);
  owner.ownerBankCode = 4012;
  owner.ownerBankShortName = "NORTHERN EXAMPLE";
  owner.ownerBankFullName = "NORTHERN EXAMPLE BANK PLC";
  owner.bacsStatus = "M";
  owner.bacsLastChange = qevbuild::dateNumber(25, 12, 1980);
  owner.bacsRedirectToSortCode = 81122;
  owner.bacsSettlementBank = 4012;  // the owning bank: names from the record
  owner.bacsSettlementSection = 5;
  owner.bacsHandlingBank = 812;  // another bank: names from the index
  owner.bacsHandlingBankStream = 3;
  owner.bacsAccountNumberedFlag = "Y";
  // Read as six decimal digits with leading zeros, 000101, one digit for each Allowed flag. The
  // fourth and sixth flags are therefore set.
  owner.bacsAllowed = 101;
  owner.chapsPStatus = "D";
  owner.chapsPSettlementBank = 812;
  owner.chapsEStatus = "N";
  owner.chapsEEuroRoutingBICBank = "NEXBGB2L";
  owner.chapsEEuroRoutingBICBranch = "EUR";
  owner.chapsEReturnIndicator = 'R';
  owner.CCCCStatus = "F";
  owner.CCCCSettlementBank = 999;  // not in the index: code without names
  owner.CCCCDebitAgencySortCode = 81122;
  owner.CCCCReturnIndicator = 'A';
  owner.extension.ccccGBNIIndicator = 'N';
  owner.extension.FPSStatus = 'M';
  owner.extension.FPSRedirectToSortCode = 81122;
  owner.extension.FPSSettlementBankConnection = 7;
  owner.extension.FPSSettlementBank = 812;
  owner.extension.FPSHandlingBankConnection = 200;  // read as a signed byte
  owner.extension.FPSHandlingBank = 4012;
  owner.extension.FPSAccountNumberedFlag = 'X';
  owner.extension.FPSAgencyType = 'D';
  BranchRecord other = qevtest::sampleBranch(81122);
  other.ownerBankCode = 812;
  other.ownerBankShortName = "WESTERN SAMPLE";
  other.ownerBankFullName = "WESTERN SAMPLE BANK LIMITED";
  // Records: 2 = 081122 (bank 812), 3 = 401276 (bank 4012).
  open({owner, other}, 2000, {{812, 2}, {4012, 3}});
  // One jump serves all four getters below; none of them needs its own.
  ASSERT_EQ(JumpToRecord(3), QEV_OK);

  BACSRec bacs;
  EXPECT_EQ(GetBACSRecord(&bacs), 1);
  EXPECT_EQ(text(bacs.Status), "M");
  EXPECT_EQ(text(bacs.LastChange), "25/12/1980");
  EXPECT_EQ(text(bacs.ClosedClearing), std::string(10, ' '));
  EXPECT_EQ(text(bacs.RedirectedToSortCode), "081122");
  // BACS pads bank codes to four digits, so 812 appears below as 0812, while the CHAPS and CCCC
  // fields have three places.
  EXPECT_EQ(text(bacs.SettlementBankCode), "4012");
  EXPECT_EQ(trimmed(bacs.SettlementBankFullName), "Northern Example Bank PLC");
  EXPECT_EQ(trimmed(bacs.SettlementBankShortName), "Northern Example");
  EXPECT_EQ(text(bacs.SettlementSection), "05");
  EXPECT_EQ(text(bacs.SettlementSubSection), "00");
  EXPECT_EQ(text(bacs.HandlingBankCode), "0812");
  EXPECT_EQ(trimmed(bacs.HandlingBankFullName), "Western Sample Bank Limited");
  EXPECT_EQ(trimmed(bacs.HandlingBankShortName), "Western Sample");
  EXPECT_EQ(text(bacs.HandlingBankStream), "03");
  // The stored Y is translated to 1, and the voucher flag next to it shows 0 when not set.
  EXPECT_EQ(text(bacs.AccountNumberedFlag), "1");
  EXPECT_EQ(text(bacs.DDIVoucherFlag), "0");
  const std::string allowed = {bacs.AllowedDirectDebits[0],           bacs.AllowedBankGiroCredits[0],
                               bacs.AllowedBuildingSocietyCredits[0], bacs.AllowedDividendInterestPayments[0],
                               bacs.AllowedDirectDebitInstructions[0], bacs.AllowedUnpaidChequeClaims[0]};
  EXPECT_EQ(allowed, "000101");

  CHAPSRec chaps;
  EXPECT_EQ(GetCHAPSRecord(&chaps), 1);
  EXPECT_EQ(text(chaps.PStatus), "D");
  EXPECT_EQ(text(chaps.PSettlementBankCode), "812");
  EXPECT_EQ(trimmed(chaps.PSettlementBankShortName), "Western Sample");
  EXPECT_EQ(text(chaps.EStatus), "N");
  EXPECT_EQ(text(chaps.EEuroRoutingBICBank), "NEXBGB2L");
  EXPECT_EQ(text(chaps.EEuroRoutingBICBranch), "EUR");
  // No settlement bank was set on this side, so the code is blank and not 000.
  EXPECT_EQ(text(chaps.ESettlementBankCode), "   ");
  EXPECT_EQ(chaps.EReturnIndicator, 'R');

  CCCCRec cccc;
  EXPECT_EQ(GetCCCCRecord(&cccc), 1);
  EXPECT_EQ(text(cccc.Status), "F");
  // The code is printed even though the lookup finds no bank; only the names stay blank.
  EXPECT_EQ(text(cccc.SettlementBankCode), "999");
  EXPECT_EQ(text(cccc.SettlementBankFullName), std::string(70, ' '));
  EXPECT_EQ(text(cccc.DebitAgencySortCode), "081122");
  EXPECT_EQ(cccc.ReturnIndicator, 'A');
  EXPECT_EQ(cccc.GBNIIndicator, 'N');

  FPSRec fps;
  EXPECT_EQ(GetFPSRecord(&fps), 1);
  EXPECT_EQ(text(fps.Status), "M");
  EXPECT_EQ(text(fps.RedirectToSortCode), "081122");
  EXPECT_EQ(text(fps.SettlementBankConnection), "07");
  EXPECT_EQ(text(fps.SettlementBank), "0812");
  EXPECT_EQ(trimmed(fps.SettlementBankFullName), "Western Sample Bank Limited");
  // The field has two places, so the text -56 loses its last digit.
  EXPECT_EQ(text(fps.HandlingBankConnection), "-5");  // 200 as a signed byte is -56
  EXPECT_EQ(trimmed(fps.HandlingBankShortName), "Northern Example");
  // The stored X is not passed through; the flag comes out blank.
  EXPECT_EQ(text(fps.AccountNumberedFlag), " ");
  EXPECT_EQ(text(fps.AgencyType), "D");
  EXPECT_EQ(text(fps.reserved), std::string(sizeof fps.reserved, ' '));
}

TEST_F(PresentTest, BankIndexScanStopsAtALargerCodeOrTheBound) {
  BranchRecord r = qevtest::sampleBranch(401276);
  r.ownerBankCode = 4012;
  // The first entry is 300, already larger than 100, so the scan ends there with no names.
  r.bacsSettlementBank = 100;  // smaller than the first entry
  r.bacsHandlingBank = 5000;   // beyond the bound
  // The file has three records (version, branch, end marker), so record 999 cannot be read. The
  // code is shown without names.
  r.chapsPSettlementBank = 300;  // an entry whose record lies past the file
  // Three entries make the bound 2, and 5000 is entry 2, at the bound. Entries are given in
  // ascending code order, which the early stop relies on.
  open({r}, 2000, {{300, 999}, {4012, 2}, {5000, 2}});
  ASSERT_EQ(JumpToRecord(2), QEV_OK);
  BACSRec bacs;
  GetBACSRecord(&bacs);
  EXPECT_EQ(text(bacs.SettlementBankCode), "0100");
  EXPECT_EQ(text(bacs.SettlementBankShortName), std::string(20, ' '));
  // 5000 is the third entry: found, since two entries before it do not exceed
  // the bound of 2.
  EXPECT_EQ(trimmed(bacs.HandlingBankShortName), "");
  // The record's own bank is 4012, so this name can only have come through the index entry for
  // 5000, which points at record 2.
  EXPECT_EQ(trimmed(bacs.HandlingBankFullName), "Northern Example Bank PLC");
  CHAPSRec chaps;
  GetCHAPSRecord(&chaps);
  EXPECT_EQ(text(chaps.PSettlementBankCode), "300");
  EXPECT_EQ(text(chaps.PSettlementBankFullName), std::string(70, ' '));
}

TEST_F(PresentTest, BankIndexWithBoundZeroReadsTwoEntries) {
  BranchRecord r = qevtest::sampleBranch(401276);
  r.bacsSettlementBank = 812;
  r.bacsHandlingBank = 900;
  // With these three entries open() writes a bound of 2; the test lowers it by hand below.
  open({r}, 2000, {{700, 2}, {812, 2}, {900, 2}});
  // A bound of 0: entries 0 and 1 are read, entry 2 is not.
  qevbuild::DatasetSource s;
  // The jump loads the data set into slot 0. The bound has to be changed after that, because a
  // load fills the slot.
  ASSERT_EQ(JumpToRecord(2), QEV_OK);
  qev::dataset[0].bankCodeIndexEnd = 0;
  BACSRec bacs;
  GetBACSRecord(&bacs);
  // 812 is entry 1, one past the bound of 0, and is still found. 900 is entry 2 and is not.
  EXPECT_EQ(trimmed(bacs.SettlementBankFullName), "Northern Example Bank PLC");
  EXPECT_EQ(text(bacs.HandlingBankFullName), std::string(70, ' '));
}

// The test records are generated, not read from the file: the data set holds a single ordinary
// branch.
TEST_F(PresentTest, TestBranchesWithTestNumbers) {
  open({qevtest::sampleBranch(401276)});
  ASSERT_EQ(JumpToRecord(2), QEV_OK);
  testNumbers = 1;
  transaction = 1;  // plain keys
  // Set directly, bypassing JumpToRecord, to pick the test record the getters will present. Each
  // later change of returnPos selects another without a jump.
  qev::UNIXtls.returnPos = 200003;
  BankRec b;
  GetBankRecord(&b);
  EXPECT_EQ(b.RecNo, 200003);
  EXPECT_EQ(text(b.SortCode), "871427");
  EXPECT_EQ(text(b.SubBranchSuffix), "99");
  EXPECT_EQ(text(b.BankBIC), "TESTBANK");
  EXPECT_EQ(text(b.BranchBIC), "XXX");
  EXPECT_EQ(trimmed(b.ShortBranchTitle), "Test Bank Record - Ignore");
  EXPECT_EQ(text(b.MainBranchSortCode), "999999");
  EXPECT_EQ(trimmed(b.OwnerBankFullName), "For Testing Purposes");
  EXPECT_EQ(text(b.OwnerBankCode), "9999");
  EXPECT_EQ(text(b.Postcode), "ZZ99 9ZZ");
  EXPECT_EQ(text(b.STDCode), "00000");
  EXPECT_EQ(text(b.Phone), "000000  ");
  EXPECT_EQ(text(b.CountryIndicator), " ");
  EXPECT_EQ(trimmed(b.Town), "Validation Town");
  qev::UNIXtls.returnPos = 200015;
  GetBankRecord(&b);
  EXPECT_EQ(text(b.SortCode), "999999");
  // This record's own sort code is 999999, the main branch the other test record names, and it
  // shows no main branch.
  EXPECT_EQ(text(b.MainBranchSortCode), "      ");
  // One step further there is no sort code, but the fixed texts such as the BIC are still filled
  // in.
  qev::UNIXtls.returnPos = 200016;
  GetBankRecord(&b);
  EXPECT_EQ(text(b.SortCode), "      ");
  EXPECT_EQ(text(b.BankBIC), "TESTBANK");

  BACSRec bacs;
  // returnPos is still 200016, so the scheme records below are those of a test record without a
  // sort code.
  GetBACSRecord(&bacs);
  EXPECT_EQ(text(bacs.Status), "M");
  EXPECT_EQ(text(bacs.SettlementBankCode), "9999");
  EXPECT_EQ(text(bacs.SettlementSection), "99");
  EXPECT_EQ(text(bacs.AllowedUnpaidChequeClaims), "1");
  EXPECT_EQ(text(bacs.DDIVoucherFlag), "0");
  CHAPSRec chaps;
  GetCHAPSRecord(&chaps);
  EXPECT_EQ(text(chaps.PStatus), "I");
  EXPECT_EQ(text(chaps.EClosedClearing), "23/09/2008");
  CCCCRec cccc;
  GetCCCCRecord(&cccc);
  EXPECT_EQ(text(cccc.SettlementBankCode), "999");
  FPSRec fps;
  GetFPSRecord(&fps);
  EXPECT_EQ(text(fps.Status), "N");
  // The status is filled in but no settlement bank goes with it.
  EXPECT_EQ(text(fps.SettlementBank), "    ");
}

}  // namespace
