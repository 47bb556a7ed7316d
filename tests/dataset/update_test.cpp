// Data updates: the release record, installing packages, damaged packages,
// and installs interrupted at every step.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/engine_state.h"
#include "search/search_index.h"
#include "search_index_builder.h"
#include "update_fixture.h"

namespace {

using namespace qevtest;

class UpdateTest : public UpdateFixture {
 protected:
  qevbuild::DatasetImage dataset(int32_t sortCode) { return sortCodeDataset(sortCode); }
};

TEST_F(UpdateTest, NeedDataUpdateComparesWithTheRecordedRelease) {
  EXPECT_EQ(NeedDataUpdate(1, 0), 1);  // nothing recorded yet
  release(5);
  struct Case {
    long offered, rollBack, need;
  } cases[] = {{5, 0, 0}, {6, 0, 1}, {4, 0, 0}, {4, 1, 1}, {5, 1, 0}, {4, 2, 0}};
  for (const Case &c : cases)
    EXPECT_EQ(NeedDataUpdate(c.offered, c.rollBack), c.need) << c.offered << " rollBack " << c.rollBack;
  writeBytes(dir_.file("vqrelease.qev"), {5, 0});  // too short to hold a release
  EXPECT_EQ(NeedDataUpdate(1, 0), 1);
}

TEST_F(UpdateTest, NoPackageChangesNothing) {
  writeImage(dataset(401276), dir_);
  ASSERT_EQ(answeringSortCode(), 401276);
  EXPECT_EQ(nativeApplyUpdate(), -1);
  EXPECT_EQ(answeringSortCode(), 401276);
  EXPECT_FALSE(exists(dir_.file("vqrelease.qev")));
}

// The data set is read from the folder name and a file name joined as they
// stand; a name without its closing "/" names no folder the data set is read
// from, so an install goes nowhere either.
TEST_F(UpdateTest, ADataPathWithoutItsClosingSlashInstallsNothing) {
  writeImage(dataset(401276), dir_);
  offer(package(kNewRelease, datasetEntries(206915)));
  const auto before = qevtest::snapshotFolder(dir_.path());
  std::string path = dir_.path();
  while (!path.empty() && path.back() == '/') path.pop_back();
  SetDataPath(path.c_str());
  EXPECT_EQ(nativeApplyUpdate(), -1);
  EXPECT_EQ(qevtest::snapshotFolder(dir_.path()), before);
  SetDataPath(dir_.path().c_str());
  EXPECT_EQ(answeringSortCode(), 401276);
}

TEST_F(UpdateTest, InstallsANewDataSetThatTheNextCallAnswersFrom) {
  writeImage(dataset(401276), dir_);
  ASSERT_EQ(answeringSortCode(), 401276);
  offer(package(7, datasetEntries(206915), 1000));  // several chunks per file
  EXPECT_EQ(nativeApplyUpdate(), 1);
  EXPECT_EQ(recordedRelease(), 7);
  EXPECT_EQ(answeringSortCode(), 206915);
  EXPECT_TRUE(exists(dir_.file("update.tmp")));  // left for the host
  EXPECT_FALSE(exists(dir_.file("vqupdate.jnl")));
  EXPECT_FALSE(exists(dir_.file("bacs.qev.upd")));
  // The same package again gives the same files and release.
  const std::vector<uint8_t> before = readFile(dir_.file("bacs.qev"));
  EXPECT_EQ(nativeApplyUpdate(), 1);
  EXPECT_EQ(readFile(dir_.file("bacs.qev")), before);
  EXPECT_EQ(recordedRelease(), 7);
}

// The search index travels in the package beside its pair and is installed
// with it; a package of the pair alone leaves the old index, which names
// another pair and so is never used.
TEST_F(UpdateTest, TheSearchIndexIsInstalledWithItsPair) {
  auto indexOf = [](const qevbuild::DatasetImage &im) {
    return qevbuild::buildSearchIndex(im.bacs.data(), im.bacs.size(), im.bacsi.data(), im.bacsi.size());
  };
  auto indexUsed = [] {
    SearchRec q;
    std::memset(&q, 0, sizeof q);
    std::strcpy(q.lookup, "HIGH,X=A");
    long flags = 0;
    BankGetFirst(&q, &flags);
    return qev::hasSearchIndex(qev::currentDataset(&qev::UNIXtls));
  };
  const qevbuild::DatasetImage old = dataset(kOldSortCode);
  writeImage(old, dir_);
  writeBytes(dir_.file("bacsx.qev"), indexOf(old));
  ASSERT_EQ(answeringSortCode(), kOldSortCode);
  EXPECT_TRUE(indexUsed());

  const qevbuild::DatasetImage next = dataset(kNewSortCode);
  offer(package(kNewRelease, {{"bacs.qev", next.bacs, ""}, {"bacsi.qev", next.bacsi, ""}, {"bacsx.qev", indexOf(next), ""}}));
  EXPECT_EQ(nativeApplyUpdate(), 1);
  EXPECT_EQ(answeringSortCode(), kNewSortCode);
  EXPECT_EQ(readFile(dir_.file("bacsx.qev")), indexOf(next));
  EXPECT_TRUE(indexUsed());

  // A pair without an index: the old index, which describes the pair before,
  // goes in the same install.
  offer(package(kNewRelease + 1, datasetEntries(kOldSortCode + 1)));
  EXPECT_EQ(nativeApplyUpdate(), 1);
  EXPECT_EQ(answeringSortCode(), kOldSortCode + 1);
  EXPECT_FALSE(exists(dir_.file("bacsx.qev")));
  EXPECT_EQ(snapshotNames(snapshotFolder(dir_.path())), "bacs.qev bacsi.qev update.tmp vqrelease.qev");
  EXPECT_FALSE(indexUsed());
}

TEST_F(UpdateTest, ExactBytesWhateverTheChunkRoom) {
  for (size_t size : {0u, 1u, 50u, 300u, 70000u}) {
    std::vector<uint8_t> data(size);
    for (size_t i = 0; i < size; ++i) data[i] = static_cast<uint8_t>(i * 7 + size);
    offer(package(1, {{"data.bin", data, ""}}));
    EXPECT_EQ(nativeApplyUpdate(), 1) << size;
    EXPECT_EQ(readFile(dir_.file("data.bin")), data) << size;
  }
}

TEST_F(UpdateTest, PackageEndRules) {
  // A first entry with location length 0: no file, the release is recorded.
  std::vector<uint8_t> p = packageStart(3);
  put32(p, 0);
  offer(p);
  EXPECT_EQ(nativeApplyUpdate(), 1);
  EXPECT_EQ(recordedRelease(), 3);

  // A name length of 0 ends the package even when entries follow.
  p = packageStart(4);
  put32(p, 1);
  p.push_back('x');
  put32(p, 0);
  std::vector<uint8_t> rest = package(9, {{"later.txt", bytesOf("later"), ""}});
  p.insert(p.end(), rest.begin() + 272, rest.end());
  offer(p);
  EXPECT_EQ(nativeApplyUpdate(), 1);
  EXPECT_FALSE(exists(dir_.file("later.txt")));
  EXPECT_EQ(recordedRelease(), 4);

  // The end of the file where a length is expected counts as 0, in a
  // package that does not promise its end marker; one that does (as the
  // packer's do) was cut short.
  p = package(5, {{"a.txt", bytesOf("alpha"), ""}});
  p.resize(p.size() - 4);  // drop the end marker
  offer(p);
  EXPECT_EQ(nativeApplyUpdate(), QEV_UPDATE_DAMAGED);
  EXPECT_FALSE(exists(dir_.file("a.txt")));
  std::fill(p.begin() + 96, p.begin() + 104, 0);
  offer(p);
  EXPECT_EQ(nativeApplyUpdate(), 1);
  EXPECT_EQ(readFile(dir_.file("a.txt")), bytesOf("alpha"));

  // An entry without chunks empties an existing file.
  writeBytes(dir_.file("a.txt"), bytesOf("old"));
  offer(package(6, {{"a.txt", {}, ""}}));
  EXPECT_EQ(nativeApplyUpdate(), 1);
  EXPECT_TRUE(exists(dir_.file("a.txt")));
  EXPECT_TRUE(readFile(dir_.file("a.txt")).empty());
}

// A name that would leave the data directory makes the whole package
// damaged: nothing of it is installed, not even its good entries.
TEST_F(UpdateTest, NamesOutsideTheDataDirectoryAreRefused) {
  oldDataSet();
  TempDir outside;
  const std::string outsideName = outside.path().substr(outside.path().find_last_of('/', outside.path().size() - 2) + 1);
  const std::string escapes[] = {outside.file("abs.txt"), "../" + outsideName + "x.txt", "sub/../../y.txt",
                                 "..\\y.txt", "/etc/z.txt"};
  for (const std::string &escape : escapes) {
    std::vector<qevpack::PackageEntry> entries = {
        {"good.txt", bytesOf("good"), ""}, {escape, bytesOf("up"), ""}, {"after.txt", bytesOf("after"), ""}};
    expectRefused(package(8, entries), QEV_UPDATE_DAMAGED, escape);
    EXPECT_FALSE(exists(outside.file("abs.txt"))) << escape;
    EXPECT_FALSE(exists(outside.file("x.txt"))) << escape;
  }
}

// A damaged package installs nothing, records no release, and the previous
// data set still answers.
struct DamageCase {
  const char *what;
  std::vector<uint8_t> (*make)(const std::vector<uint8_t> &good);
};

std::vector<uint8_t> goodThenDamaged(const std::vector<uint8_t> &good, void (*damage)(std::vector<uint8_t> &)) {
  std::vector<uint8_t> p = good;
  damage(p);
  return p;
}

class DamagedPackage : public UpdateTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedPackage, InstallsNothing) {
  writeImage(dataset(401276), dir_);
  release(2);
  ASSERT_EQ(answeringSortCode(), 401276);
  const std::vector<uint8_t> good = package(7, datasetEntries(206915), 5000);
  offer(GetParam().make(good));
  const FolderSnapshot before = snapshotFolder(dir_.path());
  EXPECT_EQ(nativeApplyUpdate(), QEV_UPDATE_DAMAGED) << GetParam().what;
  EXPECT_EQ(snapshotFolder(dir_.path()), before) << GetParam().what;
  EXPECT_EQ(recordedRelease(), 2) << GetParam().what;
  EXPECT_EQ(answeringSortCode(), 401276) << GetParam().what;
  EXPECT_FALSE(exists(dir_.file("bacs.qev.upd")));
  EXPECT_FALSE(exists(dir_.file("bacsi.qev.upd")));
}

// Offset of the first chunk header of the first entry ("bacs.qev").
constexpr size_t kFirstChunk = 272 + 4 + 8 + 4 + 8 + 16;

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedPackage,
    ::testing::Values(
        DamageCase{"ends inside an entry", [](const std::vector<uint8_t> &g) {
                     return std::vector<uint8_t>(g.begin(), g.begin() + static_cast<std::ptrdiff_t>(g.size() / 2));
                   }},
        DamageCase{"negative compressed size",
                   [](const std::vector<uint8_t> &g) {
                     return goodThenDamaged(g, [](std::vector<uint8_t> &p) { p[kFirstChunk + 3] = 0x80; });
                   }},
        DamageCase{"compressed size beyond the package",
                   [](const std::vector<uint8_t> &g) {
                     return goodThenDamaged(g, [](std::vector<uint8_t> &p) { p[kFirstChunk + 3] = 0x10; });
                   }},
        DamageCase{"absurd inflated size",
                   [](const std::vector<uint8_t> &g) {
                     return goodThenDamaged(g, [](std::vector<uint8_t> &p) { p[kFirstChunk + 7] = 0x7F; });
                   }},
        DamageCase{"negative inflated size",
                   [](const std::vector<uint8_t> &g) {
                     return goodThenDamaged(g, [](std::vector<uint8_t> &p) { p[kFirstChunk + 7] = 0xFF; });
                   }},
        DamageCase{"inflates to fewer bytes than it claims",
                   [](const std::vector<uint8_t> &g) {
                     return goodThenDamaged(g, [](std::vector<uint8_t> &p) { p[kFirstChunk + 4] ^= 0x01; });
                   }},
        DamageCase{"corrupt compressed data",
                   [](const std::vector<uint8_t> &g) {
                     return goodThenDamaged(g, [](std::vector<uint8_t> &p) { p[kFirstChunk + 8 + 10] ^= 0x55; });
                   }},
        DamageCase{"second file damaged", [](const std::vector<uint8_t> &g) {
                     std::vector<uint8_t> p = g;
                     p[p.size() - 12] ^= 0x55;  // inside the last chunk of bacsi.qev
                     return p;
                   }}));

// The install stopped dead before each of its steps in turn, as a killed
// process would be: the next operation finds exactly the old folder or
// exactly the new one, old for the steps before the journal is in place and
// new from then on, with no staged file, backup or journal left.  Signed and
// unsigned packages take the same steps.
class InterruptedInstall : public UpdateTest, public ::testing::WithParamInterface<bool> {};

TEST_P(InterruptedInstall, AtEveryStepNeverMixesOldAndNew) {
  const bool sign = GetParam();
  TempDir reference;
  std::vector<uint8_t> pkg = package(kNewRelease, datasetEntries(kNewSortCode));
  qevpack::KeyPair keys;
  if (sign) {
    keys = trustKey();
    pkg = signedWith(pkg, keys);
  }
  // The folder before and after an install that runs to its end.
  SetDataPath(reference.path().c_str());
  writeImage(dataset(kOldSortCode), reference);
  writeRelease(reference.file("vqrelease.qev"), kOldRelease);
  writeBytes(reference.file("update.tmp"), pkg);
  const FolderSnapshot oldFolder = snapshotFolder(reference.path());
  // Its steps are the changes it makes to the folder, from the same start
  // as the runs below: the data set open.
  ASSERT_EQ(answeringSortCode(), kOldSortCode);
  int steps;
  {
    PlatformFaults count;
    ASSERT_EQ(ApplyUpdate(0), 1);
    steps = count.changes();
  }
  const FolderSnapshot newFolder = snapshotFolder(reference.path());
  ASSERT_GT(steps, 8);

  bool sawNew = false;
  for (int stop = 1; stop <= steps; ++stop) {
    TempDir dir;
    SetDataPath(dir.path().c_str());
    writeImage(dataset(kOldSortCode), dir);
    writeRelease(dir.file("vqrelease.qev"), kOldRelease);
    writeBytes(dir.file("update.tmp"), pkg);
    ASSERT_EQ(answeringSortCode(), kOldSortCode);

    {
      PlatformFaults faults;
      faults.stopAt(stop);
      ApplyUpdate(0);  // stops dead at `stop`
      ASSERT_TRUE(faults.stopped()) << "stop " << stop;
    }

    // The next operation finishes or undoes what it finds.
    const long answer = answeringSortCode();
    const FolderSnapshot now = snapshotFolder(dir.path());
    const bool isNew = now == newFolder;
    EXPECT_TRUE(isNew || now == oldFolder) << (sign ? "signed" : "unsigned") << ", stop " << stop << ": "
                                           << snapshotNames(now);
    EXPECT_EQ(answer, isNew ? kNewSortCode : kOldSortCode) << "stop " << stop;
    EXPECT_TRUE(isNew || !sawNew) << "stop " << stop << ": old after new";
    sawNew = sawNew || isNew;
    closeData();
  }
  EXPECT_TRUE(sawNew);
}

std::string packageName(const ::testing::TestParamInfo<bool> &info) { return info.param ? "Signed" : "Unsigned"; }
INSTANTIATE_TEST_SUITE_P(Packages, InterruptedInstall, ::testing::Values(false), packageName);
// A signed package trusts a key: a run of its own (support/test_support.h).
INSTANTIATE_TEST_SUITE_P(PackagesTrustingAKey, InterruptedInstall, ::testing::Values(true), packageName);

// qevpack writes only packages the engine will install.
TEST(Packer, ChecksTheEntriesTheEngineWillInstall) {
  struct Case {
    std::vector<std::string> names;
    bool installable;
  };
  const Case cases[] = {
      {{"bacs.qev", "bacsi.qev"}, true},
      {{"notes.txt"}, true},
      {{}, true},
      {{std::string(251, 'n')}, true},
      {{"bacs.qev"}, false},
      {{"bacsi.qev", "notes.txt"}, false},
      {{"BACS.QEV", "bacsi.qev"}, false},
      {{"a.txt", "A.TXT"}, false},
      {{"."}, false},
      {{".."}, false},
      {{"a/b"}, false},
      {{"a\\b"}, false},
      {{"a\nb"}, false},
      {{""}, false},
      {{std::string(252, 'n')}, false},
      {{"update.tmp"}, false},
      {{"VQRelease.qev"}, false},
      {{"vqupdate.jnl"}, false},
      {{"bacs.qev.upd"}, false},
      {{"notes.BAK"}, false},
  };
  for (const Case &c : cases) {
    std::vector<qevpack::PackageEntry> entries;
    std::string joined;
    for (const std::string &n : c.names) {
      entries.push_back({n, {}, ""});
      joined += "[" + n + "]";
    }
    std::string error;
    EXPECT_EQ(qevpack::checkInstallable(entries, &error), c.installable) << joined;
    EXPECT_EQ(error.empty(), c.installable) << joined << ": " << error;
  }
}

TEST(Packer, RefusesBadNamesAndChunkSizes) {
  std::vector<uint8_t> out;
  std::string error;
  EXPECT_FALSE(qevpack::buildPackage(1, {{"", {}, ""}}, 10, &out, &error));
  EXPECT_FALSE(qevpack::buildPackage(1, {{std::string(255, 'a'), {}, ""}}, 10, &out, &error));
  EXPECT_FALSE(qevpack::buildPackage(1, {{"a", {}, ""}}, 0, &out, &error));
  EXPECT_TRUE(qevpack::buildPackage(1, {{std::string(254, 'a'), {}, ""}}, 10, &out, &error));
  // Chunks of at most 1 MiB: the engine refuses a larger one.
  EXPECT_TRUE(qevpack::buildPackage(1, {{"a", {}, ""}}, 1024 * 1024, &out, &error));
  EXPECT_FALSE(qevpack::buildPackage(1, {{"a", {}, ""}}, 1024 * 1024 + 1, &out, &error));
}

}  // namespace
