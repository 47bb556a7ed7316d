// Comparing two data sets branch by branch: added, removed and changed
// branches, field by field, as text; on dumps and on data sets compiled into
// folders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "branch_csv.h"
#include "card_table.h"
#include "compile.h"
#include "data_set_diff.h"
#include "support/test_support.h"
#include "validation_tables.h"

namespace {

// A dump with the named fields filled (SortCode and SubBranchSuffix first).
struct Branch {
  std::string sortCode, suffix, name, phone;
};

// Builds the header from branchColumns(), so the dump has the columns in the order the code under
// test expects. Values are joined without quoting: a comma, quote or line break in a test value
// would shift the fields of its row.
std::string dump(const std::vector<Branch> &branches) {
  const std::vector<std::string> &columns = qevbuild::branchColumns();
  std::string s;
  for (size_t c = 0; c < columns.size(); ++c) s += (c ? "," : "") + columns[c];
  s += "\n";
  for (const Branch &b : branches) {
    for (size_t c = 0; c < columns.size(); ++c) {
      const std::string &col = columns[c];
      // Columns without a value here stay empty but keep their comma, so each row has as many
      // fields as the header. The owner bank is the same in every row and so never counts as a
      // change.
      const std::string v = col == "SortCode"          ? b.sortCode
                            : col == "SubBranchSuffix" ? b.suffix
                            : col == "BranchName"      ? b.name
                            : col == "OwnerBankShortName" ? std::string("NORTHERN EXAMPLE")
                            : col == "Phone"           ? b.phone
                                                       : std::string();
      s += (c ? "," : "") + v;
    }
    s += "\n";
  }
  return s;
}

TEST(DataSetDiff, ListsAddedRemovedAndChangedBranchesFieldByField) {
  // 401276/00 and 401280/00 are equal on both sides and must not be listed. 401277 is only in the
  // old dump, 401278 only in the new one, and 401276/01 differs in name and phone.
  const std::string before = dump({{"401276", "00", "LEEDS", "4960123"},
                                   {"401276", "01", "LEEDS BRIGGATE", "4960124"},
                                   {"401277", "00", "YORK", "4960125"},
                                   {"401280", "00", "HULL", "4960126"}});
  const std::string after = dump({{"401276", "00", "LEEDS", "4960123"},
                                  {"401276", "01", "LEEDS BOAR LANE", "4960199"},
                                  {"401278", "00", "BRADFORD", "4960127"},
                                  {"401280", "00", "HULL", "4960126"}});
  qevbuild::DataSetDiff d;
  std::string error;
  ASSERT_TRUE(qevbuild::diffDumps(before, after, &d, &error)) << error;
  ASSERT_EQ(d.added.size(), 1u);
  EXPECT_EQ(d.added[0].sortCode, "401278");
  ASSERT_EQ(d.removed.size(), 1u);
  EXPECT_EQ(d.removed[0].sortCode, "401277");
  ASSERT_EQ(d.changed.size(), 1u);
  EXPECT_EQ(d.changed[0].suffix, "01");
  // Stops here if the count is wrong, because the next lines index both entries.
  ASSERT_EQ(d.changed[0].changes.size(), 2u);
  EXPECT_EQ(d.changed[0].changes[0].column, "BranchName");
  EXPECT_EQ(d.changed[0].changes[1].column, "Phone");
  // A changed branch gets one line per field, but the totals count branches: two changed lines
  // here make "1 changed".
  EXPECT_EQ(qevbuild::diffText(d),
            "added   401278/00  BRADFORD, NORTHERN EXAMPLE\n"
            "removed 401277/00  YORK, NORTHERN EXAMPLE\n"
            "changed 401276/01  BranchName: \"LEEDS BRIGGATE\" -> \"LEEDS BOAR LANE\"\n"
            "changed 401276/01  Phone: \"4960124\" -> \"4960199\"\n"
            "1 added, 1 removed, 1 changed\n");
  EXPECT_FALSE(d.same());
}

TEST(DataSetDiff, BranchesOfOneSortCodeAndSuffixAreMatchedInTurn) {
  // The same pair twice: the second one is the one removed.
  const std::string before = dump({{"401276", "00", "LEEDS", ""}, {"401276", "00", "LEEDS", ""}});
  const std::string after = dump({{"401276", "00", "LEEDS", ""}});
  qevbuild::DataSetDiff d;
  std::string error;
  ASSERT_TRUE(qevbuild::diffDumps(before, after, &d, &error)) << error;
  EXPECT_EQ(d.removed.size(), 1u);
  EXPECT_TRUE(d.added.empty());
  EXPECT_TRUE(d.changed.empty());
  // Reuses d, which still holds the removal found above, so this passes only if diffDumps clears
  // the earlier result.
  ASSERT_TRUE(qevbuild::diffDumps(after, after, &d, &error));
  EXPECT_TRUE(d.same());
  EXPECT_EQ(qevbuild::diffText(d), "0 added, 0 removed, 0 changed\n");
}

TEST(DataSetDiff, ADumpWithoutTheBranchColumnsIsRefused) {
  qevbuild::DataSetDiff d;
  std::string error;
  // The old dump lacks all columns but SortCode. The new one is just a header line, which is a
  // valid dump with no branches, so the message has to name the old side.
  EXPECT_FALSE(qevbuild::diffDumps("SortCode\n401276\n", dump({}), &d, &error));
  EXPECT_EQ(error, "old data set: not a dump of a data set");
}

// A separate suite because GoogleTest does not allow TEST and TEST_F under one suite name.
class DataSetDiffOfFolders : public qevtest::EngineTest {};

// Compiles a branch CSV into `dir`.
void compileInto(const std::string &csv, const qevtest::TempDir &dir) {
  qevtest::writeBytes(dir.file("branches.csv"), std::vector<uint8_t>(csv.begin(), csv.end()));
  qevbuild::CompileInputs in;
  in.branches = dir.file("branches.csv");
  // The inputs name only a branch file, so the validation tables have to be optional for the
  // compile to succeed.
  in.validationTablesOptional = true;
  qevbuild::DatasetImage image;
  std::vector<std::string> errors;
  // A failed ASSERT returns from this helper only, not from the test that called it. The message
  // checks for an empty list before taking errors[0].
  ASSERT_TRUE(qevbuild::compileDataSet(in, &image, &errors)) << (errors.empty() ? "" : errors[0]);
  qevtest::writeImage(image, dir);
}

TEST_F(DataSetDiffOfFolders, ComparesTheBranchesAsTheEngineShowsThem) {
  const std::string header = "SortCode,SubBranchSuffix,BranchName,OwnerBankCode,OwnerBankShortName,Town\n";
  qevtest::TempDir before, after;
  // The suffix is left empty here and comes back as 00 in the text below, whereas the 02 given for
  // Hull in the new set is kept.
  compileInto(header + "401276,,Leeds,0101,Northern Example,Leeds\n401277,,York,0101,Northern Example,York\n", before);
  compileInto(header + "401276,,Leeds,0101,Northern Example,Wetherby\n401279,02,Hull,0101,Northern Example,Hull\n", after);
  qevbuild::DataSetDiff d;
  std::string error;
  ASSERT_TRUE(qevbuild::diffDataSets(before.path(), after.path(), &d, &error)) << error;
  // Text is packed in upper case, so "Leeds" and "Wetherby" in mixed case show that the comparison
  // uses the presented form and not the stored one.
  EXPECT_EQ(qevbuild::diffText(d),
            "added   401279/02  Hull, Northern Example\n"
            "removed 401277/00  York, Northern Example\n"
            "changed 401276/00  Town: \"Leeds\" -> \"Wetherby\"\n"
            "1 added, 1 removed, 1 changed\n");
  // A folder with no data set in it must give an error, not count as a set whose branches were all
  // removed.
  qevtest::TempDir empty;
  EXPECT_FALSE(qevbuild::diffDataSets(before.path(), empty.path(), &d, &error));
  EXPECT_FALSE(error.empty());

  // The release recorded beside a data set is compared too.
  qevtest::writeBytes(after.file("vqrelease.qev"), {8, 0, 0, 0});
  ASSERT_TRUE(qevbuild::diffDataSets(after.path(), after.path(), &d, &error)) << error;
  EXPECT_TRUE(d.same());
  ASSERT_TRUE(qevbuild::diffDataSets(before.path(), after.path(), &d, &error)) << error;
  // 0 stands for a folder with no release file, and diffText prints it as "none".
  EXPECT_EQ(d.oldRelease, 0);
  EXPECT_EQ(d.newRelease, 8);
  const std::string text = qevbuild::diffText(d);
  EXPECT_NE(text.find("changed release: none -> 8\n1 added, 1 removed, 1 changed; release changed\n"),
            std::string::npos)
      << text;
}

// The tables beside the branches: rows added and removed (a row held twice
// and once is removed once) and rows in another order.
qevbuild::WeightRow weight(int32_t from, int32_t to, uint8_t algorithm, int16_t exception = 0) {
  qevbuild::WeightRow w;
  w.sortCodeFrom = from;
  w.sortCodeTo = to;
  w.algorithm = algorithm;
  // Gives the weights 0 to 7 and then 0 to 5, the fourteen numbers seen in the expected rows
  // below.
  for (int i = 0; i < 14; ++i) w.weights[static_cast<size_t>(i)] = static_cast<int16_t>(i % 8);
  w.exceptionCode = exception;
  return w;
}

// Both images get the same single branch, so they can differ only in their tables. The checks are
// EXPECT because ASSERT cannot be used in a function that returns a value.
qevbuild::DatasetImage withTables(const qevbuild::ValidationTables &tables,
                                  const std::vector<qevbuild::CardTypeGroup> &cards) {
  qevbuild::DatasetSource s;
  s.branches = {qevtest::sampleBranch(401276)};
  std::string error;
  EXPECT_TRUE(qevbuild::addValidationTables(s, tables, &error)) << error;
  std::vector<uint8_t> table;
  EXPECT_TRUE(qevbuild::encodeCardTable(cards, &table, &error)) << error;
  s.tables.push_back(qevbuild::cardTablePlacement(table));
  return qevtest::build(s);
}

TEST(DataSetDiffOfTables, RowsAddedRemovedReorderedAndWholeTables) {
  qevbuild::ValidationTables before, after;
  // The 90000 row is held twice before and once after, so one copy counts as removed. The first
  // row is on both sides and gives no line.
  before.weights = {weight(80000, 80999, 1), weight(90000, 90999, 0, 4), weight(90000, 90999, 0, 4)};
  after.weights = {weight(80000, 80999, 1), weight(90000, 90999, 0, 4), weight(100000, 100999, 2)};
  before.substitutions = after.substitutions = {{938173, 938017}};
  before.buildingSocieties = after.buildingSocieties = {};
  qevbuild::IbanCountry gb;
  gb.code = "GB";
  gb.name = "United Kingdom";
  gb.ibanLength = 22;
  gb.format = {{qevbuild::kIbanCapital, 4}, {qevbuild::kIbanDigit, 14}};
  // Starts count from 0 over the whole IBAN: four characters of country code and check digits,
  // four letters, six digits of sort code from 8, eight of account from 14, and 14 + 8 = 22.
  gb.sortStart = 8;
  gb.sortLength = 6;
  gb.accountStart = 14;
  gb.accountLength = 8;
  before.ibanCountries = {gb};
  const std::vector<qevbuild::CardTypeGroup> cards = {{12, {0}, {}}, {2, {13, 16}, {{400000, 499999}}},
                                                      {5, {16}, {{510000, 559999}}}};
  // The same groups with the last two swapped, so nothing is added or removed and only the order
  // differs.
  const std::vector<qevbuild::CardTypeGroup> reordered = {cards[0], cards[2], cards[1]};
  const qevbuild::DatasetImage a = withTables(before, cards), b = withTables(after, reordered);

  qevbuild::DataSetDiff d;
  qevbuild::diffTables(a.bacs, a.bacsi, b.bacs, b.bacsi, &d);
  // The two removed rows are the second 90000 weight row and the IBAN row. Sort codes are padded
  // to six digits, and an exception code of 0 is left out, so the added row ends after its
  // fourteen weights.
  EXPECT_EQ(qevbuild::diffText(d),
            "removed weight table: 090000 090999 MOD10 0 1 2 3 4 5 6 7 0 1 2 3 4 5 4\n"
            "added   weight table: 100000 100999 DBLAL 0 1 2 3 4 5 6 7 0 1 2 3 4 5\n"
            "removed IBAN table: GB United Kingdom, 22 characters, 4!a14!n, sort code 8,6, account 14,8\n"
            "changed card table: the rows both hold are in another order\n"
            "0 added, 0 removed, 0 changed; tables: 1 row added, 2 removed, 1 table reordered\n");
  // Only tables that differ get an entry: weight, IBAN and card. The equal substitution and
  // building-society tables get none.
  ASSERT_EQ(d.tables.size(), 3u);
  EXPECT_EQ(d.tables[1].removed, (std::vector<std::string>{"GB United Kingdom, 22 characters, 4!a14!n, sort code "
                                                             "8,6, account 14,8"}));
  EXPECT_FALSE(d.same());
  // Comparing an image with itself must also clear the table results left in d.
  qevbuild::diffTables(a.bacs, a.bacsi, a.bacs, a.bacsi, &d);
  EXPECT_TRUE(d.tables.empty());

  // A table one side lacks altogether.
  qevbuild::DatasetSource bare;
  bare.branches = {qevtest::sampleBranch(401276)};
  const qevbuild::DatasetImage c = qevtest::build(bare);
  qevbuild::diffTables(a.bacs, a.bacsi, c.bacs, c.bacsi, &d);
  const std::string text = qevbuild::diffText(d);
  // A missing table is reported once with its row count instead of row by row. The
  // building-society table has no rows but is present in the first image, so its absence is still
  // reported.
  EXPECT_NE(text.find("removed weight table: the whole table, 3 rows\nremoved substitution table: the whole table, 1 "
                      "row\nremoved building-society table: the whole table, 0 rows\n"),
            std::string::npos)
      << text;
}

}  // namespace
