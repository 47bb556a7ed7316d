// Data updates: the release record, installing packages, damaged packages,
// and installs interrupted at every step.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dataset/registry.h"
#include "dataset/update.h"
#include "packer.h"
#include "qevbank.h"
#include "support/test_support.h"

namespace {

using qevtest::EngineTest;
using qevtest::TempDir;

std::vector<uint8_t> readFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
bool exists(const std::string &path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}
std::vector<uint8_t> bytesOf(const std::string &s) { return std::vector<uint8_t>(s.begin(), s.end()); }

void put32(std::vector<uint8_t> &p, int64_t v) {
  for (int i = 0; i < 4; ++i) p.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
}

std::vector<uint8_t> package(int32_t release, const std::vector<qevpack::PackageEntry> &entries,
                             size_t chunk = qevpack::kDefaultChunkSize) {
  std::vector<uint8_t> out;
  std::string error;
  EXPECT_TRUE(qevpack::buildPackage(release, entries, chunk, &out, &error)) << error;
  return out;
}

// The start of a package by hand: release and header.
std::vector<uint8_t> packageStart(int32_t release) {
  std::vector<uint8_t> p;
  put32(p, release);
  p.resize(p.size() + 268, 0);
  return p;
}
void putEntryHead(std::vector<uint8_t> &p, const std::string &name, const std::string &location = "x") {
  put32(p, static_cast<int64_t>(location.size()));
  p.insert(p.end(), location.begin(), location.end());
  put32(p, static_cast<int64_t>(name.size()));
  p.insert(p.end(), name.begin(), name.end());
  p.resize(p.size() + 16, 0);
}

class UpdateTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    SetDataPath(dir_.path().c_str());
  }
  void release(int32_t v) {
    std::vector<uint8_t> b;
    put32(b, v);
    qevtest::writeBytes(dir_.file("vqrelease.qev"), b);
  }
  int32_t recordedRelease() {
    std::vector<uint8_t> b = readFile(dir_.file("vqrelease.qev"));
    return b.size() == 4 ? static_cast<int32_t>(b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24) : -999;
  }
  void offer(const std::vector<uint8_t> &pkg) { qevtest::writeBytes(dir_.file("update.tmp"), pkg); }
  // A data set whose only branch has this sort code.
  qevbuild::DatasetImage dataset(int32_t sortCode) {
    qevbuild::DatasetSource s;
    s.branches = {qevtest::sampleBranch(sortCode)};
    return qevtest::build(s);
  }
  std::vector<qevpack::PackageEntry> datasetEntries(int32_t sortCode) {
    qevbuild::DatasetImage im = dataset(sortCode);
    return {{"bacs.qev", im.bacs, ""}, {"bacsi.qev", im.bacsi, ""}};
  }
  long answeringSortCode() {
    if (JumpToRecord(2) != QEV_OK) return -1;
    return qev::UNIXtls.crushed.sortCode;
  }
  TempDir dir_;
};

TEST_F(UpdateTest, NeedDataUpdateComparesWithTheRecordedRelease) {
  EXPECT_EQ(NeedDataUpdate(1, 0), 1);  // nothing recorded yet
  release(5);
  struct Case {
    long offered, rollBack, need;
  } cases[] = {{5, 0, 0}, {6, 0, 1}, {4, 0, 0}, {4, 1, 1}, {5, 1, 0}, {4, 2, 0}};
  for (const Case &c : cases)
    EXPECT_EQ(NeedDataUpdate(c.offered, c.rollBack), c.need) << c.offered << " rollBack " << c.rollBack;
  qevtest::writeBytes(dir_.file("vqrelease.qev"), {5, 0});  // too short to hold a release
  EXPECT_EQ(NeedDataUpdate(1, 0), 1);
}

TEST_F(UpdateTest, NoPackageChangesNothing) {
  qevtest::writeImage(dataset(401276), dir_);
  ASSERT_EQ(answeringSortCode(), 401276);
  EXPECT_EQ(nativeApplyUpdate(), -1);
  EXPECT_EQ(answeringSortCode(), 401276);
  EXPECT_FALSE(exists(dir_.file("vqrelease.qev")));
}

TEST_F(UpdateTest, InstallsANewDataSetThatTheNextCallAnswersFrom) {
  qevtest::writeImage(dataset(401276), dir_);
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

  // The end of the file where a length is expected counts as 0.
  p = package(5, {{"a.txt", bytesOf("alpha"), ""}});
  p.resize(p.size() - 4);  // drop the end marker
  offer(p);
  EXPECT_EQ(nativeApplyUpdate(), 1);
  EXPECT_EQ(readFile(dir_.file("a.txt")), bytesOf("alpha"));

  // An entry without chunks empties an existing file.
  qevtest::writeBytes(dir_.file("a.txt"), bytesOf("old"));
  offer(package(6, {{"a.txt", {}, ""}}));
  EXPECT_EQ(nativeApplyUpdate(), 1);
  EXPECT_TRUE(exists(dir_.file("a.txt")));
  EXPECT_TRUE(readFile(dir_.file("a.txt")).empty());
}

TEST_F(UpdateTest, NamesOutsideTheDataDirectoryAreSkipped) {
  TempDir outside;
  const std::string escape = "../" + outside.path().substr(outside.path().find_last_of('/', outside.path().size() - 2) + 1) + "x.txt";
  const std::string longName(255, 'n');
  std::vector<qevpack::PackageEntry> entries = {
      {"good.txt", bytesOf("good"), ""}, {outside.file("abs.txt"), bytesOf("abs"), ""},
      {escape, bytesOf("up"), ""},      {"sub/../../y.txt", bytesOf("up"), ""},
      {"after.txt", bytesOf("after"), ""}};
  std::vector<uint8_t> p = package(8, entries);
  // An entry whose location is longer than 254 bytes, built by hand.
  std::vector<uint8_t> tail(p.end() - 4, p.end());
  p.resize(p.size() - 4);
  putEntryHead(p, "long.txt", longName);
  put32(p, 0);
  p.insert(p.end(), tail.begin(), tail.end());
  offer(p);
  EXPECT_EQ(nativeApplyUpdate(), 1);
  EXPECT_EQ(readFile(dir_.file("good.txt")), bytesOf("good"));
  EXPECT_EQ(readFile(dir_.file("after.txt")), bytesOf("after"));
  EXPECT_FALSE(exists(outside.file("abs.txt")));
  EXPECT_FALSE(exists(outside.file("x.txt")));
  EXPECT_FALSE(exists(dir_.file("long.txt")));
  EXPECT_EQ(recordedRelease(), 8);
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
  qevtest::writeImage(dataset(401276), dir_);
  release(2);
  ASSERT_EQ(answeringSortCode(), 401276);
  const std::vector<uint8_t> good = package(7, datasetEntries(206915), 5000);
  offer(GetParam().make(good));
  EXPECT_EQ(nativeApplyUpdate(), QEV_UPDATE_DAMAGED) << GetParam().what;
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

TEST_F(UpdateTest, InterruptedAtEveryStepNeverMixesOldAndNew) {
  // Steps: journal, rename bacs.qev, rename bacsi.qev, release, journal removal.
  for (int stop = 1; stop <= 5; ++stop) {
    TempDir dir;
    SetDataPath(dir.path().c_str());
    qevbuild::DatasetImage old = dataset(401276);
    qevtest::writeImage(old, dir);
    std::vector<uint8_t> b;
    put32(b, 2);
    qevtest::writeBytes(dir.file("vqrelease.qev"), b);
    qevtest::writeBytes(dir.file("update.tmp"), package(7, datasetEntries(206915)));
    ASSERT_EQ(answeringSortCode(), 401276);

    qev::updateStopBeforeStep = stop;
    nativeApplyUpdate();  // stops dead at `stop`, as a killed process would
    qev::updateStopBeforeStep = 0;

    // The next operation opens a consistent pair: old before the journal, new after.
    const long answer = answeringSortCode();
    const std::vector<uint8_t> bacs = readFile(dir.file("bacs.qev")), bacsi = readFile(dir.file("bacsi.qev"));
    if (stop == 1) {
      EXPECT_EQ(answer, 401276) << "stop " << stop;
      EXPECT_EQ(bacsi, old.bacsi) << "stop " << stop;
    } else {
      EXPECT_EQ(answer, 206915) << "stop " << stop;
      EXPECT_EQ(bacsi, dataset(206915).bacsi) << "stop " << stop;
      EXPECT_FALSE(exists(dir.file("vqupdate.jnl"))) << "stop " << stop;
      std::vector<uint8_t> r = readFile(dir.file("vqrelease.qev"));
      EXPECT_EQ(r, std::vector<uint8_t>({7, 0, 0, 0})) << "stop " << stop;
    }
    EXPECT_EQ(bacs, stop == 1 ? old.bacs : dataset(206915).bacs) << "stop " << stop;
    closeData();
  }
}

TEST(Packer, RefusesBadNamesAndChunkSizes) {
  std::vector<uint8_t> out;
  std::string error;
  EXPECT_FALSE(qevpack::buildPackage(1, {{"", {}, ""}}, 10, &out, &error));
  EXPECT_FALSE(qevpack::buildPackage(1, {{std::string(255, 'a'), {}, ""}}, 10, &out, &error));
  EXPECT_FALSE(qevpack::buildPackage(1, {{"a", {}, ""}}, 0, &out, &error));
  EXPECT_TRUE(qevpack::buildPackage(1, {{std::string(254, 'a'), {}, ""}}, 10, &out, &error));
}

}  // namespace
