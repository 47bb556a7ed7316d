// What the data-update tests share: packages built with the packer or by
// hand, a data folder holding an old data set, and its snapshots.
#ifndef QEV_TESTS_UPDATE_FIXTURE_H
#define QEV_TESTS_UPDATE_FIXTURE_H

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "install/package_signature.h"
#include "state/registry.h"
#include "install/update.h"
#include "packer.h"
#include "qevbank.h"
#include "support/platform_tables.h"
#include "support/test_support.h"

namespace qevtest {

inline std::vector<uint8_t> readFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
inline bool exists(const std::string &path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}
inline std::vector<uint8_t> bytesOf(const std::string &s) { return std::vector<uint8_t>(s.begin(), s.end()); }

inline void put32(std::vector<uint8_t> &p, int64_t v) {
  for (int i = 0; i < 4; ++i) p.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
}

inline std::vector<uint8_t> package(int32_t release, const std::vector<qevpack::PackageEntry> &entries,
                                    size_t chunk = qevpack::kDefaultChunkSize) {
  std::vector<uint8_t> out;
  std::string error;
  EXPECT_TRUE(qevpack::buildPackage(release, entries, chunk, &out, &error)) << error;
  return out;
}

// The start of a package by hand: release and header.
inline std::vector<uint8_t> packageStart(int32_t release) {
  std::vector<uint8_t> p;
  put32(p, release);
  p.resize(p.size() + 268, 0);
  return p;
}
inline void putEntryHead(std::vector<uint8_t> &p, const std::string &name, const std::string &location = "x") {
  put32(p, static_cast<int64_t>(location.size()));
  p.insert(p.end(), location.begin(), location.end());
  put32(p, static_cast<int64_t>(name.size()));
  p.insert(p.end(), name.begin(), name.end());
  p.resize(p.size() + 16, 0);
}

// A data set whose only branch has this sort code.
inline qevbuild::DatasetImage sortCodeDataset(int32_t sortCode) {
  qevbuild::DatasetSource s;
  s.branches = {sampleBranch(sortCode)};
  return build(s);
}
inline std::vector<qevpack::PackageEntry> datasetEntries(int32_t sortCode) {
  qevbuild::DatasetImage im = sortCodeDataset(sortCode);
  return {{"bacs.qev", im.bacs, ""}, {"bacsi.qev", im.bacsi, ""}};
}

// The sort code the data set of VQDir answers with, -1 when none opens.
inline long answeringSortCode() {
  if (JumpToRecord(2) != QEV_OK) return -1;
  return qev::UNIXtls.crushed.sortCode;
}

inline void writeRelease(const std::string &path, int32_t v) {
  std::vector<uint8_t> b;
  put32(b, v);
  writeBytes(path, b);
}

constexpr int32_t kOldSortCode = 401276;
constexpr int32_t kNewSortCode = 206915;
constexpr int32_t kOldRelease = 2;
constexpr int32_t kNewRelease = 7;

class UpdateFixture : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    SetDataPath(dir_.path().c_str());
  }
  void release(int32_t v) { writeRelease(dir_.file("vqrelease.qev"), v); }
  int32_t recordedRelease() {
    std::vector<uint8_t> b = readFile(dir_.file("vqrelease.qev"));
    return b.size() == 4 ? static_cast<int32_t>(b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24)
                         : -999;
  }
  void offer(const std::vector<uint8_t> &pkg) { writeBytes(dir_.file("update.tmp"), pkg); }
  // The old data set answering from the folder, at release kOldRelease.
  void oldDataSet() {
    writeImage(sortCodeDataset(kOldSortCode), dir_);
    release(kOldRelease);
    ASSERT_EQ(answeringSortCode(), kOldSortCode);
  }
  // A key pair whose public key the engine trusts from now on: only in a
  // test of a suite named ...TrustingAKey (support/test_support.h).
  qevpack::KeyPair trustKey() {
    qevpack::KeyPair keys;
    EXPECT_TRUE(qevpack::generateKeyPair(&keys));
    EXPECT_EQ(qev::addUpdatePublicKey(qevpack::keyText(keys.publicKey).c_str()), 0);
    return keys;
  }
  static std::vector<uint8_t> signedWith(std::vector<uint8_t> p, const qevpack::KeyPair &keys) {
    EXPECT_TRUE(qevpack::signPackage(&p, keys.secretKey));
    return p;
  }
  // Applies a package that must be refused with `result`: the folder stays
  // byte-identical and the old data set still answers.
  void expectRefused(const std::vector<uint8_t> &pkg, long result, const std::string &what, long rollBack = 0) {
    offer(pkg);
    const FolderSnapshot before = snapshotFolder(dir_.path());
    EXPECT_EQ(ApplyUpdate(rollBack), result) << what;
    EXPECT_EQ(snapshotFolder(dir_.path()), before) << what << ": now " << snapshotNames(snapshotFolder(dir_.path()));
    EXPECT_EQ(answeringSortCode(), kOldSortCode) << what;
    EXPECT_EQ(recordedRelease(), kOldRelease) << what;
  }
  TempDir dir_;
};

// The update tests that trust a key (support/test_support.h).
class UpdateTrustingAKey : public UpdateFixture {};

}  // namespace qevtest

#endif
