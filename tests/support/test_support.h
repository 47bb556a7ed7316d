// Fixtures shared by the engine tests: temporary folders, data sets built by
// the writer, the source tree's sample and published reference tables, and
// an engine put back to its state at load around each test.
#ifndef QEV_TEST_SUPPORT_H
#define QEV_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "compile.h"
#include "dataset_writer.h"

namespace qevtest {

// A folder that exists for the lifetime of the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;
  // The folder with a trailing separator, as the engine expects it.
  const std::string &path() const { return path_; }
  std::string file(const std::string &name) const { return path_ + name; }

 private:
  std::string path_;
};

// Builds `source` with the writer, failing the test on a writer error.
qevbuild::DatasetImage build(const qevbuild::DatasetSource &source);

// Writes raw bytes to a file, replacing it.
void writeBytes(const std::string &path, const std::vector<uint8_t> &bytes);
void writeImage(const qevbuild::DatasetImage &image, const TempDir &dir);

// Every entry of a folder (not descending): "f" and a regular file's bytes,
// and for anything else a marker ("<link>" and its target, "<folder>", "<other>"),
// so that two snapshots are equal only when the folder is byte-identical.
// The shared state file "vqlock.qev" is left out: it is no part of the data.
using FolderSnapshot = std::map<std::string, std::vector<uint8_t>>;
FolderSnapshot snapshotFolder(const std::string &dir);
// The names of a snapshot, for messages.
std::string snapshotNames(const FolderSnapshot &s);

// A branch record with a sort code and readable texts.
qevbuild::BranchRecord sampleBranch(int32_t sortCode, const std::string &name = "HIGH STREET");

// The source tree's top folder and its folder of published reference tables
// (data/reference/), each with a trailing separator.
std::string sourceRoot();
std::string referenceDir();

// The inputs that compile the sample data set of the source tree.
qevbuild::CompileInputs sampleInputs();

// Adds the published validation tables (weights, substitutions, IBAN
// countries, building societies) / the reference card table to `source`,
// failing the test on a reader or writer error.
void addReferenceValidationTables(qevbuild::DatasetSource *source);
void addReferenceCardTable(qevbuild::DatasetSource *source);

// Once set, an update key is trusted for the life of the process: no key
// can be taken back.  So a test that trusts one belongs to a test suite
// whose name holds "TrustingAKey" (kTrustingAKey), and such tests run in a
// process of their own: tests/CMakeLists.txt runs each test program that
// has them twice, once for them and once for every other test.  They use
// keys of their own making, so that one such test does not answer for
// another.
constexpr char kTrustingAKey[] = "TrustingAKey";

// A test whose engine starts as it is at load and is put back afterwards;
// unless its suite trusts a key, it leaves none trusted.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

}  // namespace qevtest

#endif
