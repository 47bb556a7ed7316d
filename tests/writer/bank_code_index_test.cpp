// The bank-code index: record numbering, one entry per owning bank, the
// stored bytes with their trailing entry, the header slot and bound, and the
// names the engine finds through it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "bank_code_index.h"
#include "branch_directory.h"
#include "qevbank.h"
#include "support/test_support.h"

namespace {

using qevbuild::BankCodeEntry;
using qevbuild::BranchRecord;

// Fields not passed here keep the defaults of BranchRecord. An owner of 0 stands for no owning
// bank, so such a branch adds no entry to the index in the tests below.
BranchRecord branch(int32_t sortCode, int32_t owner, const std::string &shortName = "", const std::string &full = "") {
  BranchRecord r;
  r.sortCode = sortCode;
  r.ownerBankCode = owner;
  r.ownerBankShortName = shortName;
  r.ownerBankFullName = full;
  return r;
}

// Puts the number together byte by byte, so neither the host's byte order nor the alignment of
// `at` matters. Each byte is widened to 32 unsigned bits before its shift, because a top byte of
// 0x80 or more would not fit a signed int. The caller must make sure that at + 3 lies inside the
// vector, since operator[] does not check.
int32_t le32(const std::vector<uint8_t> &b, size_t at) {
  return static_cast<int32_t>(static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
                              static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24);
}

TEST(BankCodeIndex, RecordsAreNumberedInStableSortCodeOrderFromTwo) {
  const std::vector<BranchRecord> branches = {branch(401276, 1), branch(81122, 2), branch(401276, 3),
                                              branch(200915, 4), branch(81122, 5)};
  // Position i of the result holds the number of branches[i]. The two 081122 branches take 2 and 3
  // in input order, 200915 takes 4, and the two 401276 branches take 5 and 6.
  EXPECT_EQ(qevbuild::recordNumbers(branches), (std::vector<int32_t>{5, 2, 6, 4, 3}));
}

TEST(BankCodeIndex, RecordNumbersAreTheOnesTheWriterGives) {
  const std::vector<BranchRecord> branches = {branch(401276, 1), branch(81122, 2), branch(401276, 3),
                                              branch(200915, 4)};
  qevbuild::DatasetSource s;
  s.branches = branches;
  const qevbuild::DatasetImage image = qevtest::build(s);
  const std::vector<int32_t> numbers = qevbuild::recordNumbers(branches);
  for (size_t i = 0; i < branches.size(); ++i) {
    // Numbers count from 1, so record 2 starts one kRecordSize into the file. The owner code at
    // offset 297 tells the two 401276 branches apart, which the sort code alone could not.
    const size_t at = static_cast<size_t>(numbers[i] - 1) * qevbuild::kRecordSize;
    EXPECT_EQ(le32(image.bacs, at), branches[i].sortCode);
    EXPECT_EQ(le32(image.bacs, at + 297), branches[i].ownerBankCode);
  }
}

TEST(BankCodeIndex, OneEntryPerOwningBankNamingItsFirstRecord) {
  // Records by sort code: 081122 (2) bank 350, 200915 (3) bank 101,
  // 309070 (4) bank 210, 401276 (5) bank 101, 401277 (6) bank 350.
  const std::vector<BranchRecord> branches = {branch(401276, 101), branch(309070, 210), branch(401277, 350),
                                              branch(200915, 101), branch(81122, 350), branch(500000, 0)};
  std::vector<BankCodeEntry> entries;
  std::string error;
  ASSERT_TRUE(qevbuild::bankCodeEntries(branches, &entries, &error)) << error;
  // Bank 101 owns records 3 and 5, bank 350 owns 2 and 6, and the lower number is the one kept.
  // Entries are ordered by bank code, not by record. Branch 500000 has owner 0 and is left out.
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].bankCode, 101);
  EXPECT_EQ(entries[0].bankRecord, 3);
  EXPECT_EQ(entries[1].bankCode, 210);
  EXPECT_EQ(entries[1].bankRecord, 4);
  EXPECT_EQ(entries[2].bankCode, 350);
  EXPECT_EQ(entries[2].bankRecord, 2);
}

TEST(BankCodeIndex, CodesTheShortCannotHoldAreRefused) {
  // 32767 would fit a signed 16-bit number but is the code of the trailing entry, so 32766, tried
  // below, is the greatest a bank may have.
  for (int32_t code : {-1, 32767, 40000}) {
    std::vector<BankCodeEntry> entries;
    std::string error;
    EXPECT_FALSE(qevbuild::bankCodeEntries({branch(401276, code)}, &entries, &error)) << code;
    EXPECT_EQ(error, "sort code 401276: owning bank code " + std::to_string(code) + " cannot be indexed (1 to 32766)");
  }
  std::vector<BankCodeEntry> entries;
  std::string error;
  EXPECT_TRUE(qevbuild::bankCodeEntries({branch(401276, 32766)}, &entries, &error)) << error;
}

TEST(BankCodeIndex, StoredBytesEndWithTheTrailingEntry) {
  // The caller passes real entries only; the trailing one is appended even to an empty list. An
  // entry takes six bytes, two for the code and four for the record, low byte first.
  const std::vector<uint8_t> bytes = qevbuild::bankCodeIndexBytes({{101, 3}, {4660, 0x01020304}});
  const std::vector<uint8_t> expected = {
      0x65, 0x00, 0x03, 0x00, 0x00, 0x00,  // 101 -> record 3
      0x34, 0x12, 0x04, 0x03, 0x02, 0x01,  // 0x1234 -> record 0x01020304
      0xFF, 0x7F, 0x01, 0x00, 0x00, 0x00,  // 32767 -> the version record
  };
  EXPECT_EQ(bytes, expected);
  EXPECT_EQ(qevbuild::bankCodeIndexBytes({}), (std::vector<uint8_t>{0xFF, 0x7F, 0x01, 0x00, 0x00, 0x00}));
}

TEST(BankCodeIndex, HeaderPointsAtTheFirstEntryWithTheBound) {
  struct Case {
    std::vector<BranchRecord> branches;
    // Zero-based position of the last real entry: 2 for three banks, 0 for one, -1 when no branch
    // has an owner.
    int32_t bound;
  } cases[] = {
      {{branch(401276, 101), branch(309070, 210), branch(401277, 350)}, 2},
      {{branch(401276, 101)}, 0},
      {{branch(401276, 0)}, -1},
  };
  for (const Case &c : cases) {
    qevbuild::DatasetSource s;
    s.branches = c.branches;
    std::string error;
    ASSERT_TRUE(qevbuild::addBankCodeIndex(&s, &error)) << error;
    const qevbuild::DatasetImage image = qevtest::build(s);
    const int32_t slot = le32(image.bacsi, qevbuild::kBankCodeIndex);
    EXPECT_EQ(le32(image.bacsi, qevbuild::kBankCodeIndexEnd), c.bound);
    // Slots count entries from 1. A slot of 0 would turn the subtraction below into a huge offset,
    // so the test stops here.
    ASSERT_GE(slot, 1);
    const size_t at = static_cast<size_t>(slot - 1) * qevbuild::kBankCodeEntrySize;
    ASSERT_EQ(at, image.tablePositions.at(0));
    const std::vector<uint8_t> expected = s.tables[0].bytes;
    ASSERT_LE(at + expected.size(), image.bacsi.size());
    EXPECT_EQ(std::vector<uint8_t>(image.bacsi.begin() + static_cast<long>(at),
                                   image.bacsi.begin() + static_cast<long>(at + expected.size())),
              expected);
    // The real entries and the trailing one.
    EXPECT_EQ(expected.size(), static_cast<size_t>(c.bound + 2) * qevbuild::kBankCodeEntrySize);
  }
}

template <size_t N>
std::string trimmed(const char (&field)[N]) {
  // The field is taken at its full width and needs no terminating zero. If it is all spaces,
  // find_last_not_of returns npos, npos + 1 wraps to 0, and erase leaves an empty string.
  std::string s(field, N);
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// Settlement banks other than the owning bank get their names through the
// index; a code past the last entry, before the first, or between two finds
// nothing and reads no further than the trailing entry.
class BankNames : public qevtest::EngineTest {
 protected:
  void SetUp() override {
    qevtest::EngineTest::SetUp();
    std::vector<BranchRecord> branches = {
        branch(401276, 101, "NORTHERN EXAMPLE", "NORTHERN EXAMPLE BANK PLC"),
        branch(309070, 210, "WESTERN SAMPLE", "WESTERN SAMPLE BANK LIMITED"),
        branch(601234, 350, "EASTERN DEMO", "EASTERN DEMO BANK PLC"),
        branch(601235, 350, "EASTERN DEMO", "EASTERN DEMO BANK PLC"),
    };
    // One probe record per looked-up code, after the banks, owned by no bank
    // so that every name comes from the index.
    for (int32_t code : {101, 210, 350, 5, 300, 9999, 32766}) {
      // Sort codes from 700005 up place the probes behind the four bank branches and in the order
      // of their codes. namesOf derives its record numbers from that.
      BranchRecord probe = branch(700000 + code, 0);
      probe.bacsSettlementBank = code;
      branches.push_back(probe);
    }
    qevbuild::DatasetImage image;
    std::string error;
    ASSERT_TRUE(qevbuild::buildBranchDataset(branches, &image, &error)) << error;
    qevtest::writeImage(image, dir_);
    SetDataPath(dir_.path().c_str());
  }
  // The BACS settlement names of the probe for `code`.
  std::pair<std::string, std::string> namesOf(int32_t code) {
    const std::vector<int32_t> order = {101, 210, 350, 5, 300, 9999, 32766};
    std::vector<int32_t> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    // First record number 2, plus the four bank branches, plus the rank of the code among the
    // probes: 300 has rank 3, hence record 9. The list above must match the probes made in SetUp,
    // and the 4 the bank branches there.
    const long recNo = 2 + 4 + (std::find(sorted.begin(), sorted.end(), code) - sorted.begin());
    EXPECT_EQ(JumpToRecord(recNo), QEV_OK);
    BACSRec r;
    GetBACSRecord(&r);
    return {trimmed(r.SettlementBankShortName), trimmed(r.SettlementBankFullName)};
  }
  qevtest::TempDir dir_;
};

TEST_F(BankNames, AreFoundForEveryOwningBank) {
  EXPECT_EQ(namesOf(101), std::make_pair(std::string("Northern Example"), std::string("Northern Example Bank PLC")));
  EXPECT_EQ(namesOf(210), std::make_pair(std::string("Western Sample"), std::string("Western Sample Bank Limited")));
  EXPECT_EQ(namesOf(350), std::make_pair(std::string("Eastern Demo"), std::string("Eastern Demo Bank PLC")));
}

TEST_F(BankNames, AreEmptyForCodesWithoutABranch) {
  for (int32_t code : {5, 300, 9999, 32766}) EXPECT_EQ(namesOf(code), std::make_pair(std::string(), std::string())) << code;
}

}  // namespace
