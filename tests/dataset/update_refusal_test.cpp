// Packages the install refuses, and what it finds in the folder that is not
// its own: each refusal leaves the folder byte-identical and the old data set
// answering, before the data set is even closed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <functional>
#include <string>
#include <vector>

#include "update_fixture.h"

namespace {

using namespace qevtest;

constexpr size_t kMiB = 1024 * 1024;

class Refusal : public UpdateFixture {
 protected:
  void SetUp() override {
    UpdateFixture::SetUp();
    oldDataSet();
  }
  std::vector<qevpack::PackageEntry> newDataSet() { return datasetEntries(kNewSortCode); }
  // The new data set and one more entry.
  std::vector<uint8_t> withEntry(const std::string &name, const std::string &bytes = "x") {
    std::vector<qevpack::PackageEntry> entries = newDataSet();
    entries.push_back({name, bytesOf(bytes), ""});
    return package(kNewRelease, entries);
  }
};
class RefusalTrustingAKey : public Refusal {};  // support/test_support.h

// A chunk record of `n` zero bytes: many of them make a small package that
// inflates to a great deal.
std::vector<uint8_t> zeroChunk(size_t n) {
  const std::vector<uint8_t> zeros(n, 0);
  uLongf len = compressBound(static_cast<uLong>(n));
  std::vector<uint8_t> packed(len);
  EXPECT_EQ(compress2(packed.data(), &len, zeros.data(), static_cast<uLong>(n), 9), Z_OK);
  packed.resize(len);
  std::vector<uint8_t> c;
  put32(c, static_cast<int64_t>(len));
  put32(c, static_cast<int64_t>(n));
  c.insert(c.end(), packed.begin(), packed.end());
  return c;
}
void putEntry(std::vector<uint8_t> &p, const std::string &name, const std::vector<uint8_t> &chunk, int chunks) {
  putEntryHead(p, name);
  for (int i = 0; i < chunks; ++i) p.insert(p.end(), chunk.begin(), chunk.end());
  put32(p, 0);
}

TEST_F(Refusal, NamesTheEngineWillNotWrite) {
  ASSERT_EQ(::mkdir(dir_.file("logs").c_str(), 0755), 0);
  TempDir outside;
  writeBytes(outside.file("victim"), bytesOf("keep"));
  ASSERT_EQ(::symlink(outside.file("victim").c_str(), dir_.file("link.txt").c_str()), 0);
  ASSERT_EQ(::symlink(outside.file("victim").c_str(), dir_.file("bacs.link").c_str()), 0);
  ASSERT_EQ(::mkfifo(dir_.file("pipe").c_str(), 0644), 0);
  const std::string names[] = {".",
                               "..",
                               "a/b",
                               "/abs.txt",
                               "a\\b",
                               std::string("a\0b", 3),
                               "a\nb",     // would split its journal line
                               "tab\there",
                               "del\x7f",
                               "update.tmp",
                               "vqrelease.qev",
                               "VQRelease.QEV",  // shared storage ignores case
                               "vqupdate.jnl",
                               "vqupdate.jnl.new",
                               "vqrelease.qev.new",
                               "bacs.qev.upd",
                               "notes.bak",
                               "NOTES.BAK",
                               std::string(252, 'n'),  // no room left for a suffix
                               "logs",                 // an existing folder
                               "link.txt",             // an existing link
                               "pipe"};                // an existing FIFO
  for (const std::string &name : names) expectRefused(withEntry(name), QEV_UPDATE_DAMAGED, "name " + name);
  EXPECT_EQ(readFile(outside.file("victim")), bytesOf("keep"));
  // The longest name that leaves room for a suffix is written.
  offer(withEntry(std::string(251, 'n'), "long"));
  EXPECT_EQ(ApplyUpdate(0), 1);
  EXPECT_EQ(readFile(dir_.file(std::string(251, 'n'))), bytesOf("long"));
}

TEST_F(Refusal, PackagesThatBreakARule) {
  struct Case {
    const char *what;
    std::function<std::vector<uint8_t>()> make;
  };
  const std::vector<uint8_t> zeros1 = zeroChunk(kMiB);
  const Case cases[] = {
      {"a name twice", [&] { return withEntry("bacs.qev"); }},
      {"a name twice in another case", [&] { return withEntry("BACSI.QEV"); }},
      {"only bacs.qev", [&] { return package(kNewRelease, {newDataSet()[0]}); }},
      {"only bacsi.qev", [&] { return package(kNewRelease, {newDataSet()[1]}); }},
      {"the data files in another case",
       [&] {
         std::vector<qevpack::PackageEntry> e = newDataSet();
         e[0].name = "BACS.QEV";  // a third file where cases differ, the old bacs.qev beside the new bacsi.qev
         return package(kNewRelease, e);
       }},
      {"only one data file among others",
       [&] { return package(kNewRelease, {newDataSet()[1], {"notes.txt", bytesOf("n"), ""}}); }},
      {"a location over 254 bytes",
       [&] {
         std::vector<uint8_t> p = package(kNewRelease, newDataSet());
         p.resize(p.size() - 4);
         putEntryHead(p, "long.txt", std::string(255, 'l'));
         put32(p, 0);
         return p;
       }},
      {"a name over 254 bytes",
       [&] {
         std::vector<uint8_t> p = package(kNewRelease, newDataSet());
         p.resize(p.size() - 4);
         putEntryHead(p, std::string(255, 'n'));
         put32(p, 0);
         return p;
       }},
      {"a chunk claiming more than 1 MiB",
       [&] {
         std::vector<uint8_t> p = package(kNewRelease, newDataSet());
         p.resize(p.size() - 4);
         putEntry(p, "big.bin", zeroChunk(kMiB + 1), 1);
         return p;
       }},
      {"an entry inflating past its cap",
       [&] {
         std::vector<uint8_t> p = package(kNewRelease, newDataSet());
         p.resize(p.size() - 4);
         putEntry(p, "bomb.bin", zeros1, static_cast<int>(qev::kMaxEntryBytes / kMiB) + 1);
         return p;
       }},
      {"entries inflating past the install cap",
       [&] {
         std::vector<uint8_t> p = package(kNewRelease, newDataSet());
         p.resize(p.size() - 4);
         const int each = static_cast<int>(qev::kMaxEntryBytes / kMiB);
         for (const char *name : {"a.bin", "b.bin", "c.bin"}) putEntry(p, name, zeros1, each);
         return p;
       }},
      {"more entries than the cap",
       [&] {
         std::vector<qevpack::PackageEntry> entries = newDataSet();
         for (int i = 0; i < qev::kMaxUpdateEntries; ++i) entries.push_back({"f" + std::to_string(i), {}, ""});
         return package(kNewRelease, entries);
       }},
  };
  for (const Case &c : cases) expectRefused(c.make(), QEV_UPDATE_DAMAGED, c.what);
}

// A package the packer wrote promises its end marker, so a cut anywhere is
// damaged, also where the format would read the end of the file as the end
// of the package: after its header and after the second data file.  A
// package that makes no such promise ends at either place as the format
// says: after the header the release alone is recorded, after the second
// file both are installed.  (A cut after the first file leaves bacs.qev
// alone, which is refused either way.)
TEST_F(Refusal, TruncatedAtEveryCut) {
  const std::vector<uint8_t> whole = package(kNewRelease, newDataSet(), 4096);
  const size_t headerOnly = 272, noEndMarker = whole.size() - 4;
  for (size_t cut = 0; cut < whole.size(); ++cut) {
    expectRefused(std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut)),
                  QEV_UPDATE_DAMAGED, "cut at " + std::to_string(cut) + " of " + std::to_string(whole.size()));
    if (HasFailure()) break;
  }
  std::vector<uint8_t> unpromised = whole;
  std::fill(unpromised.begin() + 96, unpromised.begin() + 104, 0);
  offer(std::vector<uint8_t>(unpromised.begin(), unpromised.begin() + static_cast<std::ptrdiff_t>(headerOnly)));
  EXPECT_EQ(ApplyUpdate(0), 1);
  EXPECT_EQ(recordedRelease(), kNewRelease);
  EXPECT_EQ(answeringSortCode(), kOldSortCode);
  offer(std::vector<uint8_t>(unpromised.begin(), unpromised.begin() + static_cast<std::ptrdiff_t>(noEndMarker)));
  EXPECT_EQ(ApplyUpdate(0), 1);
  EXPECT_EQ(answeringSortCode(), kNewSortCode);
}

// A signed package makes the promise too (only the packer signs), whether a
// key is set or not.
TEST_F(Refusal, SignedPackageCutWhereAnEntryBeginsIsDamaged) {
  qevpack::KeyPair keys;
  ASSERT_TRUE(qevpack::generateKeyPair(&keys));
  std::vector<uint8_t> signedPkg = package(kNewRelease, newDataSet(), 4096);
  std::fill(signedPkg.begin() + 96, signedPkg.begin() + 104, 0);  // as the packer before the promise wrote it
  ASSERT_TRUE(qevpack::signPackage(&signedPkg, keys.secretKey));
  expectRefused(std::vector<uint8_t>(signedPkg.begin(), signedPkg.end() - 4), QEV_UPDATE_DAMAGED, "signed, cut");
  offer(signedPkg);
  EXPECT_EQ(ApplyUpdate(0), 1);
  EXPECT_EQ(answeringSortCode(), kNewSortCode);
}

TEST_F(Refusal, PackageFileOverItsCap) {
  const int fd = ::open(dir_.file("update.tmp").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(qev::kMaxPackageBytes) + 1), 0);  // sparse: nothing is stored
  ::close(fd);
  const std::vector<uint8_t> bacs = readFile(dir_.file("bacs.qev"));
  EXPECT_EQ(ApplyUpdate(0), QEV_UPDATE_DAMAGED);
  EXPECT_EQ(readFile(dir_.file("bacs.qev")), bacs);
  EXPECT_EQ(recordedRelease(), kOldRelease);
  EXPECT_EQ(answeringSortCode(), kOldSortCode);
}

TEST_F(RefusalTrustingAKey, WithAKeySet) {
  const qevpack::KeyPair keys = trustKey();
  qevpack::KeyPair stranger;
  ASSERT_TRUE(qevpack::generateKeyPair(&stranger));
  const std::vector<uint8_t> good = package(kNewRelease, newDataSet());
  std::vector<uint8_t> altered = signedWith(good, keys);
  altered[altered.size() - 10] ^= 0x01;
  expectRefused(good, QEV_UPDATE_UNSIGNED, "unsigned");
  expectRefused(signedWith(good, stranger), QEV_UPDATE_UNTRUSTED_KEY, "signed by another key");
  expectRefused(altered, QEV_UPDATE_BAD_SIGNATURE, "a byte altered after signing");
  expectRefused(signedWith(package(kOldRelease - 1, newDataSet()), keys), QEV_UPDATE_OLDER_RELEASE, "older");
  expectRefused(signedWith(package(kNewRelease, {newDataSet()[0]}), keys), QEV_UPDATE_DAMAGED,
                "signed but only one data file");
  expectRefused(signedWith(package(kOldRelease - 1, {newDataSet()[0]}), keys), QEV_UPDATE_DAMAGED,
                "damaged and older: damaged, going back allowed or not", 1);

  // Going back is allowed when asked for.
  offer(signedWith(package(kOldRelease - 1, newDataSet()), keys));
  EXPECT_EQ(ApplyUpdate(1), 1);
  EXPECT_EQ(recordedRelease(), kOldRelease - 1);
  EXPECT_EQ(answeringSortCode(), kNewSortCode);
  // The same release again is not older.
  EXPECT_EQ(ApplyUpdate(0), 1);
  EXPECT_EQ(nativeApplyUpdate(), 1);
}

TEST_F(Refusal, OlderReleaseWithoutAKeyInstallsAsBefore) {
  offer(package(kOldRelease - 1, newDataSet()));
  EXPECT_EQ(nativeApplyUpdate(), 1);
  EXPECT_EQ(recordedRelease(), kOldRelease - 1);
  EXPECT_EQ(answeringSortCode(), kNewSortCode);
}

// FIFOs and folders where the engine expects its files: nothing blocks.
// The alarm ends the test program if something does.
TEST_F(Refusal, NothingBlocksOnAFifo) {
  ::alarm(60);
  ASSERT_EQ(::mkfifo(dir_.file("update.tmp").c_str(), 0644), 0);
  FolderSnapshot before = snapshotFolder(dir_.path());
  EXPECT_EQ(ApplyUpdate(0), -1);
  EXPECT_EQ(snapshotFolder(dir_.path()), before);
  EXPECT_EQ(answeringSortCode(), kOldSortCode);
  ASSERT_EQ(::unlink(dir_.file("update.tmp").c_str()), 0);
  ASSERT_EQ(::mkdir(dir_.file("update.tmp").c_str(), 0755), 0);
  EXPECT_EQ(ApplyUpdate(0), -1);
  ASSERT_EQ(::rmdir(dir_.file("update.tmp").c_str()), 0);

  // A FIFO as the release record: no release recorded, and none can be.
  ASSERT_EQ(::unlink(dir_.file("vqrelease.qev").c_str()), 0);
  ASSERT_EQ(::mkfifo(dir_.file("vqrelease.qev").c_str(), 0644), 0);
  EXPECT_EQ(NeedDataUpdate(1, 0), 1);
  offer(package(kNewRelease, newDataSet()));
  before = snapshotFolder(dir_.path());
  EXPECT_EQ(ApplyUpdate(0), QEV_UPDATE_DAMAGED);
  EXPECT_EQ(snapshotFolder(dir_.path()), before);
  EXPECT_EQ(answeringSortCode(), kOldSortCode);
  ASSERT_EQ(::unlink(dir_.file("vqrelease.qev").c_str()), 0);

  // A FIFO as the journal is not a journal: removed, and the install runs.
  ASSERT_EQ(::mkfifo(dir_.file("vqupdate.jnl").c_str(), 0644), 0);
  EXPECT_EQ(NeedDataUpdate(1, 0), 1);
  EXPECT_FALSE(exists(dir_.file("vqupdate.jnl")));
  ASSERT_EQ(::mkfifo(dir_.file("vqupdate.jnl").c_str(), 0644), 0);
  EXPECT_EQ(ApplyUpdate(0), 1);
  EXPECT_EQ(answeringSortCode(), kNewSortCode);
  EXPECT_FALSE(exists(dir_.file("vqupdate.jnl")));
  ::alarm(0);
}

// Links planted where the install writes its own files are never followed:
// the file they point at stays as it is.
TEST_F(Refusal, PlantedLinksAreNotFollowed) {
  TempDir outside;
  writeBytes(outside.file("victim"), bytesOf("keep"));
  const char *planted[] = {"bacs.qev.upd", "bacsi.qev.upd", "bacs.qev.bak",     "vqupdate.jnl.new",
                           "vqrelease.qev.new", "vqrelease.qev.upd", "vqrelease.qev.bak"};
  for (const char *name : planted) ASSERT_EQ(::symlink(outside.file("victim").c_str(), dir_.file(name).c_str()), 0);
  offer(package(kNewRelease, newDataSet()));
  EXPECT_EQ(ApplyUpdate(0), 1);
  EXPECT_EQ(readFile(outside.file("victim")), bytesOf("keep"));
  for (const char *name : planted) EXPECT_FALSE(exists(dir_.file(name))) << name;
  EXPECT_EQ(answeringSortCode(), kNewSortCode);
  EXPECT_EQ(recordedRelease(), kNewRelease);
}

// A folder where a backup must go: the old file would have no backup, so the
// install fails before its journal and nothing changes.
TEST_F(Refusal, ABackupThatCannotBeMadeStopsTheInstall) {
  ASSERT_EQ(::mkdir(dir_.file("bacs.qev.bak").c_str(), 0755), 0);
  offer(package(kNewRelease, newDataSet()));
  const FolderSnapshot before = snapshotFolder(dir_.path());
  EXPECT_EQ(ApplyUpdate(0), QEV_UPDATE_DAMAGED);
  EXPECT_EQ(snapshotFolder(dir_.path()), before);
  EXPECT_EQ(answeringSortCode(), kOldSortCode);
}

// What an install that died before its journal leaves is removed by the next
// open or update check; nothing else is.
TEST_F(Refusal, LeftoversOfADeadInstallAreRemoved) {
  TempDir outside;
  writeBytes(outside.file("victim"), bytesOf("keep"));
  for (auto check : {+[] { return NeedDataUpdate(1, 0); }, +[] {
                       closeData();
                       return answeringSortCode();
                     }}) {
    for (const char *name : {"bacs.qev.upd", "bacsi.qev.upd", "bacs.qev.bak", "vqupdate.jnl.new", "vqrelease.qev.new"})
      writeBytes(dir_.file(name), bytesOf("stale"));
    ::symlink(outside.file("victim").c_str(), dir_.file("l.upd").c_str());
    ::mkdir(dir_.file("d.upd").c_str(), 0755);
    writeBytes(dir_.file("notes.txt"), bytesOf("mine"));
    check();
    const FolderSnapshot now = snapshotFolder(dir_.path());
    EXPECT_EQ(snapshotNames(now), "bacs.qev bacsi.qev d.upd notes.txt vqrelease.qev");
    EXPECT_EQ(readFile(outside.file("victim")), bytesOf("keep"));
    EXPECT_EQ(answeringSortCode(), kOldSortCode);
  }
}

// A journal the engine did not write is removed with the leftovers; one that
// records a rollback is finished backward.
TEST_F(Refusal, JournalsFoundAtOpen) {
  writeBytes(dir_.file("vqupdate.jnl"), bytesOf("7\nbacs.qev\nbacsi.qev\n"));  // not this engine's journal
  writeBytes(dir_.file("bacs.qev.upd"), bytesOf("staged"));
  EXPECT_EQ(NeedDataUpdate(1, 0), 0);
  EXPECT_EQ(snapshotNames(snapshotFolder(dir_.path())), "bacs.qev bacsi.qev vqrelease.qev");

  // Died rolling back: bacs.qev new and its old file kept, bacsi.qev old,
  // the release record not yet replaced.
  const FolderSnapshot before = snapshotFolder(dir_.path());
  ASSERT_EQ(::rename(dir_.file("bacs.qev").c_str(), dir_.file("bacs.qev.bak").c_str()), 0);
  writeBytes(dir_.file("bacs.qev"), sortCodeDataset(kNewSortCode).bacs);
  writeBytes(dir_.file("bacsi.qev.upd"), sortCodeDataset(kNewSortCode).bacsi);
  writeRelease(dir_.file("vqrelease.qev.upd"), kNewRelease);
  writeBytes(dir_.file("vqupdate.jnl"), bytesOf("qevupdate 1\nrollback\n1 bacs.qev\n1 bacsi.qev\n1 vqrelease.qev\n"));
  closeData();
  EXPECT_EQ(answeringSortCode(), kOldSortCode);
  EXPECT_EQ(snapshotFolder(dir_.path()), before);
}

}  // namespace

namespace {

using namespace qevtest;

// A folder filled by copying the pair records no release: the release the
// pair was compiled as is the floor below which a signed package is refused.
TEST_F(UpdateTrustingAKey, ACopiedPairsOwnReleaseIsTheFloor) {
  qevbuild::DatasetSource s;
  s.branches = {sampleBranch(kOldSortCode)};
  s.release = 10;
  writeImage(build(s), dir_);
  ASSERT_FALSE(exists(dir_.file("vqrelease.qev")));
  ASSERT_EQ(answeringSortCode(), kOldSortCode);
  const qevpack::KeyPair keys = trustKey();
  const FolderSnapshot before = snapshotFolder(dir_.path());
  for (int32_t older : {5, 9}) {
    offer(signedWith(package(older, datasetEntries(kNewSortCode)), keys));
    EXPECT_EQ(ApplyUpdate(0), QEV_UPDATE_OLDER_RELEASE) << older;
    EXPECT_EQ(answeringSortCode(), kOldSortCode) << older;
  }
  FolderSnapshot now = snapshotFolder(dir_.path()), was = before;
  now.erase("update.tmp");
  was.erase("update.tmp");
  EXPECT_EQ(now, was);
  offer(signedWith(package(5, datasetEntries(kNewSortCode)), keys));
  EXPECT_EQ(ApplyUpdate(1), 1) << "going back, asked for";
  EXPECT_EQ(recordedRelease(), 5);

  // An unstamped pair and no record: no floor, as before.
  writeImage(sortCodeDataset(kOldSortCode), dir_);
  ASSERT_EQ(::unlink(dir_.file("vqrelease.qev").c_str()), 0);
  offer(signedWith(package(3, datasetEntries(kNewSortCode)), keys));
  EXPECT_EQ(ApplyUpdate(0), 1);
  EXPECT_EQ(recordedRelease(), 3);
}

// A disk that stops taking writes at any point of an install: the install
// says whether the old files are in place (-3), the new ones (1), or neither
// yet (-30, its journal in the folder); after -30 the next open, here or in
// any process, finishes it, and no open maps the half-done folder before.
TEST_F(UpdateFixture, EveryPointWhereTheDiskStopsTakingWrites) {
  const FolderSnapshot oldFolder = [&] {
    oldDataSet();
    return snapshotFolder(dir_.path());
  }();
  const std::vector<uint8_t> pkg = package(kNewRelease, datasetEntries(kNewSortCode));
  int pendings = 0;
  for (int from = 1; from < 200; ++from) {
    writeImage(sortCodeDataset(kOldSortCode), dir_);
    release(kOldRelease);
    closeData();
    ASSERT_EQ(answeringSortCode(), kOldSortCode);
    offer(pkg);
    long r;
    int calls;
    {
      PlatformFaults faults;
      faults.failFrom(from);
      r = ApplyUpdate(0);
      calls = faults.changes();
    }
    FolderSnapshot now = snapshotFolder(dir_.path());
    now.erase("update.tmp");
    FolderSnapshot was = oldFolder;
    was.erase("update.tmp");
    if (r == QEV_UPDATE_DAMAGED) {
      EXPECT_EQ(now, was) << "failing from " << from << ": -3, but the old files are not in place: "
                          << snapshotNames(now);
    } else if (r == QEV_UPDATE_PENDING) {
      ++pendings;
      EXPECT_TRUE(exists(dir_.file("vqupdate.jnl"))) << "failing from " << from;
    } else {
      EXPECT_EQ(r, QEV_UPDATE_INSTALLED) << "failing from " << from;
    }
    // The next open finishes whatever is left, in one direction.
    closeData();
    const long answer = answeringSortCode();
    EXPECT_TRUE(answer == kOldSortCode || answer == kNewSortCode) << "failing from " << from;
    if (r == QEV_UPDATE_INSTALLED) {
      EXPECT_EQ(answer, kNewSortCode) << "failing from " << from;
    }
    if (r == QEV_UPDATE_DAMAGED) {
      EXPECT_EQ(answer, kOldSortCode) << "failing from " << from;
    }
    EXPECT_FALSE(exists(dir_.file("vqupdate.jnl"))) << "failing from " << from;
    if (calls < from) break;  // the install ran to its end without meeting the failure
  }
  EXPECT_GT(pendings, 0) << "a commit that can neither finish nor go back";
}

}  // namespace
