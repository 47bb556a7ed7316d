// qevbuild end to end on directory files and data-set differences: what a
// publisher runs each week.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>
#include <string>

#include "cli_support.h"

namespace {

using qevclitest::readBytes;
using qevclitest::ScratchDir;
using qevclitest::shell;
using qevclitest::writeText;

// Folds stderr into stdout, so the tests can look for notes and error messages in r.out, whichever
// stream qevbuild writes them to.
qevclitest::Run qevbuild(const std::string &args) { return shell(std::string(QEV_BUILD) + " " + args + " 2>&1"); }

std::string source(const std::string &relative) { return std::string(QEV_SOURCE_DIR) + "/" + relative; }

// stat succeeds for a folder as well as for a file, which lets the tests prove that not even the
// output folder was made.
bool exists(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// The text begins and ends with a space, so a caller can put it straight between the input path
// and the output folder.
std::string sampleTables() {
  return " --cards " + source("data/reference/cards/ranges.csv") + " --aliases " +
         source("data/sample/postcode_aliases.csv") + " --redirects " + source("data/sample/redirects.csv") +
         " --reference " + source("data/reference") + " ";
}

TEST(QevbuildDirectory, CompilesTheSampleDirectoryFileWithItsNotes) {
  ScratchDir dir;
  // "/" binds tighter than "+", so dir / "out" is joined into one path before it is appended to
  // the arguments.
  const auto r = qevbuild("compile --directory " + source("data/sample/directory_96.txt") + sampleTables() + dir / "out");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("qevbuild: note: " + source("data/sample/directory_96.txt") + ": 60 sub-branch records"),
            std::string::npos)
      << r.out;
  // Compared byte for byte with the sample data set, so a change to what the compiler writes has
  // to come with new sample files.
  EXPECT_EQ(readBytes(dir / "out/bacs.qev"), readBytes(std::string(QEV_SAMPLE) + "bacs.qev"));
  EXPECT_EQ(readBytes(dir / "out/bacsi.qev"), readBytes(std::string(QEV_SAMPLE) + "bacsi.qev"));
}

TEST(QevbuildDirectory, ABadFileIsReportedAndNothingIsWritten) {
  ScratchDir dir;
  std::string text, error;
  const std::vector<uint8_t> sample = readBytes(source("data/sample/directory_96.txt"));
  text.assign(sample.begin(), sample.end());
  // Line 3's sort code loses a digit, and the file its last line break.
  const size_t third = text.find('\n', text.find('\n') + 1) + 1;
  text.erase(third, 1);
  text.pop_back();
  writeText(dir / "directory.txt", text);
  const auto r = qevbuild("compile --directory " + dir / "directory.txt" + sampleTables() + dir / "out");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find(dir / "directory.txt:3:field 1 (sort_code): \"40047\" is not a sort code of six digits"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find(":399: the file ends inside this line, before its line break: it is truncated"), std::string::npos)
      << r.out;
  EXPECT_FALSE(exists(dir / "out"));
}

TEST(QevbuildDirectory, TakesTheBranchCsvOrTheDirectoryFileNotBoth) {
  ScratchDir dir;
  // Neither source and both sources are usage errors with status 2, apart from the status 1 that a
  // faulty directory file gives.
  EXPECT_EQ(qevbuild("compile " + dir / "out").status, 2);
  EXPECT_EQ(qevbuild("compile --branches a.csv --directory b.txt " + dir / "out").status, 2);
  EXPECT_FALSE(exists(dir / "out"));
}

TEST(QevbuildDiff, TheSameDataSetHasNoDifference) {
  const auto r = qevbuild(std::string("diff ") + QEV_SAMPLE + " " + QEV_SAMPLE);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "0 added, 0 removed, 0 changed\n");
}

TEST(QevbuildDiff, TheOlderLayoutDiffersOnlyInFasterPaymentsFieldsAsJson) {
  // Calls shell directly, without the 2>&1 of qevbuild(), so that text on stderr is not mixed into
  // the JSON parsed below.
  const auto r = shell(std::string(QEV_BUILD) + " diff --json " + QEV_SAMPLE + " " + QEV_SAMPLE_82);
  // Status 1 means that differences were found; equal data sets give 0 and a folder that cannot be
  // compared gives 2.
  ASSERT_EQ(r.status, 1) << r.out;
  const nlohmann::json j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["summary"]["added"], 0);
  EXPECT_EQ(j["summary"]["removed"], 0);
  EXPECT_GT(j["summary"]["changed"].get<int>(), 300);
  for (const auto &branch : j["changed"])
    for (const auto &change : branch["changes"]) {
      EXPECT_EQ(change["field"].get<std::string>().compare(0, 3, "FPS"), 0) << change.dump();
      // The second argument is the new side, so each changed field must be blank there. An empty
      // string passes as well as one made of spaces.
      EXPECT_TRUE(change["new"].get<std::string>().find_first_not_of(' ') == std::string::npos) << change.dump();
    }
}

TEST(QevbuildDiff, AFolderWithoutADataSetIsAnError) {
  ScratchDir dir;
  EXPECT_EQ(qevbuild(std::string("diff ") + QEV_SAMPLE + " " + dir.path()).status, 2);
}

}  // namespace
