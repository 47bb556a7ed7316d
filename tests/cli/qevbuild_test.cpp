// qevbuild end to end on directory files and data-set differences: what a
// publisher runs each week.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>

#include "cli_support.h"

namespace {

using qevclitest::readBytes;
using qevclitest::ScratchDir;
using qevclitest::shell;
using qevclitest::writeText;

// Folds stderr into stdout, so a test sees messages and results in one string, and an empty out
// means that neither stream printed. Tests that need stdout by itself, to match it whole or parse
// it as JSON, call shell directly instead.
qevclitest::Run qevbuild(const std::string &args) { return shell(std::string(QEV_BUILD) + " " + args + " 2>&1"); }

std::string source(const std::string &relative) { return std::string(QEV_SOURCE_DIR) + "/" + relative; }

// True for a folder as well as a file. stat follows links, so a dangling link counts as absent, as
// does a path that stat fails on for another reason.
bool exists(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// The tables that go with either kind of branch input, with the cards and the reference folder
// among them so that compile does not refuse for lack of validation tables. The spaces at both
// ends let a caller put it straight between two arguments.
std::string sampleTables() {
  return " --cards " + source("data/reference/cards/ranges.csv") + " --aliases " +
         source("data/sample/postcode_aliases.csv") + " --redirects " + source("data/sample/redirects.csv") +
         " --reference " + source("data/reference") + " ";
}

// Counts line breaks, so a last line without one is not counted. The notes test uses it as a count
// of notes, at one line a note.
size_t lines(const std::string &text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

// Notes come a line per kind, with the count and the first place; --notes
// lists every one, --quiet none.
TEST(QevbuildDirectory, CompilesTheSampleDirectoryFileWithItsNotes) {
  ScratchDir dir;
  const std::string file = source("data/sample/directory_96.txt");
  // The / operator binds tighter than +, so dir / "out" becomes a path before it is appended to
  // the command. The tests below lean on this throughout.
  const auto r = qevbuild("compile --directory " + file + sampleTables() + dir / "out");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "qevbuild: note: 10 fields whose meaning is not known, their values stored as text, the first at " +
                       file + ":2:field 11 (supervisory_body)\n"
                       "qevbuild: note: 36 closed offices (a deleted or closing date), the first at " + file + ":9\n"
                       "qevbuild: note: 60 sub-branch records, the first at " + file + ":4\n"
                       "qevbuild: note: 24 redirected offices, the first at " + file + ":9\n");
  // Byte equality with the ready-made sample means that the same input must compile to the same
  // bytes. The file name is joined straight onto QEV_SAMPLE, so that path has to end in a
  // separator.
  EXPECT_EQ(readBytes(dir / "out/bacs.qev"), readBytes(std::string(QEV_SAMPLE) + "bacs.qev"));
  EXPECT_EQ(readBytes(dir / "out/bacsi.qev"), readBytes(std::string(QEV_SAMPLE) + "bacsi.qev"));

  // Compiles into the folder that the first run filled, so an existing data set in the output
  // folder must not stop compile.
  const auto every = qevbuild("compile --notes --directory " + file + sampleTables() + dir / "out");
  ASSERT_EQ(every.status, 0) << every.out;
  // The counts of the summary above, now a line for each place: 10 + 36 + 60 + 24 = 130 lines.
  EXPECT_EQ(lines(every.out), 10u + 36 + 60 + 24) << every.out;
  EXPECT_NE(every.out.find("qevbuild: note: " + file + ":2:field 11 (supervisory_body): its meaning is not known"),
            std::string::npos);
  EXPECT_NE(every.out.find("qevbuild: note: " + file + ":4: a sub-branch record\n"), std::string::npos);
  const auto quiet = qevbuild("compile --quiet --directory " + file + sampleTables() + dir / "out");
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.out, "");
  // Asking for silence and for the full list at once is a usage error, hence 2 and not 1.
  EXPECT_EQ(qevbuild("compile --quiet --notes --directory " + file + sampleTables() + dir / "out").status, 2);
}

// A folder, a FIFO, a device, an oversized or a missing file where a file is
// expected: one line naming the file and what is wrong, exit status 2, and
// nothing written.  The same for the files check reads.
TEST(QevbuildInputs, WrongFilesAreRefusedAtOnce) {
  const qevclitest::BadInputs bad("256 MiB");
  const std::string sample = source("data/sample/branches.csv"), cards = source("data/reference/cards/ranges.csv");
  // One option under test. The command function puts the bad path in that option and valid files
  // elsewhere, so that the error can come from one place alone; the option name labels a failure.
  struct Place {
    const char *option;
    std::string (*command)(const std::string &path, const std::string &out);
  };
  // The lambdas are stored as plain function pointers and so can capture nothing. That is why they
  // build their paths with source() again instead of using sample and cards.
  const Place places[] = {
      {"--branches", [](const std::string &p, const std::string &out) {
         return "compile --branches " + p + sampleTables() + out;
       }},
      {"--directory", [](const std::string &p, const std::string &out) {
         return "compile --directory " + p + sampleTables() + out;
       }},
      {"--cards", [](const std::string &p, const std::string &out) {
         // Spells out its options because sampleTables() already holds a --cards of its own.
         return "compile --branches " + source("data/sample/branches.csv") + " --reference " +
                source("data/reference") + " --cards " + p + " " + out;
       }},
      {"--layout", [](const std::string &p, const std::string &out) {
         return "compile --directory " + source("data/sample/directory_96.txt") + sampleTables() + "--layout " + p +
                " " + out;
       }},
  };
  for (const Place &place : places) {
    for (const qevclitest::BadInput &in : bad.all()) {
      // A new folder for each combination, so that output left by one case cannot make a later one
      // fail.
      ScratchDir dir;
      std::string err;
      const auto r = qevclitest::bounded(std::string(QEV_BUILD) + " " + place.command(in.path, dir / "out"), &err, dir);
      EXPECT_EQ(r.status, 2) << place.option << " " << in.what << "\n" << err;
      // Compares the whole of stderr, so a second line or an added hint fails the test as surely
      // as a wrong message.
      EXPECT_EQ(err, "qevbuild: " + in.path + ": " + in.message + "\n") << place.option << " " << in.what;
      // The output folder itself must be absent, not just empty: the input has to be refused
      // before the folder is made, or the folder removed again.
      EXPECT_FALSE(exists(dir / "out")) << place.option << " " << in.what;
    }
  }
  // The reference folder given as something else, or lacking a table.
  ScratchDir dir;
  std::string err;
  auto r = qevclitest::bounded(std::string(QEV_BUILD) + " compile --branches " + sample + " --cards " + cards +
                                   " --reference " + sample + " " + dir / "out",
                               &err, dir);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(err, "qevbuild: " + sample + ": is a file, not a folder\n");
  // Here the folder exists but has no tables in it. The error names the table file that was looked
  // for, not the folder.
  r = qevclitest::bounded(std::string(QEV_BUILD) + " compile --branches " + sample + " --cards " + cards +
                              " --reference " + bad.dir().path() + " " + dir / "out",
                          &err, dir);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(err, "qevbuild: " + bad.dir() / "modulus/valacdos.txt" + ": cannot be read: No such file or directory\n");

  // check reads the pair itself.
  for (const qevclitest::BadInput &in : bad.all()) {
    ScratchDir data;
    // Puts the second file of the pair in place, so that bacs.qev is the one at fault.
    writeText(data / "bacsi.qev", "");
    // A link gives the bad input the name that check looks for. ln -s also accepts a target that
    // does not exist, so the missing-file case works the same way, through a dangling link.
    ASSERT_EQ(shell("ln -s '" + in.path + "' '" + data / "bacs.qev" + "'").status, 0);
    r = qevclitest::bounded(std::string(QEV_BUILD) + " check " + data.path(), &err, data);
    EXPECT_EQ(r.status, 2) << in.what << "\n" << err;
    // The literal "bacs.qev: " carries the colon and space along with the file name, so the joined
    // path already ends in the separator of the message. The path named is that of the link, not
    // of its target.
    EXPECT_EQ(err, "qevbuild: " + data / "bacs.qev: " + in.message + "; the folder holds no data set\n") << in.what;
  }
  const std::string help = shell(std::string(QEV_BUILD) + " --help").out;
  EXPECT_NE(help.find("at most 256 MiB"), std::string::npos) << help;
}

// Without the validation tables a data set checks nothing: compile refuses
// to write one unless told, check reports each table it lacks, and diff
// shows the tables it lost.
TEST(QevbuildValidationTables, ADataSetWithoutThemIsRefusedFaultedAndDiffered) {
  ScratchDir dir;
  const std::string branches = " --branches " + source("data/sample/branches.csv") + " ";
  auto r = qevbuild("compile" + branches + dir / "bare");
  EXPECT_EQ(r.status, 2);
  // One message gathers what is lacking, grouped by the option that would supply it, so a
  // publisher need not run compile again to find the next gap.
  EXPECT_EQ(r.out,
            "qevbuild compile: no data set written: it would lack the modulus weights, sort-code substitutions, "
            "building societies and IBAN countries (--reference DIR) and the card ranges (--cards FILE), and check "
            "no account, IBAN or card by them; give them, or --no-validation-tables for a data set without them\n");
  EXPECT_FALSE(exists(dir / "bare"));
  // With the reference folder given, just the cards are lacking, and the message shrinks to match:
  // it now speaks of cards and no longer of accounts or IBANs.
  r = qevbuild("compile" + branches + "--reference " + source("data/reference") + " " + dir / "bare");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.out.find("it would lack the card ranges (--cards FILE), and check no card by them"), std::string::npos)
      << r.out;

  // An empty table is no better than a missing one.
  ASSERT_EQ(shell("cp -r " + source("data/reference") + " " + dir / "ref" + " && : > " +
                  dir / "ref/modulus/scsubtab.txt").status,
            0);
  // The literal "ref " ends in a space, which parts the reference folder from the output folder.
  r = qevbuild("compile" + branches + "--cards " + source("data/reference/cards/ranges.csv") + " --reference " +
               dir / "ref " + dir / "bare");
  // Status 1, where a table not given at all was 2: the command line is complete here, and the
  // fault lies in the content of a file.
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, dir / "ref/modulus/scsubtab.txt" +
                       ": holds no rows: the data set would check no account by it (--no-validation-tables writes it "
                       "all the same)\n");

  // The first run that may write this folder. The checks and diffs below read it, so a failure
  // here has to end the test.
  ASSERT_EQ(qevbuild("compile --no-validation-tables" + branches + dir / "bare").status, 0);
  // Drops stderr so that the report on stdout can be compared whole, its order included.
  const auto check = shell(std::string(QEV_BUILD) + " check " + dir / "bare" + " 2>/dev/null");
  EXPECT_EQ(check.status, 1);
  EXPECT_EQ(check.out,
            "weight table: not in the data set: the engine checks no account by it\n"
            "substitution table: not in the data set: the engine checks no account by it\n"
            "building-society table: not in the data set: the engine checks no building-society account by it\n"
            "IBAN table: not in the data set: the engine checks no IBAN by it\n"
            "card table: not in the data set: the engine checks no card by it\n");
  // The option turns the same findings from faults into notes: they are still printed, but the
  // status becomes 0.
  const auto lenient = qevbuild("check --no-validation-tables " + dir / "bare");
  EXPECT_EQ(lenient.status, 0) << lenient.out;
  EXPECT_NE(lenient.out.find("qevbuild: note: weight table: not in the data set"), std::string::npos) << lenient.out;
  EXPECT_EQ(qevbuild(std::string("check ") + QEV_SAMPLE).status, 0);

  // The first folder is the old data set and the second the new one, so what the bare set lacks
  // shows as removed.
  const auto diff = shell(std::string(QEV_BUILD) + " diff " + QEV_SAMPLE + " " + dir / "bare");
  EXPECT_EQ(diff.status, 1);
  for (const char *line : {"removed weight table: the whole table, ", "removed substitution table: the whole table, ",
                           "removed building-society table: the whole table, ", "removed IBAN table: the whole table, ",
                           "removed card table: the whole table, "})
    EXPECT_NE(("\n" + diff.out).find(std::string("\n") + line), std::string::npos) << line << "\n" << diff.out;
  // The branch counts stay at zero although whole tables are gone, because table rows are counted
  // apart from branches.
  EXPECT_NE(diff.out.find("\n0 added, 0 removed, 0 changed; tables: 0 rows added, "), std::string::npos) << diff.out;
  const auto json = shell(std::string(QEV_BUILD) + " diff --json " + QEV_SAMPLE + " " + dir / "bare");
  EXPECT_EQ(json.status, 1);
  const nlohmann::json j = nlohmann::json::parse(json.out);
  // The bare set was compiled without --aliases and --redirects too, so those two tables differ
  // along with the five validation tables: 5 + 2 = 7.
  EXPECT_EQ(j["summary"]["tablesChanged"], 7) << "the five, the redirects and the postcode aliases";
  EXPECT_EQ(j["summary"]["same"], false);
  EXPECT_EQ(j["tables"][0]["table"], "weight table");
  EXPECT_EQ(j["tables"][0]["newPresent"], false);
  // The JSON lists the rows of a lost table one by one, where the text form gives a single line
  // for the whole table.
  EXPECT_GT(j["tables"][0]["removed"].size(), 1000u);
}

// Plants one fault near the start and one at the very end and expects both in the same output, so
// compile must read on after the first fault.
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

// One source of branches is required and two are refused: the first run names none and the second
// names both.
TEST(QevbuildDirectory, TakesTheBranchCsvOrTheDirectoryFileNotBoth) {
  ScratchDir dir;
  EXPECT_EQ(qevbuild("compile " + dir / "out").status, 2);
  EXPECT_EQ(qevbuild("compile --branches a.csv --directory b.txt " + dir / "out").status, 2);
  EXPECT_FALSE(exists(dir / "out"));
}

// The statuses follow the diff utility: 0 for no difference, 1 for a difference, 2 for an error.
// With no table changed, the summary line ends after the branch counts and has no part about
// tables.
TEST(QevbuildDiff, TheSameDataSetHasNoDifference) {
  const auto r = qevbuild(std::string("diff ") + QEV_SAMPLE + " " + QEV_SAMPLE);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "0 added, 0 removed, 0 changed\n");
}

// A weight row and a redirect changed in the sample's sources, and a release
// recorded: each shows, in text and JSON.
TEST(QevbuildDiff, TablesAndTheReleaseAreCompared) {
  ScratchDir dir;
  // Copies the reference folder, deletes the first row of the weight table in the copy, and writes
  // a redirect file with a single entry. The && chain lets a failure of any step show in the
  // status.
  ASSERT_EQ(shell("cp -r " + source("data/reference") + " " + dir / "ref" + " && sed -i 1d " +
                  dir / "ref/modulus/valacdos.txt" + " && printf 'SortCode,RedirectTo\\n401276,401277\\n' > " +
                  dir / "redirects.csv").status,
            0);
  // The remaining inputs are the sample's own, so the edits above and the release file below are
  // the differences to find.
  const auto r = qevbuild("compile --quiet --branches " + source("data/sample/branches.csv") + " --cards " +
                          source("data/reference/cards/ranges.csv") + " --aliases " +
                          source("data/sample/postcode_aliases.csv") + " --redirects " + dir / "redirects.csv" +
                          " --reference " + dir / "ref " + dir / "new");
  ASSERT_EQ(r.status, 0) << r.out;
  // The release file is written by hand after compile. Its four bytes are a little-endian 32-bit
  // number: 9, 0, 0, 0 reads as 9.
  qevclitest::writeBytes(dir / "new/vqrelease.qev", {9, 0, 0, 0});
  const auto diff = shell(std::string(QEV_BUILD) + " diff " + QEV_SAMPLE + " " + dir / "new");
  EXPECT_EQ(diff.status, 1);
  EXPECT_NE(diff.out.find("removed weight table: "), std::string::npos) << diff.out;
  // The new redirect file replaces the sample's list instead of adding to it, so the old entries
  // show as removed. The extra spaces after "added" line it up with "removed" and "changed".
  EXPECT_NE(diff.out.find("added   redirect index: 401276 -> 401277\n"), std::string::npos) << diff.out;
  EXPECT_NE(diff.out.find("removed redirect index: 040071 -> 040043\n"), std::string::npos) << diff.out;
  EXPECT_NE(diff.out.find("changed release: none -> 9\n"), std::string::npos) << diff.out;
  const nlohmann::json j = nlohmann::json::parse(shell(std::string(QEV_BUILD) + " diff --json " + QEV_SAMPLE + " " +
                                                       dir / "new").out);
  // A data set without a release file gives null here, the "none" of the text form.
  EXPECT_EQ(j["release"]["old"], nullptr);
  EXPECT_EQ(j["release"]["new"], 9);
  EXPECT_EQ(j["tables"][0]["table"], "weight table");
  // The one row that sed deleted. With nothing added to the weight table, the single added row in
  // the summary below must be the redirect 401276.
  ASSERT_EQ(j["tables"][0]["removed"].size(), 1u);
  EXPECT_EQ(j["tables"][0]["added"].size(), 0u);
  EXPECT_EQ(j["summary"]["tableRowsAdded"], 1);
}

TEST(QevbuildDiff, TheOlderLayoutDiffersOnlyInFasterPaymentsFieldsAsJson) {
  const auto r = shell(std::string(QEV_BUILD) + " diff --json " + QEV_SAMPLE + " " + QEV_SAMPLE_82);
  // Stops here on a failed run, since parsing an error message as JSON would throw.
  ASSERT_EQ(r.status, 1) << r.out;
  const nlohmann::json j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["summary"]["added"], 0);
  EXPECT_EQ(j["summary"]["removed"], 0);
  EXPECT_GT(j["summary"]["changed"].get<int>(), 300);
  for (const auto &branch : j["changed"])
    for (const auto &change : branch["changes"]) {
      // Compares just the first three characters, so any field whose name begins with FPS passes.
      EXPECT_EQ(change["field"].get<std::string>().compare(0, 3, "FPS"), 0) << change.dump();
      // Passes for a value that is empty or all spaces: the second data set, on the new side, must
      // have nothing in these fields.
      EXPECT_TRUE(change["new"].get<std::string>().find_first_not_of(' ') == std::string::npos) << change.dump();
    }
}

// An empty folder must give 2, so that a script does not take it for the 1 of a real difference.
TEST(QevbuildDiff, AFolderWithoutADataSetIsAnError) {
  ScratchDir dir;
  EXPECT_EQ(qevbuild(std::string("diff ") + QEV_SAMPLE + " " + dir.path()).status, 2);
}

}  // namespace
