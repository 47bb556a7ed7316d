// The direct sort-code index, record keys and jumps.
#include <gtest/gtest.h>

#include "core/engine_state.h"
#include "core/positioning.h"
#include "state/registry.h"
#include "qevbank.h"
#include "support/test_support.h"

namespace {

using qevtest::EngineTest;
using qevtest::TempDir;

class JumpTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    qevbuild::DatasetSource s;
    s.branches = {qevtest::sampleBranch(200012), qevtest::sampleBranch(209012), qevtest::sampleBranch(209612),
                  qevtest::sampleBranch(401276)};
    qevtest::writeImage(qevtest::build(s), dir_);
    SetDataPath(dir_.path().c_str());
  }
  long currentSortCode() const { return qev::UNIXtls.crushed.sortCode; }
  TempDir dir_;
};

TEST_F(JumpTest, FirstCallOpensTheDataSetAndReadsTheRecord) {
  EXPECT_EQ(JumpToRecord(2), QEV_OK);
  EXPECT_EQ(currentSortCode(), 200012);
  EXPECT_EQ(qev::UNIXtls.returnPos, 2);
}

TEST_F(JumpTest, KeysOutsideTheFileAreRefused) {
  // Six records: version, four branches, end marker.
  for (long key : {0L, -5L, 7L, 100000L + 7, 100000L}) {
    ASSERT_EQ(JumpToRecord(3), QEV_OK);
    EXPECT_EQ(JumpToRecord(key), QEV_ERR_NO_MATCH) << key;
    EXPECT_EQ(qev::UNIXtls.returnPos, 3) << key;  // the current record stays
  }
  EXPECT_EQ(JumpToRecord(6), QEV_OK);
  EXPECT_EQ(currentSortCode(), 1000000);  // the end marker
  EXPECT_EQ(JumpToRecord(1), QEV_OK);
  EXPECT_EQ(currentSortCode(), 2000);  // record 1 carries the format version
}

TEST_F(JumpTest, AnOtherDataSetKeyOnASingleSetReadsTheSameSet) {
  EXPECT_EQ(JumpToRecord(100000 + 4), QEV_OK);
  EXPECT_EQ(currentSortCode(), 209612);
  EXPECT_EQ(qev::UNIXtls.returnPos, 4);
  BankRec b;
  GetBankRecord(&b);
  EXPECT_EQ(b.RecNo, 4);
}

TEST_F(JumpTest, JumpLeavesTheSearchCursorAlone) {
  qev::UNIXtls.lastRecPos = 42;
  qev::UNIXtls.pCodeCurrent = 7;
  ASSERT_EQ(JumpToRecord(2), QEV_OK);
  EXPECT_EQ(qev::UNIXtls.lastRecPos, 42);
  EXPECT_EQ(qev::UNIXtls.pCodeCurrent, 7);
}

TEST_F(JumpTest, TestKeysBeyondTheFileWithTestNumbers) {
  ASSERT_EQ(JumpToRecord(3), QEV_OK);
  testNumbers = 1;
  EXPECT_EQ(JumpToRecord(300000), QEV_OK);  // decodes to 200000
  EXPECT_EQ(qev::UNIXtls.lastRecPos, 200000);
  EXPECT_EQ(qev::UNIXtls.returnPos, 3);
  EXPECT_EQ(JumpToRecord(250000), QEV_ERR_NO_MATCH);  // decodes to 150000
  transaction = 1;
  EXPECT_EQ(JumpToRecord(200005), QEV_OK);  // plain keys in a transaction
  EXPECT_EQ(qev::UNIXtls.lastRecPos, 200005);
}

TEST_F(JumpTest, FlipKeyAndPrevDatasetSwitchOnlyToAnOpenSlot) {
  ASSERT_EQ(JumpToRecord(2), QEV_OK);
  ASSERT_EQ(qev::vqLoadDataset("second", dir_.path().c_str(), 0), 1);
  prevDataset = 1;
  EXPECT_EQ(JumpToRecord(100000 + 3), QEV_OK);
  EXPECT_EQ(qev::UNIXtls.curDataset, 1);
  BankRec b;
  GetBankRecord(&b);
  EXPECT_EQ(b.RecNo, 100000 + 3);  // keys of a set other than the default carry the offset
  prevDataset = 7;                 // an empty slot: no switch
  qev::UNIXtls.curDataset = 0;
  EXPECT_EQ(JumpToRecord(100000 + 3), QEV_OK);
  EXPECT_EQ(qev::UNIXtls.curDataset, 0);
  prevDataset = -3;  // out of range: no switch, no crash
  EXPECT_EQ(JumpToRecord(100000 + 3), QEV_OK);
  flipKey = 1;
  prevDataset = 1;
  EXPECT_EQ(JumpToRecord(3), QEV_OK);  // with flipKey a plain key names the other set
  EXPECT_EQ(qev::UNIXtls.curDataset, 1);
  GetBankRecord(&b);
  EXPECT_EQ(b.RecNo, 3);
}

TEST_F(EngineTest, JumpWithoutADataSetIsMinusFour) {
  TempDir empty;
  SetDataPath(empty.path().c_str());
  EXPECT_EQ(JumpToRecord(1), QEV_ERR_OPENING_FILES);
  EXPECT_EQ(JumpToRecord(1), QEV_ERR_OPENING_FILES);
}

TEST_F(JumpTest, IndexPointReadsTheFourDigitPrefix) {
  ASSERT_EQ(JumpToRecord(1), QEV_OK);
  tlsType *S = &qev::UNIXtls;
  struct Case {
    const char *sortCode;
    long record;
  } cases[] = {
      {"2", 2},      // 2000: the record of 200012
      {"20", 2},     // 2000
      {"209", 3},    // 2090
      {"2096", 4},   // 2096
      {"209612", 4},
      {"401276", 5},
      {"4013", 0},   // no record
      {"0", 0},      // the long at 399: no sort code below 000100 here
      {"00", 0},
      {"", 0},
      {"ABCD", 0},
  };
  for (const Case &c : cases) EXPECT_EQ(qev::getIndexPoint(c.sortCode, S), c.record) << c.sortCode;
}

TEST_F(EngineTest, IndexPointWithoutPrefixReadsByte399) {
  qevbuild::DatasetSource s;
  s.branches = {qevtest::sampleBranch(42), qevtest::sampleBranch(401276)};
  TempDir dir;
  qevtest::writeImage(qevtest::build(s), dir);
  SetDataPath(dir.path().c_str());
  ASSERT_EQ(JumpToRecord(1), QEV_OK);
  for (const char *code : {"0", "00", "", "ABCD", "000042"})
    EXPECT_EQ(qev::getIndexPoint(code, &qev::UNIXtls), 2) << code;
}

// An entry beyond the file is blank, not whatever the state held before.
TEST_F(EngineTest, ExtensionEntryBeyondTheFileIsBlank) {
  qevbuild::DatasetSource s;
  qevbuild::BranchRecord b = qevtest::sampleBranch(401276);
  b.extension.Phone2 = 1234;
  s.branches = {b, qevtest::sampleBranch(401277)};
  qevbuild::DatasetImage im = qevtest::build(s);
  // Stretch the stride so that record 3's entry lies past the end of the file.
  const size_t tail = im.bacsi.size() - 112;
  im.bacsi[tail + 4] = 0xFF;
  im.bacsi[tail + 5] = 0xFF;
  TempDir dir;
  qevtest::writeImage(im, dir);
  SetDataPath(dir.path().c_str());
  ASSERT_EQ(JumpToRecord(1), QEV_OK);
  qev::UNIXtls.crushed2.Phone2 = 99;
  ASSERT_EQ(JumpToRecord(3), QEV_OK);
  EXPECT_EQ(qev::UNIXtls.crushed2.Phone2, 0);
  EXPECT_EQ(qev::UNIXtls.crushed2.FPSStatus[0], ' ');
  EXPECT_EQ(qev::UNIXtls.crushed.sortCode, 401277);
}

}  // namespace
