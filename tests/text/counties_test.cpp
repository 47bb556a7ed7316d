// County names between full and abbreviated forms, and the fixed county of a
// few large towns.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "qevbank.h"
#include "text/address.h"

namespace {

// Checks the county table of the library through its two lookups and the small town table through
// GetNonPafCounty. Each parameterised suite prefills its output, makes one call, then compares the
// returned pointer and the text. An unmatched county name is copied through, while an unmatched
// town leaves both outputs alone. Separate tests walk the raw tables, because the lookups depend
// on their row order and on the empty row that ends them.
struct CountyCase {
  const char *input;
  const char *expected;
  const char *why;
};

class CountyFullTable : public ::testing::TestWithParam<CountyCase> {};

TEST_P(CountyFullTable, FromAbbreviation) {
  const CountyCase &c = GetParam();
  char out[256];
  // The fill leaves the buffer without a terminator, so even the expected empty string can match
  // only if the call wrote it.
  std::memset(out, 'Z', sizeof out);
  EXPECT_EQ(GetCountyFull(out, c.input), out);
  EXPECT_STREQ(out, c.expected) << c.why;
}

// Several abbreviations may lead to one full name: CODOWN and CO DOWN both give COUNTY DOWN.
// Matching is exact, so Beds and a BEDS with a leading space come back as they went in.
INSTANTIATE_TEST_SUITE_P(
    Cases, CountyFullTable,
    ::testing::Values(CountyCase{"CODOWN", "COUNTY DOWN", "the second abbreviation of a county"},
                      CountyCase{"CO DOWN", "COUNTY DOWN", "the first"},
                      CountyCase{"BEDS", "BEDFORDSHIRE", "the first row"},
                      CountyCase{"WORCS", "WORCESTERSHIRE", "the last row"},
                      CountyCase{"W MIDLANDS", "WEST MIDLANDS", "listed twice"},
                      CountyCase{"TYNE & WEAR", "TYNE AND WEAR", "an ampersand"},
                      CountyCase{"NORTHD", "NORTHUMBERLAND", "NORTHD"},
                      CountyCase{"Beds", "Beds", "case-sensitive: returned unchanged"},
                      CountyCase{"XYZ", "XYZ", "unknown: returned unchanged"},
                      CountyCase{"BEDFORDSHIRE", "BEDFORDSHIRE", "a full name is not an abbreviation"},
                      CountyCase{" BEDS", " BEDS", "exact: no trimming"},
                      CountyCase{"", "", "empty"}));

class CountyAbbrevTable : public ::testing::TestWithParam<CountyCase> {};

TEST_P(CountyAbbrevTable, FromFullName) {
  const CountyCase &c = GetParam();
  char out[256];
  std::memset(out, 'Z', sizeof out);
  EXPECT_EQ(GetCountyAbbrev(out, c.input), out);
  EXPECT_STREQ(out, c.expected) << c.why;
}

// Where a county has several abbreviations, the earliest pair in the table wins, so MID GLAMORGAN
// gives M GLAM even though MID GLAM is also listed.
INSTANTIATE_TEST_SUITE_P(
    Cases, CountyAbbrevTable,
    ::testing::Values(CountyCase{"COUNTY ANTRIM", "CO ANTRIM", "the first pair is preferred"},
                      CountyCase{"MID GLAMORGAN", "M GLAM", "preferred over MID GLAM"},
                      CountyCase{"SOUTH GLAMORGAN", "S GLAM", "preferred over SOUTH GLAM"},
                      CountyCase{"WEST MIDLANDS", "W MIDLANDS", "listed twice"},
                      CountyCase{"BEDFORDSHIRE", "BEDS", "the first row"},
                      CountyCase{"WORCESTERSHIRE", "WORCS", "the last row"},
                      CountyCase{"Bedfordshire", "Bedfordshire", "case-sensitive: returned unchanged"},
                      CountyCase{"MIDLOTHIAN", "MIDLOTHIAN", "unknown: returned unchanged"},
                      CountyCase{"BEDS", "BEDS", "an abbreviation is not a full name"},
                      CountyCase{"", "", "empty"}));

// Full names sit in even rows and abbreviations in the odd rows after them: 48 pairs in rows 0 to
// 95, then the empty row 96.
TEST(CountyTable, PairsThenAnEmptyRow) {
  EXPECT_STREQ(qev::counties[0], "BEDFORDSHIRE");
  EXPECT_STREQ(qev::counties[1], "BEDS");
  EXPECT_STREQ(qev::counties[94], "WORCESTERSHIRE");
  EXPECT_STREQ(qev::counties[95], "WORCS");
  EXPECT_STREQ(qev::counties[96], "");
  for (int row = 0; row < 96; ++row) {
    EXPECT_GT(std::strlen(qev::counties[row]), 0u) << row;
    // strnlen stops at the row width, so a row with no terminator yields exactly kCountyRow and
    // fails here instead of running on into the next row.
    EXPECT_LT(strnlen(qev::counties[row], qev::kCountyRow), size_t{qev::kCountyRow}) << row;
  }
}

TEST(CountyTable, EveryPairTranslatesBothWays) {
  for (int row = 0; row + 1 < 96; row += 2) {
    const char *full = qev::counties[row];
    const char *abbrev = qev::counties[row + 1];
    char out[256];
    GetCountyFull(out, abbrev);
    EXPECT_STREQ(out, full) << abbrev;
    // The abbreviation back is the county's first, preferred, one.
    int first = 0;
    while (std::strcmp(qev::counties[first], full) != 0) first += 2;
    // The search above needs no bound, since the row that supplied full matches at the latest. For
    // a county listed twice it stops at the earlier pair, whose abbreviation may differ from the
    // one just translated.
    GetCountyAbbrev(out, full);
    EXPECT_STREQ(out, qev::counties[first + 1]) << full;
  }
}

TEST(County, OutputMayBeTheInput) {
  char buf[256] = "CODOWN";
  GetCountyFull(buf, buf);
  EXPECT_STREQ(buf, "COUNTY DOWN");
  // The second call reads what the first one wrote. The trip from CODOWN ends at CO DOWN, because
  // the way back picks the preferred abbreviation.
  GetCountyAbbrev(buf, buf);
  EXPECT_STREQ(buf, "CO DOWN");
  std::strcpy(buf, "UNKNOWN");
  GetCountyFull(buf, buf);
  EXPECT_STREQ(buf, "UNKNOWN");
}

// An unknown name takes the copying path, which keeps 255 characters and a terminator, exactly
// filling the 256 bytes of out.
TEST(County, LongUnknownTextIsCutAt255) {
  const std::string in(400, 'Q');
  char out[256];
  GetCountyFull(out, in.c_str());
  EXPECT_EQ(std::string(out), in.substr(0, 255));
  GetCountyAbbrev(out, in.c_str());
  EXPECT_EQ(std::string(out), in.substr(0, 255));
}

// A null output is returned as null, while a null input counts as empty text and clears the
// output. The X put in beforehand shows that the clearing really happens.
TEST(County, NullPointers) {
  char out[8] = "X";
  EXPECT_EQ(GetCountyFull(nullptr, "BEDS"), nullptr);
  EXPECT_EQ(GetCountyAbbrev(nullptr, "BEDFORDSHIRE"), nullptr);
  EXPECT_EQ(GetCountyFull(out, nullptr), out);
  EXPECT_STREQ(out, "");
  std::strcpy(out, "X");
  EXPECT_EQ(GetCountyAbbrev(out, nullptr), out);
  EXPECT_STREQ(out, "");
}

struct TownCase {
  const char *town;
  const char *county;  // null: both outputs untouched
  // An empty string here means a known town without an abbreviation, which must be written. Null
  // goes with a null county and means no write at all.
  const char *abbrev;
  const char *why;
};

class NonPafCountyTable : public ::testing::TestWithParam<TownCase> {};

TEST_P(NonPafCountyTable, FixedCountyOfATown) {
  const TownCase &c = GetParam();
  char county[32] = "untouched", abbrev[32] = "untouched";
  // The county buffer is returned whether or not the town was found, so a caller cannot tell a
  // miss from the return value.
  EXPECT_EQ(GetNonPafCounty(county, abbrev, c.town), county);
  EXPECT_STREQ(county, c.county ? c.county : "untouched") << c.why;
  // The choice rests on c.county, as both outputs are written together or not at all.
  EXPECT_STREQ(abbrev, c.county ? c.abbrev : "untouched") << c.why;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NonPafCountyTable,
    ::testing::Values(TownCase{"BIRMINGHAM", "WEST MIDLANDS", "W MIDLANDS", "with an abbreviation"},
                      TownCase{"EDINBURGH", "MIDLOTHIAN", "", "an empty abbreviation"},
                      TownCase{"GLASGOW", "LANARKSHIRE", "", "GLASGOW"},
                      TownCase{"MANCHESTER", "LANCASHIRE", "LANCS", "MANCHESTER"},
                      TownCase{"LIVERPOOL", "MERSEYSIDE", "", "LIVERPOOL"},
                      TownCase{"NESTON", "MERSEYSIDE", "", "NESTON"},
                      TownCase{"ELLESMERE PORT", "MERSEYSIDE", "", "the last triple"},
                      TownCase{"Birmingham", nullptr, nullptr, "case-sensitive"},
                      TownCase{"LONDON", nullptr, nullptr, "not in the table"},
                      TownCase{"WEST MIDLANDS", nullptr, nullptr, "a county is not a town"},
                      TownCase{"", nullptr, nullptr, "the empty row ends the table, it is no town"}));

// Town, county and abbreviation take three rows each: seven triples in rows 0 to 20, the last
// starting at 18, and the empty row 21.
TEST(NonPafCounties, TriplesThenAnEmptyRow) {
  EXPECT_STREQ(qev::nonPafCounties[18], "ELLESMERE PORT");
  EXPECT_STREQ(qev::nonPafCounties[21], "");
  // The third row of a triple is left unchecked because it may be empty, as for GLASGOW.
  for (int row = 0; row < 21; row += 3) {
    EXPECT_GT(std::strlen(qev::nonPafCounties[row]), 0u) << row;
    EXPECT_GT(std::strlen(qev::nonPafCounties[row + 1]), 0u) << row;
  }
}

// One null among the three arguments stops the whole call, so the output that is present keeps its
// old text too.
TEST(NonPafCounty, NullPointersChangeNothing) {
  char county[32] = "untouched", abbrev[32] = "untouched";
  EXPECT_EQ(GetNonPafCounty(county, abbrev, nullptr), county);
  EXPECT_STREQ(county, "untouched");
  EXPECT_EQ(GetNonPafCounty(nullptr, abbrev, "BIRMINGHAM"), nullptr);
  EXPECT_STREQ(abbrev, "untouched");
  GetNonPafCounty(county, nullptr, "BIRMINGHAM");
  EXPECT_STREQ(county, "untouched");
}

}  // namespace
