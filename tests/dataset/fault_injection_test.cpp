// Failures injected into the reader layer (the Nth read of a data file) and
// into the install of a data update (the Nth file operation), for every N
// the call makes.  Each call still answers with one of its result codes; a
// failed read leaves nothing behind once the data set is reopened; a failed
// install leaves the previous data set answering, and an install that
// reports success is in place by the next operation.
#include <gtest/gtest.h>

#include <dirent.h>

#include <cctype>
#include <cstring>
#include <functional>
#include <string>

#include "cards/card_table.h"
#include "format/reader.h"
#include "state/registry.h"
#include "install/update.h"
#include "packer.h"
#include "qevbank.h"
#include "search_indexes.h"
#include "support/platform_tables.h"
#include "support/test_support.h"
#include "validation/table_cache.h"

namespace {

constexpr unsigned long kMostReads = 200000;  // a guard: no call here reads this often
constexpr int kMostWrites = 10000;

qevbuild::DatasetImage dataset(const char *name) {
  qevbuild::DatasetSource s;
  for (int i = 0; i < 12; ++i) s.branches.push_back(qevtest::sampleBranch(400000 + i, name));
  std::string error;
  EXPECT_TRUE(qevbuild::addSearchTables(s, {{"LS1 6HD", "LS2 7EE"}}, {{400001, 400002}}, &error)) << error;
  qevtest::addReferenceCardTable(&s);
  return qevtest::build(s);
}

long search(const char *lookup) {
  SearchRec q;
  std::memset(&q, 0, sizeof q);
  std::strncpy(q.lookup, lookup, sizeof q.lookup - 1);
  long flags = 0;
  long r = BankGetFirst(&q, &flags);
  for (int steps = 0; (r == QEV_OK || r == QEV_SEARCH_MORE) && steps < 1000; ++steps) r = BankGetNext();
  return r;
}

// The first three letters of the current branch's name, upper-cased.
std::string branchName() {
  BankRec b;
  std::memset(&b, 0, sizeof b);
  GetBankRecord(&b);
  std::string s(b.BranchName, 3);
  for (char &c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

class FaultInjection : public qevtest::EngineTest {
 protected:
  void fresh() {
    qev::resetEngineState();
    SetDataPath(dir_.path().c_str());
  }
  // Runs `call` once with each of its reads failing in turn; `allowed` says
  // whether a result under a failure is one the call may give.  After each
  // run the data set is reopened and `call` must answer `correct`.  Returns
  // the number of reads the call makes.
  unsigned long everyRead(const std::function<long()> &call, long correct,
                          const std::function<bool(long)> &allowed, const char *what) {
    for (unsigned long n = 1; n < kMostReads; ++n) {
      fresh();
      long r;
      bool failed;
      {
        qevtest::ReadFaults reads(n);  // the data files open during the call
        r = call();
        failed = reads.reads() >= n;
      }
      if (!failed) {
        EXPECT_EQ(r, correct) << what << ": no read failed";
        return n - 1;
      }
      EXPECT_TRUE(allowed(r)) << what << ", read " << n << " failing: " << r;
      closeData();
      EXPECT_EQ(call(), correct) << what << ", reopened after read " << n << " failed";
    }
    ADD_FAILURE() << what << " never ran out of reads";
    return 0;
  }
  qevtest::TempDir dir_;
};

bool searchResult(long r) {
  return r == QEV_ERR_NO_MORE || r == QEV_ERR_NO_MATCH || r == QEV_ERR_OPENING_FILES;
}

TEST_F(FaultInjection, EveryFailingReadOfASearch) {
  qevtest::writeImage(dataset("HIGH STREET"), dir_);
  for (const char *lookup : {"400001", "LEEDS", "LS1 6HD", "T=LEEDS", "N=HIGH*"}) {
    fresh();
    const long correct = search(lookup);  // -6 at the end; -2 when a replacing postcode finds nothing
    const unsigned long reads = everyRead([&] { return search(lookup); }, correct, searchResult, lookup);
    EXPECT_GT(reads, 0u) << lookup;
    std::printf("search %s: %lu reads, each failed in turn\n", lookup, reads);
  }
}

TEST_F(FaultInjection, EveryFailingReadOfAJumpAndItsPresentation) {
  qevtest::writeImage(dataset("HIGH STREET"), dir_);
  auto call = [] {
    const long r = JumpToRecord(3);
    BankRec b;
    FPSRec f;
    GetBankRecord(&b);
    GetFPSRecord(&f);
    return r;
  };
  const unsigned long reads = everyRead(call, QEV_OK, [](long r) { return r == QEV_OK || r == QEV_ERR_NO_MATCH || r == -4; }, "jump");
  std::printf("jump: %lu reads, each failed in turn\n", reads);
}

TEST_F(FaultInjection, EveryFailingReadOfACardValidation) {
  qevtest::writeImage(dataset("HIGH STREET"), dir_);
  for (const char *number : {"4111111111111111", "5555555555554444", "6011000000000004"}) {
    fresh();
    const long correct = ValidateCard(2, number, "");
    const unsigned long reads = everyRead([&] { return ValidateCard(2, number, ""); }, correct,
                                          [&](long r) { return r == correct || r < 0; }, number);
    EXPECT_GT(reads, 0u) << number;
    std::printf("card %s (%ld): %lu reads, each failed in turn\n", number, correct, reads);
  }
}

int openDescriptors() {
  int n = 0;
  if (DIR *d = opendir("/proc/self/fd")) {
    while (readdir(d)) ++n;
    closedir(d);
  }
  return n;
}

bool stagedLeft(const std::string &dir) {
  bool left = false;
  if (DIR *d = opendir(dir.c_str())) {
    while (dirent *e = readdir(d)) {
      const size_t n = std::strlen(e->d_name);
      if (n > 4 && (std::strcmp(e->d_name + n - 4, ".upd") == 0 || std::strcmp(e->d_name + n - 4, ".bak") == 0))
        left = true;
    }
    closedir(d);
  }
  return left;
}

TEST_F(FaultInjection, EveryFailingFileOperationOfAnUpdate) {
  const qevbuild::DatasetImage before = dataset("OLD STREET"), after = dataset("NEW STREET");
  std::vector<uint8_t> package;
  std::string error;
  ASSERT_TRUE(qevpack::buildPackage(20, {{"bacs.qev", after.bacs, ""}, {"bacsi.qev", after.bacsi, ""}}, 4096,
                                    &package, &error))
      << error;
  // The folder before the install and after one that runs to its end.
  qevtest::FolderSnapshot oldFolder, newFolder;
  {
    qevtest::TempDir dir;
    qevtest::writeImage(before, dir);
    qevtest::writeBytes(dir.file("vqrelease.qev"), {10, 0, 0, 0});
    qevtest::writeBytes(dir.file("update.tmp"), package);
    oldFolder = qevtest::snapshotFolder(dir.path());
    fresh();
    SetDataPath(dir.path().c_str());
    ASSERT_EQ(nativeApplyUpdate(), 1);
    newFolder = qevtest::snapshotFolder(dir.path());
  }
  int operations = 0;
  for (int n = 1; n < kMostWrites; ++n) {
    qevtest::TempDir dir;
    qevtest::writeImage(before, dir);
    qevtest::writeBytes(dir.file("vqrelease.qev"), {10, 0, 0, 0});
    qevtest::writeBytes(dir.file("update.tmp"), package);
    fresh();
    SetDataPath(dir.path().c_str());
    ASSERT_EQ(JumpToRecord(2), QEV_OK);
    ASSERT_EQ(branchName(), "OLD");

    closeData();
    const int descriptors = openDescriptors();
    long r;
    bool failed;
    {
      qevtest::PlatformFaults faults;
      faults.failAt(n);
      r = nativeApplyUpdate();
      failed = faults.changes() >= n;
    }
    EXPECT_EQ(openDescriptors(), descriptors) << "operation " << n << ": a descriptor was left open";

    EXPECT_TRUE(r == 1 || r == QEV_UPDATE_DAMAGED) << "operation " << n << ": " << r;
    if (r == QEV_UPDATE_DAMAGED) {  // rolled back: every old file, nothing else
      EXPECT_EQ(qevtest::snapshotFolder(dir.path()), oldFolder)
          << "operation " << n << ": " << qevtest::snapshotNames(qevtest::snapshotFolder(dir.path()));
    }
    ASSERT_EQ(JumpToRecord(2), QEV_OK) << "operation " << n;
    // Once the data set is open again, the folder is exactly one of the two.
    EXPECT_EQ(qevtest::snapshotFolder(dir.path()), r == 1 ? newFolder : oldFolder)
        << "operation " << n << ": " << qevtest::snapshotNames(qevtest::snapshotFolder(dir.path()));
    if (r == QEV_UPDATE_DAMAGED) {
      EXPECT_EQ(branchName(), "OLD") << "operation " << n << " failed: the previous data set answers";
      EXPECT_FALSE(stagedLeft(dir.path())) << "operation " << n;
      EXPECT_EQ(NeedDataUpdate(20, 0), 1) << "operation " << n << ": the release was not recorded";
    } else {
      EXPECT_EQ(branchName(), "NEW") << "operation " << n << ": the install is in place";
      EXPECT_EQ(NeedDataUpdate(20, 0), 0) << "operation " << n << ": the release is recorded";
    }
    if (!failed) {
      EXPECT_EQ(r, 1);
      operations = n - 1;
      break;
    }
  }
  EXPECT_GT(operations, 0);
  std::printf("update: %d file operations, each failed in turn\n", operations);
}

}  // namespace
