// The sort-code substitution table: pairs matched by their first field,
// the substitute zero-filled to six digits, and corrupt headers.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/engine_state.h"
#include "state/registry.h"
#include "validation_fixtures.h"

namespace {

// The order matters to the tests that change the count. 654321 is the fifth and last pair, so it
// is the first to drop out of reach as the count shrinks, and 500000 appears twice so that the
// order of matching shows.
std::vector<qevbuild::SubstitutionRow> exampleRows() {
  return {{938173, 938017}, {123456, 9999}, {500000, 500001}, {500000, 777777}, {654321, 0}};
}

// Keeps the built image as a member so that a test can patch its bytes and install it again; S
// must be taken afresh from each install.
class Substitution : public valtest::ValidationTest {
 protected:
  void SetUp() override {
    valtest::ValidationTest::SetUp();
    qevbuild::DatasetSource source = valtest::baseSource();
    qevbuild::addSubstitutionTable(&source, exampleRows());
    image = qevtest::build(source);
    S = valtest::installPatched(image, dir);
    ASSERT_NE(S, nullptr);
  }
  // The sort code after substitution, and the result.
  std::string substitute(const char *in, long *result) {
    // The input and its terminator must fit in these 16 bytes, since strcpy does not check.
    char buf[16];
    // The filler leaves no stray zero bytes behind the text, so a terminator lost during
    // substitution would show up as extra characters in the returned string.
    std::memset(buf, 'x', sizeof buf);
    std::strcpy(buf, in);
    *result = qev::subsituteSortcode(buf, S);
    return buf;
  }
  qevtest::TempDir dir;
  qevbuild::DatasetImage image;
  tlsType *S = nullptr;
};

struct SubstitutionCase {
  const char *in;
  long result;
  const char *out;
  const char *why;
};

// WithParamInterface adds only the parameter, because the fixture already derives from the test
// base class.
class SubstitutionCases : public Substitution, public ::testing::WithParamInterface<SubstitutionCase> {};

TEST_P(SubstitutionCases, ReplacesTheFirstSixCharacters) {
  const SubstitutionCase &c = GetParam();
  // Starts at -1, which is neither expected answer, so a result that was never stored cannot pass.
  long result = -1;
  EXPECT_EQ(substitute(c.in, &result), c.out) << c.why;
  EXPECT_EQ(result, c.result) << c.why;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SubstitutionCases,
    ::testing::Values(SubstitutionCase{"938173", 1, "938017", "a published pair"},
                      SubstitutionCase{"123456", 1, "009999", "a short substitute is zero-filled on the left"},
                      SubstitutionCase{"654321", 1, "000000", "a substitute of 0"},
                      SubstitutionCase{"500000", 1, "500001", "the first of two pairs for one sort code"},
                      SubstitutionCase{"938017", 0, "938017", "a substitute is not itself replaced"},
                      SubstitutionCase{"938174", 0, "938174", "pairs are not ranges"},
                      SubstitutionCase{"938173  ", 1, "938017", "the text is ended after the sixth character"},
                      SubstitutionCase{"93817", 0, "93817", "a shorter number is another number"},
                      SubstitutionCase{"", 0, "", "empty reads as 0, which no pair has"}));

TEST_F(Substitution, TheWritersRowPastTheCountChangesNothing) {
  // The extra row repeats the first pair; the first pair always wins.
  EXPECT_EQ(qev::currentDataset(S)->validationRedirectRecs, 5);
  long result = -1;
  EXPECT_EQ(substitute("938173", &result), "938017");
  EXPECT_EQ(result, 1);
}

TEST_F(Substitution, TheRowPastTheCountIsExamined) {
  // A count of 4 still reaches the row at index 4, which is 654321; a count of 3 stops at index 3,
  // the second 500000 pair.
  valtest::patchLong(&image, qevbuild::kValidationRedirectRecs, 4);
  S = valtest::installPatched(image, dir);
  long result = -1;
  EXPECT_EQ(substitute("654321", &result), "000000");
  EXPECT_EQ(result, 1);
  valtest::patchLong(&image, qevbuild::kValidationRedirectRecs, 3);
  S = valtest::installPatched(image, dir);
  EXPECT_EQ(substitute("654321", &result), "654321");
  EXPECT_EQ(result, 0);
}

// The bytes after the table (five pairs and the writer's extra row; the
// extension area's unused first entry follows) are never rows.
TEST_F(Substitution, ACountPastTheTableNeverReadsWhatFollowsAsRows) {
  // The header start is a one-based row number and a row takes 8 bytes. With a start of 101, the
  // six rows end at byte offset (101 - 1 + 6) * 8 = 848.
  const size_t after = static_cast<size_t>(valtest::headerLong(image, qevbuild::kValidationRedirectStart) - 1 + 6) * 8;
  // The first long of the tail holds a one-based byte position, hence the + 1. The check proves
  // that the planted bytes land directly behind the table.
  ASSERT_EQ(static_cast<int64_t>(after) + 1, valtest::headerLong(image, image.bacsi.size() - qevbuild::kTailBytes));
  // These two longs form a believable pair, 777000 to 123456, exactly where a seventh row would
  // lie.
  valtest::patchLong(&image, after, 777000);
  valtest::patchLong(&image, after + 4, 123456);
  // As one row past the count is examined, 6 is the first count that would reach the planted pair
  // if nothing else bounded the scan.
  for (int32_t count : {5, 6, 7, 1000, 2000000000, INT32_MAX}) {
    valtest::patchLong(&image, qevbuild::kValidationRedirectRecs, count);
    S = valtest::installPatched(image, dir);
    long result = -1;
    EXPECT_EQ(substitute("777000", &result), "777000") << count;
    EXPECT_EQ(result, 0) << count;
    EXPECT_EQ(substitute("654321", &result), "000000") << count;
    EXPECT_EQ(result, 1) << count;
  }
}

TEST_F(Substitution, EmptyTableWritesAPairNoSortCodeHas) {
  qevbuild::DatasetSource source = valtest::baseSource();
  qevbuild::addSubstitutionTable(&source, {});
  qevtest::TempDir other;
  S = valtest::install(source, other);
  EXPECT_EQ(qev::currentDataset(S)->validationRedirectRecs, 0);
  long result = -1;
  // The text must also come back as given: "0" is not filled to six digits when no pair matches.
  for (const char *sc : {"000000", "999999", "0", "-1"}) {
    EXPECT_EQ(substitute(sc, &result), sc);
    EXPECT_EQ(result, 0) << sc;
  }
}

TEST_F(Substitution, NullTextOrNoDataSetReplacesNothing) {
  EXPECT_EQ(qev::subsituteSortcode(nullptr, S), 0);
  char buf[8] = "938173";
  EXPECT_EQ(qev::subsituteSortcode(buf, nullptr), 0);
  closeData();
  EXPECT_EQ(qev::subsituteSortcode(buf, S), 0);
  EXPECT_STREQ(buf, "938173");
}

struct CorruptCase {
  // As 0 means keep, a start of 0 itself cannot be tested through this struct.
  int32_t start;  // 0: keep
  int32_t count;
  const char *in;
  long result;
  const char *why;
};

class CorruptSubstitutionHeader : public Substitution, public ::testing::WithParamInterface<CorruptCase> {};

TEST_P(CorruptSubstitutionHeader, AnswersWithoutRunningAway) {
  const CorruptCase &c = GetParam();
  valtest::patchLong(&image, qevbuild::kValidationRedirectRecs, c.count);
  if (c.start) valtest::patchLong(&image, qevbuild::kValidationRedirectStart, c.start);
  // Patching alters only the image in memory; the engine sees the new header once the files are
  // written and reopened.
  S = valtest::installPatched(image, dir);
  long result = -1;
  // Only the result is compared here, so the returned text is dropped.
  substitute(c.in, &result);
  EXPECT_EQ(result, c.result) << c.why;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CorruptSubstitutionHeader,
    ::testing::Values(CorruptCase{0, 2000000000, "654321", 1, "a count of billions still finds a real pair"},
                      CorruptCase{0, 2000000000, "111111", 0, "a count of billions ends at the file's end"},
                      CorruptCase{0, INT32_MAX, "111111", 0, "start plus count past 32 bits"},
                      CorruptCase{-3, 10, "938173", 0, "a negative start"},
                      CorruptCase{INT32_MAX, 5, "938173", 0, "a start past the end of the file"}));

using PublishedSubstitutions = valtest::ValidationTest;

TEST_F(PublishedSubstitutions, EveryPairOfTheFileIsFound) {
  std::vector<qevbuild::SubstitutionRow> rows;
  std::string error;
  ASSERT_TRUE(qevbuild::readSubstitutionTable(qevtest::referenceDir() + "modulus/scsubtab.txt", &rows, &error))
      << error;
  // Guards the loop below, which would pass without checking anything if no rows had been read.
  ASSERT_EQ(rows.size(), 21u);
  qevbuild::DatasetSource source = valtest::baseSource();
  qevbuild::addSubstitutionTable(&source, rows);
  qevtest::TempDir dir;
  tlsType *S = valtest::install(source, dir);
  for (const qevbuild::SubstitutionRow &r : rows) {
    char buf[8];
    // The table holds numbers, so leading zeros are put back for the lookup: 9999 would become
    // "009999". The substitute is compared as a number for the same reason.
    std::snprintf(buf, sizeof buf, "%06d", static_cast<int>(r.sortCodeFrom));
    EXPECT_EQ(qev::subsituteSortcode(buf, S), 1) << r.sortCodeFrom;
    EXPECT_EQ(std::atoi(buf), r.sortCodeTo);
  }
}

}  // namespace
