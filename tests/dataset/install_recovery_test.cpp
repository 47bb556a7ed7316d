// An install whose file operations fail, one at a time, and which is then
// also stopped dead at each step of what follows (the rollback among them),
// as a killed process would be (every operation failing from that step on,
// support/platform_tables.h).  Whatever happens, the next operation finds
// exactly the old folder or exactly the new one; and an install that is not
// stopped reports honestly which of the two it left.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/platform_tables.h"
#include "update_fixture.h"

namespace {

using namespace qevtest;

class InstallRecovery : public UpdateFixture, public ::testing::WithParamInterface<bool> {
 protected:
  // A fresh folder holding the old data set and the package; VQDir names it.
  void prepare(const TempDir &dir) {
    SetDataPath(dir.path().c_str());
    writeImage(sortCodeDataset(kOldSortCode), dir);
    writeRelease(dir.file("vqrelease.qev"), kOldRelease);
    writeBytes(dir.file("update.tmp"), pkg_);
  }
  void makePackage() {
    pkg_ = package(kNewRelease, datasetEntries(kNewSortCode));
    if (GetParam()) pkg_ = signedWith(pkg_, trustKey());
  }
  std::vector<uint8_t> pkg_;
};

TEST_P(InstallRecovery, EveryFailureThenEveryStop) {
  makePackage();
  TempDir reference;
  prepare(reference);
  const FolderSnapshot oldFolder = snapshotFolder(reference.path());
  ASSERT_EQ(ApplyUpdate(0), 1);
  const FolderSnapshot newFolder = snapshotFolder(reference.path());
  closeData();

  int failures = 0, rollbacks = 0;
  for (int fail = 1;; ++fail) {
    bool failed = false;
    // A stop at or before the failing operation is the same run whatever
    // fails later: each is made once, where it equals `fail`.
    for (int stop = fail;; ++stop) {
      TempDir dir;
      prepare(dir);
      ASSERT_EQ(answeringSortCode(), kOldSortCode);
      closeData();
      long r;
      bool stopped;
      {
        PlatformFaults faults;
        faults.failAt(fail);
        faults.stopAt(stop);
        r = ApplyUpdate(0);
        failed = faults.changes() >= fail && fail < stop;
        stopped = faults.stopped();
      }
      const std::string where = "operation " + std::to_string(fail) + " failing, stop " + std::to_string(stop);
      // A stopped install stands for a killed process, whose result nobody
      // sees.
      EXPECT_TRUE(stopped || r == 1 || r == QEV_UPDATE_DAMAGED) << where << ": " << r;
      if (!stopped && r == QEV_UPDATE_DAMAGED) {  // the old files are back at once
        EXPECT_EQ(snapshotFolder(dir.path()), oldFolder) << where << ": " << snapshotNames(snapshotFolder(dir.path()));
      }

      const long answer = answeringSortCode();  // finishes whatever was cut short
      const FolderSnapshot now = snapshotFolder(dir.path());
      const bool isNew = now == newFolder;
      EXPECT_TRUE(isNew || now == oldFolder) << where << ": " << snapshotNames(now);
      EXPECT_EQ(answer, isNew ? kNewSortCode : kOldSortCode) << where;
      if (!stopped) {
        EXPECT_EQ(isNew, r == 1) << where << ": the result says what is in place";
        if (failed && r == QEV_UPDATE_DAMAGED) ++rollbacks;
      }
      closeData();
      if (!stopped || HasFailure()) break;
    }
    if (!failed || HasFailure()) break;
    ++failures;
  }
  EXPECT_GT(failures, 25);
  EXPECT_GT(rollbacks, 5);
  std::printf("install (%s): %d file operations, each failed in turn and followed by every stop; %d rolled back\n",
              GetParam() ? "signed" : "unsigned", failures, rollbacks);
}

std::string packageName(const ::testing::TestParamInfo<bool> &info) { return info.param ? "Signed" : "Unsigned"; }
INSTANTIATE_TEST_SUITE_P(Packages, InstallRecovery, ::testing::Values(false), packageName);
// A signed package trusts a key: a run of its own (support/test_support.h).
INSTANTIATE_TEST_SUITE_P(PackagesTrustingAKey, InstallRecovery, ::testing::Values(true), packageName);

}  // namespace
