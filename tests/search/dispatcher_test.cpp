// The first search step: directives, the comma split, the cascade, the
// flags and the request written back.
#include <gtest/gtest.h>

#include "search/search.h"
#include "search_fixture.h"

namespace {

using qevtest::branch;
using qevtest::fieldRequest;
using qevtest::fieldString;
using qevtest::lookupRequest;
using qevtest::SearchTest;

// The tests run lookups against four small branches through BankGetFirst and BankGetNext and
// compare the sort codes found, the closing result code, the fields written back into the request
// and the engine state in qev::UNIXtls. Records are numbered from 2 in the order given to open, so
// 112244, the third branch, is record 4. The branches share values on purpose: two have sort code
// 112233 and two are called HIGH STREET. UNIXtls outlives a search, so a test has to read it
// before the next search changes it.
class DispatcherTest : public SearchTest {
 protected:
  void SetUp() override {
    SearchTest::SetUp();
    qevbuild::BranchRecord a = branch(112233, "HIGH STREET", "NORTHERN EXAMPLE BANK PLC", "LEEDS", "LS1 6HD");
    a.stdCode = 113;
    a.phone = 4960000;
    a.bankBIC = "NEXBGB2L";
    a.branchBIC = "LDS";
    qevbuild::BranchRecord b = branch(112233, "MARKET PLACE", "NORTHERN EXAMPLE BANK PLC", "LONDON", "EC1A 1BB");
    b.bankBIC = "NEXBGB2L";
    // The BICs of the two 112233 branches differ only in this part, which lets a lookup with XXX
    // pick one of them.
    b.branchBIC = "XXX";
    b.stdCode = 20;
    qevbuild::BranchRecord c = branch(112244, "STATION ROAD", "SOUTHERN TRUST", "YORK", "YO1 7HH");
    c.bankBIC = "STRUGB21";
    // Dialling codes are stored as numbers without the leading zero, so the lookup 01904 has to
    // meet 1904.
    c.stdCode = 1904;
    qevbuild::BranchRecord d = branch(209000, "HIGH STREET", "SOUTHERN TRUST", "LONDON", "SW1A 1AA");
    d.bankBIC = "STRUGB21";
    // This is the only branch with status I: flag 1 hides it and flag 2 leaves nothing else.
    d.bacsStatus = "I";
    open({a, b, c, d});
  }
};

TEST_F(DispatcherTest, ASortCodeWithSeparatorsIsTheSameSortCode) {
  for (const char *text : {"11-22-33", "112233", "11 22 33", " 11-22-33"}) {
    long end = 0;
    SearchRec q = lookupRequest(text);
    if (text[0] == ' ') {
      // A lookup string that begins with a space is ignored: the fields
      // are searched, and there are none.
      std::strcpy(q.sortCode, "11-22-33");
    }
    // Two branches carry the sort code, so it is listed twice. The end is QEV_ERR_NO_MORE, not
    // QEV_ERR_NO_MATCH, because something was found first.
    EXPECT_EQ(results(q, 0, &end), (std::vector<long>{112233, 112233})) << text;
    EXPECT_EQ(end, QEV_ERR_NO_MORE) << text;
  }
}

struct CascadeCase {
  const char *lookup;
  std::vector<long> sortCodes;
  // In the cases below this is 1 where steps 1, 2 and 7 answer and 0 for steps 3 to 6, which also
  // set indexType.
  long noIndex;
  long indexType;  // -1: not set by the cascade
  const char *why;
};

class CascadeTest : public DispatcherTest, public ::testing::WithParamInterface<CascadeCase> {};

TEST_P(CascadeTest, TheFirstStepThatFindsSomethingAnswers) {
  const CascadeCase &c = GetParam();
  // Steps 1 and 2 do not touch indexType, so without this reset they would show the value of an
  // earlier search.
  qev::UNIXtls.indexType = -1;
  SearchRec q = lookupRequest(c.lookup);
  long flags = 0;
  ASSERT_EQ(BankGetFirst(&q, &flags), QEV_OK) << c.why;
  EXPECT_EQ(qev::UNIXtls.noIndex, c.noIndex) << c.why;
  EXPECT_EQ(qev::UNIXtls.indexType, c.indexType) << c.why;
  qev::UNIXtls.indexType = -1;
  // The request is built afresh because BankGetFirst has already written into q.
  EXPECT_EQ(results(lookupRequest(c.lookup)), c.sortCodes) << c.why;
}

// The rows follow the cascade, and each lookup has to miss the steps before its own. STRUGB21
// misses six of them, and step 6 leaves its 4 in indexType on the way.
INSTANTIATE_TEST_SUITE_P(
    Cases, CascadeTest,
    ::testing::Values(CascadeCase{"112244", {112244}, 1, -1, "step 1: sort code"},
                      CascadeCase{"1122", {112233, 112233, 112244}, 1, -1, "step 1: a sort-code prefix"},
                      CascadeCase{"ls1 6hd", {112233}, 1, -1, "step 2: postcode"},
                      CascadeCase{"Southern Trust", {112244, 209000}, 0, 1,
                                  "step 3: bank name; the same text as a town then finds nothing"},
                      CascadeCase{"York", {112244}, 0, 2, "step 4: town"},
                      CascadeCase{"01904", {112244}, 0, 3, "step 5: dialling code"},
                      CascadeCase{"Station Road", {112244}, 0, 4, "step 6: branch name"},
                      CascadeCase{"STRUGB21", {112244, 209000}, 1, 4,
                                  "step 7: BIC, indexType as step 6 left it"}));

TEST_F(DispatcherTest, DirectivesAndTheExtraPart) {
  SearchRec after;
  long end = 0;
  // A directive: one search, no continuation; names become keys.
  EXPECT_EQ(results(lookupRequest("N=HIGH ST"), 0, &end, &after), (std::vector<long>{112233, 209000}));
  // The key has lost its space and still begins the key of HIGH STREET, so both branches of that
  // name match.
  EXPECT_EQ(fieldString(after.branchName, 60), "HIGHST");
  EXPECT_EQ(qev::UNIXtls.noIndex, 1);

  // Free text before the comma, a directive after it.
  EXPECT_EQ(results(lookupRequest("LONDON,B=NORTHERN"), 0, &end, &after), (std::vector<long>{112233}));
  // LONDON alone fits 112233 and 209000; the bank name then drops 209000, a SOUTHERN TRUST branch.
  EXPECT_EQ(fieldString(after.bankName, 60), "NORTHERN");
  EXPECT_EQ(fieldString(after.searchText, 256), "LONDON");

  // The extra part is the branch part of a BIC given with C=.
  EXPECT_EQ(results(lookupRequest("xxx,c=nexbgb2l"), 0, &end, &after), (std::vector<long>{112233}));
  // The directive letter and both parts may be lower case and come back in capitals. XXX moves out
  // of searchText into branchBIC, which rules out the 112233 branch with LDS.
  EXPECT_EQ(fieldString(after.bankBIC, 8), "NEXBGB2L");
  EXPECT_EQ(fieldString(after.branchBIC, 3), "XXX");
  EXPECT_EQ(fieldString(after.searchText, 256), "");

  // Two directives.
  EXPECT_EQ(results(lookupRequest("T=LONDON,S=2090"), 0, &end, &after), (std::vector<long>{209000}));
  // A two-digit sort code reads the block of its digits and two zeros.
  EXPECT_TRUE(results(lookupRequest("T=LONDON,S=20")).empty());
  // The search just above was not given after, so this still reads the request of T=LONDON,S=2090.
  EXPECT_EQ(fieldString(after.town, 30), "LONDON");

  // A letter outside the table sets no field: every record from record 2.
  EXPECT_EQ(results(lookupRequest("X=ABC")), (std::vector<long>{112233, 112233, 112244, 209000}));

  // A text that ends with a comma: the empty primary part carries no
  // directive; the extra part is free text, and cascade step 1 with an
  // empty sort code scans the file.
  EXPECT_EQ(results(lookupRequest("YORK,")), (std::vector<long>{112244}));
}

TEST_F(DispatcherTest, ADirectiveValueIsCutToItsField) {
  SearchRec q = lookupRequest("S=1234567890123456789");
  long flags = 0;
  EXPECT_EQ(BankGetFirst(&q, &flags), QEV_ERR_NO_MATCH);
  // Nineteen digits are cut to seven, one less than the width of eight read here.
  EXPECT_EQ(fieldString(q.sortCode, 8), "1234567");
  EXPECT_EQ(fieldString(q.bankBIC, 8), "") << "nothing spilled into the next field";

  SearchRec r = lookupRequest("R=ABCDEFG");
  EXPECT_EQ(BankGetFirst(&r, &flags), QEV_ERR_NO_MATCH);
  // Unlike the sort code, the branch part uses the whole width read here: three of seven letters
  // stay.
  EXPECT_EQ(fieldString(r.branchBIC, 3), "ABC");
  EXPECT_EQ(fieldString(r.postcode, 8), "");

  SearchRec t = lookupRequest("T=ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZ");
  EXPECT_EQ(BankGetFirst(&t, &flags), QEV_ERR_NO_MATCH);
  // 52 letters become 29, one short of the width of 30. Letters spilling into phone would act as a
  // filter on the dialling code.
  EXPECT_EQ(strnlen(t.town, 30), 29u);
  EXPECT_EQ(fieldString(t.phone, 20), "");
}

TEST_F(DispatcherTest, TheStarAloneAndTheLookupCase) {
  // Trailing spaces do not turn the star into another lookup.
  for (const char *star : {"*", "*      "}) {
    SearchRec q = lookupRequest(star);
    long flags = 0;
    EXPECT_EQ(BankGetFirst(&q, &flags), QEV_ERR_LOOKUP_STAR) << star;
  }
  // A leading space makes any lookup string a request given as fields.
  SearchRec spaced = lookupRequest("  *");
  long none = 0;
  EXPECT_EQ(BankGetFirst(&spaced, &none), QEV_OK);
  SearchRec q = lookupRequest("ls1 6hd");
  long flags = 0;
  ASSERT_EQ(BankGetFirst(&q, &flags), QEV_OK);
  EXPECT_EQ(fieldString(q.lookup, 60), "LS1 6hd") << "only the first four characters are upper-cased";
  // The search field gets the text wholly in capitals, although lookup itself is changed only in
  // its first four characters.
  EXPECT_EQ(fieldString(q.postcode, 8), "LS1 6HD");
  EXPECT_EQ(fieldString(q.sortCode, 8), "");
}

TEST_F(DispatcherTest, FlagsTakeFirstOnlyAndTheStatusFilter) {
  // 17 is 16 + 1: the 16 becomes firstOnly, and the 1 stays in UNIXtls.flags as the status filter.
  long flags = 17;
  SearchRec q = lookupRequest("N=HIGH*");
  ASSERT_EQ(BankGetFirst(&q, &flags), QEV_OK);
  EXPECT_EQ(qev::UNIXtls.firstOnly, 1);
  EXPECT_EQ(qev::UNIXtls.flags, 1);
  EXPECT_EQ(BankGetNext(), QEV_ERR_NO_MORE) << "209000 has status I";
  flags = 16;
  // First only gives one record for a sort code, so the three branches under 1122 shrink to two
  // results.
  EXPECT_EQ(results(lookupRequest("1122"), 16), (std::vector<long>{112233, 112244}));
  EXPECT_EQ(qev::UNIXtls.flags, 0);
  EXPECT_EQ(results(lookupRequest("N=HIGH*"), 2), (std::vector<long>{209000}));
  SearchRec g = lookupRequest("N=HIGH*");
  EXPECT_EQ(GetFirst(&g), QEV_OK);
  EXPECT_EQ(qev::UNIXtls.flags, 1) << "GetFirst runs with flags 1";
  // g is passed on as GetFirst left it, so a request that was written back can be searched again.
  EXPECT_EQ(BankGetFirst(&g, nullptr), QEV_OK) << "null flags read as 0";
  EXPECT_EQ(BankGetFirst(nullptr, &flags), QEV_ERR_NO_MATCH);
}

TEST_F(DispatcherTest, TestSortCodesAnswerBetweenTheFirstTwoSteps) {
  // No branch has sort code 202959, so a hit can come only from the test numbers.
  testNumbers = 1;
  SearchRec q = lookupRequest("202959");
  long flags = 0;
  EXPECT_EQ(BankGetFirst(&q, &flags), QEV_OK);
  EXPECT_EQ(qev::UNIXtls.returnPos, 200002);
  SearchRec real = lookupRequest("112244");
  EXPECT_EQ(BankGetFirst(&real, &flags), QEV_OK);
  EXPECT_EQ(qev::UNIXtls.returnPos, 4) << "a real sort code is found first";
  // The switch is not part of the request and stays on until it is cleared; the same lookup then
  // finds nothing.
  testNumbers = 0;
  SearchRec off = lookupRequest("202959");
  EXPECT_EQ(BankGetFirst(&off, &flags), QEV_ERR_NO_MATCH);
}

TEST_F(DispatcherTest, AFailedSearchLeavesTheCurrentRecord) {
  SearchRec q = lookupRequest("112244");
  long flags = 0;
  ASSERT_EQ(BankGetFirst(&q, &flags), QEV_OK);
  const long before = qev::UNIXtls.returnPos;
  SearchRec none = lookupRequest("998877");
  EXPECT_EQ(BankGetFirst(&none, &flags), QEV_ERR_NO_MATCH);
  // Position and record are checked separately, since a failed search could keep one and overwrite
  // the other.
  EXPECT_EQ(qev::UNIXtls.returnPos, before);
  EXPECT_EQ(qev::UNIXtls.crushed.sortCode, 112244);
}

// This uses SearchTest directly, because DispatcherTest would already have opened a data set.
TEST_F(SearchTest, NoDataSetAnswersMinusFourAndLeavesTheRequest) {
  SetDataPath(dir_.path().c_str());  // an empty folder
  SearchRec q = lookupRequest("abcd");
  long flags = 0;
  EXPECT_EQ(BankGetFirst(&q, &flags), QEV_ERR_OPENING_FILES);
  // The text is still in lower case, so the call gave up before it changed the request.
  EXPECT_EQ(fieldString(q.lookup, 60), "abcd");
  EXPECT_EQ(BankGetNext(), QEV_ERR_OPENING_FILES);
  EXPECT_EQ(GetNext(), QEV_ERR_OPENING_FILES);
  char sc[] = "112233";
  EXPECT_EQ(GetFirstRedirect(sc), QEV_ERR_OPENING_FILES);
  EXPECT_EQ(GetNextRedirect(sc), QEV_ERR_OPENING_FILES);
}

}  // namespace
