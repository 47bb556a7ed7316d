// What the engine answers from: the recorded release and the data set's
// format version, as a host logs them.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "state/registry.h"
#include "qevbank.h"
#include "support/test_support.h"

namespace {

using qevtest::EngineTest;
using qevtest::TempDir;

// Checks what QevDataInfo reports against small data sets written to a temporary folder, and that
// asking does not disturb a search under way. SetUp only points the engine at the folder; it holds
// no data until a test calls writeDataset or recordRelease, so a data set and a release record can
// each exist without the other. A last test, without the fixture, ties the library's version
// string to its macros.
class DataInfoTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    SetDataPath(dir_.path().c_str());
  }
  void writeDataset(int32_t formatVersion) {
    qevbuild::DatasetSource s;
    s.formatVersion = formatVersion;
    s.branches = {qevtest::sampleBranch(401276, "HIGH STREET"), qevtest::sampleBranch(401276, "MARKET STREET")};
    qevtest::writeImage(qevtest::build(s), dir_);
  }
  void recordRelease(std::vector<uint8_t> bytes) { qevtest::writeBytes(dir_.file("vqrelease.qev"), bytes); }
  TempDir dir_;
};

TEST_F(DataInfoTest, ReleaseAndFormatOfWhatTheEngineAnswersFrom) {
  struct Case {
    const char *what;
    int32_t format;
    std::vector<uint8_t> release;  // empty: no release record
    // The four bytes are read least significant first: 78 56 34 12 gives 0x12345678. With only two
    // bytes there is no release, so 0 is expected, not 5.
    long wantRelease;
  } cases[] = {
      {"signed format, release 7", 2000, {7, 0, 0, 0}, 7},
      {"base format, a large release", 1000, {0x78, 0x56, 0x34, 0x12}, 0x12345678},
      {"tail format, no release recorded", 1500, {}, 0},
      {"a release record too short to hold a release", 2001, {5, 0}, 0},
  };
  for (const Case &c : cases) {
    // The files are about to be replaced, so the pair opened for the previous case must not go on
    // answering.
    closeData();
    std::remove(dir_.file("vqrelease.qev").c_str());
    writeDataset(c.format);
    if (!c.release.empty()) recordRelease(c.release);
    long release = -99, format = -99;
    EXPECT_EQ(QevDataInfo(&release, &format), QEV_OK) << c.what;
    EXPECT_EQ(release, c.wantRelease) << c.what;
    EXPECT_EQ(format, c.format) << c.what;
    EXPECT_EQ(QevDataInfo(nullptr, nullptr), QEV_OK) << c.what;  // either may be null
  }
}

TEST_F(DataInfoTest, NoDataSetIsAnErrorButTheReleaseIsStillRead) {
  recordRelease({9, 0, 0, 0});
  long release = -99, format = -99;
  EXPECT_EQ(QevDataInfo(&release, &format), QEV_ERR_OPENING_FILES);
  EXPECT_EQ(release, 9);
  // Format becomes 0 on the error path; the -99 set above would show that it was never written.
  EXPECT_EQ(format, 0);
}

TEST_F(DataInfoTest, LeavesTheCurrentRecordAndTheSearchAlone) {
  writeDataset(2000);
  // Both branches share a sort code: a search by it has two results.
  auto secondResult = [](bool askInfoBetween, long *recNo) {
    SearchRec request;
    std::memset(&request, 0, sizeof request);
    std::strcpy(request.sortCode, "401276");
    EXPECT_EQ(BankGetFirst(&request, nullptr), QEV_OK);
    BankRec before, after;
    GetBankRecord(&before);
    if (askInfoBetween) {
      long release = 0, format = 0;
      EXPECT_EQ(QevDataInfo(&release, &format), QEV_OK);
    }
    GetBankRecord(&after);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0) << "the current record stays";
    // The second result depends on the search state kept by the engine, so a disturbed search
    // shows here as another result code or record number.
    const long r = BankGetNext();
    GetBankRecord(&after);
    *recNo = after.RecNo;
    return r;
  };
  long plainRec = 0, infoRec = 0;
  const long plain = secondResult(false, &plainRec);
  // Stops here on failure, since two runs failing alike would satisfy the comparisons below.
  ASSERT_EQ(plain, QEV_OK);
  EXPECT_EQ(secondResult(true, &infoRec), plain);
  EXPECT_EQ(infoRec, plainRec);
}

TEST(Version, TheLibraryReportsTheVersionOfItsHeaderAndOfTheProject) {
  EXPECT_STREQ(qev_version(), QEV_VERSION);
  EXPECT_STREQ(QEV_VERSION, QEV_PROJECT_VERSION) << "QEV_VERSION in qevbank.h follows the project() version";
  char parts[32];
  std::snprintf(parts, sizeof parts, "%d.%d.%d", QEV_VERSION_MAJOR, QEV_VERSION_MINOR, QEV_VERSION_PATCH);
  EXPECT_STREQ(parts, QEV_VERSION);
}

}  // namespace
