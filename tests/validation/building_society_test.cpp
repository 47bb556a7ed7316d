// The building-society table: the row a sort code finds, its presented
// form, the last row examined, and corrupt headers.
#include <climits>
#include <cstring>
#include <string>

#include "core/engine_state.h"
#include "state/registry.h"
#include "validation_fixtures.h"

namespace {

// The three trailing bytes are stored codes, not presented characters: rule is the roll-number
// byte, which the lookups return as rule minus one, and debits and applied select the text shown
// in those fields.
qevbuild::BuildingSocietyRow society(int32_t from, int32_t to, std::array<int32_t, 5> accounts, const std::string &name,
                                     uint8_t rule, uint8_t debits, uint8_t applied) {
  qevbuild::BuildingSocietyRow r;
  r.sortCodeFrom = from;
  r.sortCodeTo = to;
  r.accountNumber = accounts;
  r.name = name;
  r.rollNumber = rule;
  r.debits = debits;
  r.applied = applied;
  return r;
}

// Row order matters because the first containing row wins: 200050 to 200060 lies inside the row
// before it and so cannot be found. Among them the rows cover blank and filled names, a
// single-code range, account slots of -1 and 0, and codes 7 and 9, which present as blanks.
std::vector<qevbuild::BuildingSocietyRow> exampleRows() {
  return {
      society(100000, 100099, {12345678, 0, 0, 0, 0}, "FENLAND EXAMPLE BUILDING SOCIETY", 0, 2, 1),
      society(200000, 200099, {-1, 1234, 0, 0, 0}, "", 3, 0, 0),
      society(200050, 200060, {0, 0, 0, 0, 0}, "NEVER FIRST", 5, 1, 2),
      society(300000, 300000, {0, 0, 0, 0, 0}, "RIDGEWAY DEMO BS", 22, 3, 2),
      society(400000, 400099, {11111111, 22222222, 33333333, 44444444, 55555555}, "LAST ROW", 200, 7, 9),
  };
}

// Record fields are fixed-width character arrays that run straight into the next field, so a
// comparison must give the length rather than rely on a terminating NUL.
std::string field(const char *p, size_t n) { return std::string(p, n); }

// Keeps the image as a member so that a test can patch it and install it again; S has to be taken
// afresh from each install.
class BuildingSociety : public valtest::ValidationTest {
 protected:
  void SetUp() override {
    valtest::ValidationTest::SetUp();
    qevbuild::DatasetSource source = valtest::baseSource();
    std::string error;
    ASSERT_TRUE(qevbuild::addBuildingSocietyTable(&source, exampleRows(), &error)) << error;
    image = qevtest::build(source);
    S = valtest::installPatched(image, dir);
    ASSERT_NE(S, nullptr);
    // The '#' fill marks bytes the engine did not write. It is done once here and not in lookup,
    // so a second lookup in the same test sees what the first one left in rec.
    std::memset(&rec, '#', sizeof rec);
  }
  // Resets row and rollType to marker values before the call, so an output the engine skips is
  // recognisable afterwards: an unwritten long in row reads 0x5A5A5A5A and an unwritten rollType
  // reads -99.
  long lookup(long sortCode, const char *owner = "Owner Example Bank PLC") {
    std::memset(&row, 0x5A, sizeof row);
    rollType = -99;
    return qev::getBuildingValidationRecord(sortCode, owner, &rec, &rollType, &row, S);
  }
  // Changes the image in memory only; the engine sees the new value after the next install.
  void patchLong(size_t offset, int32_t value) { valtest::patchLong(&image, offset, value); }
  // Patches accumulate in image, so a value set by an earlier call stays in force for this install
  // too.
  void reinstallWith(size_t offset, int32_t value) {
    valtest::patchLong(&image, offset, value);
    S = valtest::installPatched(image, dir);
  }
  qevtest::TempDir dir;
  qevbuild::DatasetImage image;
  tlsType *S = nullptr;
  BuildingSocietyRec rec;
  ValidationBuildingRec row;
  long rollType = -99;
};

// Rule 0 means no roll number: the flag is N and the type 0 - 1 = -1, while the raw row still
// shows the stored 0. The name is stored in capitals, presented in mixed case and padded from 32
// characters to 70.
TEST_F(BuildingSociety, SocietyWithoutRollNumbers) {
  ASSERT_EQ(lookup(100050), 1);
  EXPECT_EQ(field(rec.buildingSociety, 1), "Y");
  EXPECT_EQ(field(rec.requireRollNumber, 1), "N");
  EXPECT_EQ(rollType, -1);
  EXPECT_EQ(field(rec.buildingSocietyName, 70), std::string("Fenland Example Building Society") + std::string(38, ' '));
  EXPECT_EQ(field(rec.accountNumber[0], 8), "12345678");
  for (int i = 1; i < 5; ++i) EXPECT_EQ(field(rec.accountNumber[i], 8), "        ") << i;
  EXPECT_EQ(field(rec.debits, 1), "D");
  EXPECT_EQ(field(rec.fundsApplied, 3), "3/4");
  EXPECT_EQ(field(rec.reserved, 50), std::string(50, '#'));
  EXPECT_EQ(row.sortCodeFrom, 100000);
  EXPECT_EQ(row.rollNumber, 0);
}

// The row at 200000 has an empty name, so the owner passed by the caller is presented instead,
// padded to the full width. Its rule 3 gives type 2.
TEST_F(BuildingSociety, BlankNamePresentsTheOwnerBank) {
  ASSERT_EQ(lookup(200000), 1);
  EXPECT_EQ(field(rec.buildingSocietyName, 70), std::string("Owner Example Bank PLC") + std::string(48, ' '));
  EXPECT_EQ(field(rec.requireRollNumber, 1), "Y");
  EXPECT_EQ(rollType, 2);
}

// Of the 90 characters 70 fit. The account field that follows must still hold its own value, which
// shows that the long name did not spill over.
TEST_F(BuildingSociety, OwnerNameIsCutToTheField) {
  const std::string longName(90, 'Q');
  ASSERT_EQ(lookup(200000, longName.c_str()), 1);
  EXPECT_EQ(field(rec.buildingSocietyName, 70), std::string(70, 'Q'));
  EXPECT_EQ(field(rec.accountNumber[0], 8), "00000000");  // right after the name
}

TEST_F(BuildingSociety, NullOwnerNameLeavesTheNameBlank) {
  ASSERT_EQ(lookup(200000, nullptr), 1);
  EXPECT_EQ(field(rec.buildingSocietyName, 70), std::string(70, ' '));
}

// 200099 is the upper end of its range, so the end is inclusive. A stored 0 is an empty slot and
// shows as blanks, while -1 stands for an account of all zeros.
TEST_F(BuildingSociety, ListedAccountNumbersPresentZeroFilled) {
  ASSERT_EQ(lookup(200099), 1);
  EXPECT_EQ(field(rec.accountNumber[0], 8), "00000000");  // -1
  EXPECT_EQ(field(rec.accountNumber[1], 8), "00001234");
  EXPECT_EQ(field(rec.accountNumber[2], 8), "        ");  // 0
  EXPECT_EQ(field(rec.debits, 1), "N");
  EXPECT_EQ(field(rec.fundsApplied, 3), "3  ");
}

// 200055 lies in both the second and the third row; type 2 comes from the second row's rule 3,
// where the third row's rule 5 would give 4.
TEST_F(BuildingSociety, FirstContainingRowWins) {
  ASSERT_EQ(lookup(200055), 1);
  EXPECT_EQ(rollType, 2);
  EXPECT_EQ(row.sortCodeFrom, 200000);
}

TEST_F(BuildingSociety, OtherCodesPresentTheirLetters) {
  ASSERT_EQ(lookup(300000), 1);
  EXPECT_EQ(field(rec.debits, 1), "O");
  EXPECT_EQ(field(rec.fundsApplied, 3), "4  ");
  EXPECT_EQ(rollType, 21);
  ASSERT_EQ(lookup(400000), 1);
  EXPECT_EQ(field(rec.debits, 1), " ");
  EXPECT_EQ(field(rec.fundsApplied, 3), "   ");
  // Read as a signed byte, 200 would be -56 and the type would come out as -57.
  EXPECT_EQ(rollType, 199);  // an unsigned rule byte
  EXPECT_EQ(field(rec.accountNumber[4], 8), "55555555");
}

// The four characters are N for the society flag, a blank roll-number flag and the first two
// characters of the name. Everything behind them keeps the '#' fill, and rollType keeps its
// marker.
TEST_F(BuildingSociety, MissWritesOnlyTheFirstFourCharacters) {
  EXPECT_EQ(lookup(500000), 0);
  EXPECT_EQ(field(rec.buildingSociety, 1), "N");
  EXPECT_EQ(field(rec.requireRollNumber, 1), " ");
  EXPECT_EQ(field(rec.buildingSocietyName, 70), "  " + std::string(68, '#'));
  EXPECT_EQ(field(rec.accountNumber[0], 8), std::string(8, '#'));
  EXPECT_EQ(rollType, -99);
  // The last row read is the last row of the table.
  EXPECT_EQ(row.sortCodeFrom, 400000);
  EXPECT_EQ(row.rollNumber, 200);
}

// With the count cut from 5 to 4 the row at 400000 is outside the table, so 400050 misses and the
// row left behind is the fourth, which can still be found itself.
TEST_F(BuildingSociety, TheLastRowExaminedIsStartPlusCountMinusOne) {
  reinstallWith(qevbuild::kValidationBuildingRecs, 4);
  EXPECT_EQ(lookup(400050), 0);
  EXPECT_EQ(row.sortCodeFrom, 300000);
  EXPECT_EQ(lookup(300000), 1);
}

// A count of 0 examines nothing, so row keeps the marker bytes that lookup put there.
TEST_F(BuildingSociety, NoRowsReadLeavesTheRowAlone) {
  reinstallWith(qevbuild::kValidationBuildingRecs, 0);
  EXPECT_EQ(lookup(100050), 0);
  EXPECT_EQ(row.sortCodeFrom, 0x5A5A5A5A);
}

// The return value does not depend on the outputs: a hit and a miss answer the same with all three
// null. A null engine state answers 0, even for a sort code the table holds.
TEST_F(BuildingSociety, NullOutputsAreSkipped) {
  EXPECT_EQ(qev::getBuildingValidationRecord(100050, "X", nullptr, nullptr, nullptr, S), 1);
  EXPECT_EQ(qev::getBuildingValidationRecord(500000, "X", nullptr, nullptr, nullptr, S), 0);
  EXPECT_EQ(qev::getBuildingValidationRecord(100050, "X", &rec, nullptr, nullptr, nullptr), 0);
}

// A start of 0 means the built image's own start is kept, so this struct cannot express a damaged
// start of 0.
struct CorruptCase {
  int32_t start;  // 0: keep
  int32_t count;
  long sortCode;
  long result;
  const char *why;
};

// SetUp builds a fresh image for every case, so the damage of one does not reach the next.
class CorruptBuildingHeader : public BuildingSociety, public ::testing::WithParamInterface<CorruptCase> {};

// Both header values are patched before the single install, so the engine meets them together.
TEST_P(CorruptBuildingHeader, AnswersWithoutRunningAway) {
  const CorruptCase &c = GetParam();
  valtest::patchLong(&image, qevbuild::kValidationBuildingRecs, c.count);
  if (c.start) valtest::patchLong(&image, qevbuild::kValidationBuildingStart, c.start);
  S = valtest::installPatched(image, dir);
  EXPECT_EQ(lookup(c.sortCode), c.result) << c.why;
}

// 400050 is in the last real row, so it is found before an oversized count matters. 999999 is in
// no row, so the search has to end on its own although the count claims more rows.
INSTANTIATE_TEST_SUITE_P(
    Cases, CorruptBuildingHeader,
    ::testing::Values(CorruptCase{0, 2000000000, 400050, 1, "a count of billions still finds a real row"},
                      CorruptCase{0, 2000000000, 999999, 0, "a count of billions ends at the file's end"},
                      CorruptCase{0, INT32_MAX, 999999, 0, "start plus count past 32 bits"},
                      CorruptCase{0, -7, 100050, 0, "a negative count"},
                      CorruptCase{-1, 10, 100050, 0, "a negative start"},
                      CorruptCase{INT32_MAX, 10, 100050, 0, "a start past the end of the file"}));

// The bytes after the table (its five rows and the writer's closing row
// that holds nothing; here the extension area's unused first entry follows)
// are never rows, whatever the count claims.
TEST_F(BuildingSociety, ACountPastTheTableNeverReadsWhatFollowsAsRows) {
  // The start is a one-based byte position in the file, so start - 1 is the table's offset; adding
  // 6 before the multiplication would only hold for a start counted in rows of 84 bytes, which is
  // how the header states it.
  const size_t after = static_cast<size_t>(valtest::headerLong(image, qevbuild::kValidationBuildingStart) - 1 + 6) * 84;
  ASSERT_EQ(static_cast<int64_t>(after) + 1, valtest::headerLong(image, image.bacsi.size() - qevbuild::kTailBytes));
  // Plants a range of 777000 to 777999 just behind the closing row. If those bytes were ever read
  // as a row, 777500 would be found.
  patchLong(after, 777000);
  patchLong(after + 4, 777999);
  for (int32_t count : {5, 6, 7, 1000, 2000000000, INT32_MAX}) {
    reinstallWith(qevbuild::kValidationBuildingRecs, count);
    EXPECT_EQ(lookup(777500), 0) << count;
    EXPECT_EQ(rec.buildingSociety[0], 'N') << count;
    // With a count of 5 the last row read is the fifth. From 6 upwards the closing row is read as
    // well, and its sort code of INT32_MAX is what remains in row.
    EXPECT_EQ(row.sortCodeFrom, count == 5 ? 400000 : INT32_MAX) << count;  // the table's last row was the last read
    EXPECT_EQ(lookup(400050), 1) << count;
  }
}

// A table too large to keep is read from the file, with the same answers.
TEST_F(BuildingSociety, ATableTooLargeToKeepAnswersTheSame) {
  std::vector<qevbuild::BuildingSocietyRow> rows;
  const int count = static_cast<int>(qev::kMaxCachedBuildingRows) + 5;
  // Row i covers the single sort code 100000 + i with account i + 1, and odd rows have a name. So
  // 100003 shows account 00000004 and its own name, while 100004 falls back to the owner.
  for (int i = 0; i < count; ++i)
    rows.push_back(society(100000 + i, 100000 + i, {i + 1, 0, 0, 0, 0}, i % 2 ? "ODD SOCIETY" : "", 9, 1, 0));
  qevbuild::DatasetSource source = valtest::baseSource();
  std::string error;
  ASSERT_TRUE(qevbuild::addBuildingSocietyTable(&source, rows, &error)) << error;
  // Must live until the end of the test, because the rows are read from the files in this folder
  // during the lookups.
  qevtest::TempDir other;
  S = valtest::install(source, other);
  ASSERT_EQ(lookup(100003), 1);
  EXPECT_EQ(field(rec.buildingSocietyName, 11), "Odd Society");
  EXPECT_EQ(field(rec.accountNumber[0], 8), "00000004");
  EXPECT_EQ(row.sortCodeFrom, 100003);
  ASSERT_EQ(lookup(100004), 1);
  EXPECT_EQ(field(rec.buildingSocietyName, 22), "Owner Example Bank PLC");
  EXPECT_EQ(rollType, 8);
  EXPECT_EQ(lookup(100000 + count), 0);
  EXPECT_EQ(row.sortCodeFrom, 100000 + count - 1);
}

// The exported lookup works on the current branch record.
class CurrentBranchSociety : public valtest::ValidationTest {};

// The single branch is record 2, and its sort code 401276 falls within 401200 to 401299. The row
// has no name, so the branch's owner bank is presented. A null record still gets the answer 1.
TEST_F(CurrentBranchSociety, PresentsTheSocietyOfTheCurrentBranch) {
  qevbuild::DatasetSource source = valtest::baseSource();  // one branch, 401276
  std::string error;
  ASSERT_TRUE(qevbuild::addBuildingSocietyTable(
      &source, {society(401200, 401299, {87654321, 0, 0, 0, 0}, "", 9, 1, 0)}, &error))
      << error;
  qevtest::TempDir dir;
  valtest::install(source, dir);
  ASSERT_EQ(JumpToRecord(2), 0);
  BuildingSocietyRec rec;
  std::memset(&rec, ' ', sizeof rec);
  EXPECT_EQ(GetBuildingSocietyRecord(&rec), 1);
  EXPECT_EQ(field(rec.buildingSociety, 1), "Y");
  EXPECT_EQ(field(rec.buildingSocietyName, 25), "Northern Example Bank PLC");
  EXPECT_EQ(field(rec.accountNumber[0], 8), "87654321");
  EXPECT_EQ(field(rec.debits, 1), "Y");
  EXPECT_EQ(GetBuildingSocietyRecord(nullptr), 1);
}

// Nothing is installed here, so the call answers as a miss does: four characters written, the
// fifth left alone.
TEST_F(CurrentBranchSociety, BeforeAnyDataSetTheBranchIsNoSociety) {
  BuildingSocietyRec rec;
  std::memset(&rec, '#', sizeof rec);
  EXPECT_EQ(GetBuildingSocietyRecord(&rec), 0);
  EXPECT_EQ(field(rec.buildingSociety, 4), "N   ");
  EXPECT_EQ(rec.buildingSocietyName[2], '#');
}

// The reference table compiles and each of its societies is found.
TEST_F(CurrentBranchSociety, ReferenceTableFindsEverySociety) {
  std::vector<qevbuild::BuildingSocietyRow> rows;
  std::string error;
  ASSERT_TRUE(qevbuild::readBuildingSocietyCsv(qevtest::referenceDir() + "building_societies.csv", &rows, &error))
      << error;
  // Guards against a table that was read almost empty, for which the loop below would pass without
  // checking much.
  ASSERT_GE(rows.size(), 6u);
  qevbuild::DatasetSource source = valtest::baseSource();
  ASSERT_TRUE(qevbuild::addBuildingSocietyTable(&source, rows, &error)) << error;
  qevtest::TempDir dir;
  tlsType *S = valtest::install(source, dir);
  for (const qevbuild::BuildingSocietyRow &r : rows) {
    BuildingSocietyRec rec;
    long type = -99;
    ASSERT_EQ(qev::getBuildingValidationRecord(r.sortCodeFrom, "Owner", &rec, &type, nullptr, S), 1) << r.name;
    // The type also shows that the right row answered: an earlier row with another rule covering
    // the same sort code would give a different number.
    EXPECT_EQ(type, static_cast<long>(r.rollNumber) - 1) << r.name;
  }
  // Published modulus test sort codes stay ordinary branches.
  for (long sc : {70116L, 74456L, 134020L, 89999L, 938063L}) {
    // Sort codes are plain numbers here, so 070116 is written 70116; a leading zero would make the
    // literal octal.
    BuildingSocietyRec rec;
    EXPECT_EQ(qev::getBuildingValidationRecord(sc, "Owner", &rec, nullptr, nullptr, S), 0) << sc;
  }
}

}  // namespace
