/*
 * Gives the engine tests their folders, data and clean starting state. A test fills a source,
 * optionally with the reference tables, build turns it into an image, and writeImage puts that
 * image into a TempDir. Errors are reported as test failures, not returned: an ASSERT leaves only
 * the helper it stands in, so the calling test carries on unless it checks for the failure itself.
 */
#include "test_support.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "card_table.h"
#include "install/package_signature.h"
#include "state/registry.h"
#include "validation_tables.h"

namespace qevtest {

namespace {

// Empties the folder depth first, since rmdir removes only an empty one. Failures are ignored.
void removeTree(const std::string &path) {
  if (DIR *d = opendir(path.c_str())) {
    while (dirent *e = readdir(d)) {
      if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
      const std::string child = path + "/" + e->d_name;
      struct stat st;
      // lstat does not follow links, so a link to a folder is unlinked itself and the folder it
      // points to keeps its contents.
      if (lstat(child.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        removeTree(child);
      else
        unlink(child.c_str());
    }
    closedir(d);
  }
  rmdir(path.c_str());
}

}  // namespace

TempDir::TempDir() {
  const char *base = std::getenv("TMPDIR");
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/qevtest.XXXXXX";
  // mkdtemp writes the final name over the X characters, so it needs a writable buffer with its
  // own terminator.
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) {
    ADD_FAILURE() << "mkdtemp failed";
    // With an empty path, file() would name entries in the current directory; this one makes later
    // file operations fail instead.
    path_ = "/nonexistent/";
    return;
  }
  path_ = std::string(buf.data()) + "/";
}

TempDir::~TempDir() { removeTree(path_.substr(0, path_.size() - 1)); }

qevbuild::DatasetImage build(const qevbuild::DatasetSource &source) {
  qevbuild::DatasetImage image;
  std::string error;
  EXPECT_TRUE(qevbuild::buildDataset(source, &image, &error)) << error;
  return image;
}

void writeBytes(const std::string &path, const std::vector<uint8_t> &bytes) {
  FILE *f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  // Opening with "wb" has already left an empty file, so no bytes means nothing more to do.
  if (!bytes.empty()) {
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
  }
  std::fclose(f);
}

void writeImage(const qevbuild::DatasetImage &image, const TempDir &dir) {
  std::string error;
  ASSERT_TRUE(qevbuild::writeDataset(image, dir.path(), &error)) << error;
}

FolderSnapshot snapshotFolder(const std::string &dir) {
  FolderSnapshot out;
  DIR *d = opendir(dir.c_str());
  // A folder that cannot be opened gives the same empty snapshot as an empty folder.
  if (!d) return out;
  while (dirent *e = readdir(d)) {
    const std::string name = e->d_name;
    // The folder's shared lock and generation change with every install
    // and are no part of the data it holds.
    if (name == "." || name == ".." || name == "vqlock.qev") continue;
    const std::string path = dir + (dir.empty() || dir.back() == '/' ? "" : "/") + name;
    struct stat st;
    std::string marker;
    // The mark keeps contents and markers apart: a file holding the text <folder> is stored as
    // f<folder>, and an empty file as a lone f.
    std::vector<uint8_t> bytes{'f'};  // a regular file: its bytes after this mark
    if (lstat(path.c_str(), &st) != 0) {
      marker = "<gone>";
    } else if (S_ISREG(st.st_mode)) {
      if (FILE *f = std::fopen(path.c_str(), "rb")) {
        unsigned char buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
        std::fclose(f);
      }
    } else if (S_ISLNK(st.st_mode)) {
      char target[4096];
      // readlink adds no terminator, so the length comes from its result; a failed call leaves the
      // bare marker.
      const ssize_t n = readlink(path.c_str(), target, sizeof target);
      marker = "<link>" + std::string(target, n > 0 ? static_cast<size_t>(n) : 0);
    } else {
      marker = S_ISDIR(st.st_mode) ? "<folder>" : "<other>";
    }
    if (!marker.empty()) bytes.assign(marker.begin(), marker.end());  // never starts with 'f'
    out[name] = bytes;
  }
  closedir(d);
  return out;
}

std::string snapshotNames(const FolderSnapshot &s) {
  std::string names;
  for (const auto &e : s) names += (names.empty() ? "" : " ") + e.first;
  return names;
}

qevbuild::BranchRecord sampleBranch(int32_t sortCode, const std::string &name) {
  qevbuild::BranchRecord r;
  r.sortCode = sortCode;
  r.branchName = name;
  r.ownerBankFullName = "NORTHERN EXAMPLE BANK PLC";
  r.ownerBankCode = 4012;
  r.town = "LEEDS";
  r.postcode = "LS1 6HD";
  r.bacsStatus = "M";
  return r;
}

// Goes up two levels from this source file's path as the compiler was given it:
// /src/tests/support/test_support.cpp gives /src/tests/support/../../. If that path is relative,
// the result depends on the working directory.
std::string sourceRoot() {
  const std::string here = __FILE__;
  return here.substr(0, here.rfind('/')) + "/../../";
}

std::string referenceDir() { return sourceRoot() + "data/reference/"; }

qevbuild::CompileInputs sampleInputs() {
  const std::string root = sourceRoot();
  qevbuild::CompileInputs inputs;
  inputs.branches = root + "data/sample/branches.csv";
  inputs.cards = root + "data/reference/cards/ranges.csv";
  inputs.aliases = root + "data/sample/postcode_aliases.csv";
  inputs.redirects = root + "data/sample/redirects.csv";
  inputs.reference = root + "data/reference";
  return inputs;
}

void addReferenceValidationTables(qevbuild::DatasetSource *source) {
  std::string error;
  EXPECT_TRUE(qevbuild::addValidationTables(*source, referenceDir(), &error)) << error;
}

// Reads the CSV into groups, encodes them to bytes and adds those to the source's tables, so it
// must run before build.
void addReferenceCardTable(qevbuild::DatasetSource *source) {
  std::vector<qevbuild::CardTypeGroup> groups;
  std::vector<uint8_t> cards;
  std::string error;
  EXPECT_TRUE(qevbuild::readCardTableCsv(referenceDir() + "cards/ranges.csv", &groups, &error)) << error;
  EXPECT_TRUE(qevbuild::encodeCardTable(groups, &cards, &error)) << error;
  source->tables.push_back(qevbuild::cardTablePlacement(cards));
}

void EngineTest::SetUp() { qev::resetEngineState(); }
void EngineTest::TearDown() {
  // TearDown runs before the fixture's members are destroyed, so the engine is reset while a
  // folder such as SearchTest's dir_ still exists. A derived fixture with its own SetUp or
  // TearDown must call these too.
  qev::resetEngineState();
  const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
  // The marker may stand anywhere in the suite name, so a prefix or suffix around it does no harm.
  if (std::strstr(test->test_suite_name(), kTrustingAKey) == nullptr) {
    EXPECT_FALSE(qev::updateKeysSet()) << "a test that trusts an update key belongs to a suite named ..."
                                       << kTrustingAKey << " (support/test_support.h)";
  }
}

}  // namespace qevtest
