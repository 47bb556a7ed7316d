// The match filter: field tests, the status filter, first only, the block
// end of a sort-code scan, the candidate budget and the free-text test.
#include <gtest/gtest.h>

#include "format/codec.h"
#include "core/engine_state.h"
#include "search/free_text.h"
#include "search/search.h"
#include "search_fixture.h"

namespace {

using qevtest::branch;
using qevtest::fieldRequest;
using qevtest::SearchTest;

// The record comes in by value, so the caller's branch stays as it was and the changed copy can be
// built straight inside a braced list of branches.
qevbuild::BranchRecord withStatus(qevbuild::BranchRecord r, const char *status) {
  r.bacsStatus = status;
  return r;
}

// The branches are handed over in descending order and expected back in ascending order. With an
// empty request no field can reject a record, so the list shows the plain order of the scan.
TEST_F(SearchTest, ARequestWithNoFieldMatchesTheFirstRecord) {
  open({qevtest::sampleBranch(400002), qevtest::sampleBranch(400001)});
  EXPECT_EQ(results(fieldRequest()), (std::vector<long>{400001, 400002}));
}

// The expected sort codes must be listed in ascending order, because the result vector is compared
// element by element.
struct StatusCase {
  long flags;
  std::vector<long> sortCodes;
  const char *why;
};

class StatusFilterTest : public SearchTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(StatusFilterTest, FlagsChooseByBacsStatus) {
  open({withStatus(qevtest::sampleBranch(400001), "M"), withStatus(qevtest::sampleBranch(400002), "I"),
        withStatus(qevtest::sampleBranch(400003), ""), withStatus(qevtest::sampleBranch(400004), "I")});
  // The request has no field set, so the flags alone decide what is returned.
  EXPECT_EQ(results(fieldRequest(), GetParam().flags), GetParam().sortCodes) << GetParam().why;
}

// Adding 16 changes nothing in this data, since each sort code occurs once and its record is
// therefore a first. 17 must give the list of 1, and 18 the list of 2.
INSTANTIATE_TEST_SUITE_P(Cases, StatusFilterTest,
                         ::testing::Values(StatusCase{1, {400001, 400003}, "1 leaves out status I"},
                                           StatusCase{2, {400002, 400004}, "2 returns only status I"},
                                           StatusCase{0, {400001, 400002, 400003, 400004}, "0 filters nothing"},
                                           StatusCase{3, {400001, 400002, 400003, 400004}, "3 filters nothing"},
                                           StatusCase{17, {400001, 400003}, "16 + 1: first only and status"},
                                           StatusCase{18, {400002, 400004}, "16 + 2"}));

// An empty town puts no town test in the request, which leaves the flag and the sort code to
// decide.
struct FirstOnlyCase {
  const char *sortCode;
  const char *town;
  long flags;
  std::vector<long> sortCodes;
  const char *why;
};

class FirstOnlyTest : public SearchTest, public ::testing::WithParamInterface<FirstOnlyCase> {};

// Being first is settled by position within the sort code, not by passing the other tests. With
// town YORK and flag 16, record A is the first of 400001 and fails on LEEDS; B and C have the
// right town but are not first, so 400001 gives nothing. Record D opens 400002 and can match
// again.
TEST_P(FirstOnlyTest, OnlyTheFirstCandidateOfASortCodeCanMatch) {
  // Three records of 400001 (the first in LEEDS), then 400002 in YORK.
  open({branch(400001, "A", "BANK", "LEEDS", "LS1 1AA"), branch(400001, "B", "BANK", "YORK", "YO1 1AA"),
        branch(400001, "C", "BANK", "YORK", "YO1 1AA"), branch(400002, "D", "BANK", "YORK", "YO1 1AA")});
  SearchRec q = fieldRequest();
  // strcpy has no bound, so a case's text and its terminator must fit the request field.
  std::strcpy(q.sortCode, GetParam().sortCode);
  std::strcpy(q.town, GetParam().town);
  EXPECT_EQ(results(q, GetParam().flags), GetParam().sortCodes) << GetParam().why;
}

// The first two cases differ in the flag alone, as do the last two, so each pair shows what first
// only removes: two YORK records of 400001 in one, the second and third records of 400001 in the
// other.
INSTANTIATE_TEST_SUITE_P(
    Cases, FirstOnlyTest,
    ::testing::Values(FirstOnlyCase{"400001", "YORK", 16, {}, "the first fails the town, the others are not first"},
                      FirstOnlyCase{"400001", "YORK", 0, {400001, 400001}, "without first only both match"},
                      FirstOnlyCase{"4000*", "YORK", 16, {400002}, "the next sort code is a first again"},
                      FirstOnlyCase{"4000*", "", 16, {400001, 400002}, "one result per sort code"},
                      FirstOnlyCase{"4000*", "", 0, {400001, 400001, 400001, 400002}, "every record"}));

// The version record is record 1, so the branches are records 2 to 4. 203402 matches at record 3;
// 203500 at record 4 no longer begins with 2034 and ends the scan, leaving the cursor one past it,
// at 5.
TEST_F(SearchTest, ASortCodeScanStopsAtTheEndOfItsBlock) {
  open({branch(203401, "A", "BANK", "LEEDS", "LS1 1AA"), branch(203402, "B", "BANK", "YORK", "YO1 1AA"),
        branch(203500, "C", "BANK", "YORK", "YO1 1AA")});
  SearchRec q = fieldRequest();
  std::strcpy(q.sortCode, "2034*");
  std::strcpy(q.town, "YORK");
  EXPECT_EQ(results(q), (std::vector<long>{203402}));
  // The scan reads no further than the first failing record past its block.
  tlsType *S = nullptr;
  // Continuing is requested because the check needs the cursor left by the scan above. The
  // assertion comes first because S is null until the call succeeds.
  ASSERT_EQ(qev::operationFrame(&S, qev::Request::Continuing), QEV_OK);
  EXPECT_EQ(S->lastRecPos, 5);
}

// An empty result list alone would not tell the two endings apart, so the end code is checked too:
// a search that never had a result ends in no match, whereas one that runs out after results ends
// in no more.
TEST_F(SearchTest, ASortCodeWithoutRecordsInItsBlockIsRefusedAtOnce) {
  open({qevtest::sampleBranch(203401)});
  SearchRec q = fieldRequest();
  std::strcpy(q.sortCode, "77-12-34");
  long end = 0;
  EXPECT_TRUE(results(q, 0, &end).empty());
  EXPECT_EQ(end, QEV_ERR_NO_MATCH);
}

// The appended 594 zero bytes are one stored record, which makes four: version, branch, marker and
// the zeros. The test sets the cursor itself before every call, because a call may move it.
TEST_F(SearchTest, TheEndMarkerEndsTheScan) {
  open({qevtest::sampleBranch(400001)});
  // Records: version, branch, end marker.  A cursor on the marker finds
  // nothing, even with records after it.
  image_.bacs.resize(image_.bacs.size() + 594, 0);
  qevtest::writeImage(image_, dir_);
  tlsType *S = nullptr;
  ASSERT_EQ(qev::operationFrame(&S, qev::Request::New), QEV_OK);
  // Request, flags and first only are all cleared, so no filter can reject the branch and the
  // cursor position alone accounts for each result.
  std::memset(&S->lookupData, 0, sizeof S->lookupData);
  qev::markRequestWritten(S);
  S->flags = 0;
  S->firstOnly = 0;
  S->lastRecPos = 3;
  EXPECT_EQ(qev::getNextMatching(qev::kWithoutBudget, S), qev::MatchStatus::Exhausted);
  // This is the counter-check: the same cleared state matches when the cursor is on the branch, so
  // the exhausted result before it is due to the marker.
  S->lastRecPos = 2;
  EXPECT_EQ(qev::getNextMatching(qev::kWithoutBudget, S), qev::MatchStatus::Matched);
  // Records count from 1, so 0 lies before the version record and must end the scan rather than be
  // read.
  S->lastRecPos = 0;
  EXPECT_EQ(qev::getNextMatching(qev::kWithoutBudget, S), qev::MatchStatus::Exhausted);
  S->lastRecPos = 5;
  EXPECT_EQ(qev::getNextMatching(qev::kWithoutBudget, S), qev::MatchStatus::Exhausted) << "beyond the last record";
}

// The field name is matched as text in the test body, so a case must spell it exactly as it is
// written there.
struct FieldCase {
  const char *field;  // which request field
  const char *value;
  std::vector<long> sortCodes;
  const char *why;
};

class FieldTest : public SearchTest, public ::testing::WithParamInterface<FieldCase> {};

// Each case fills one request field and leaves the rest empty. The two branches differ in the
// fields under test, so the returned sort codes tell which stored value answered.
TEST_P(FieldTest, EachPresentFieldMustMatch) {
  qevbuild::BranchRecord a = branch(400001, "HIGH STREET", "NORTHERN EXAMPLE BANK PLC", "LEEDS", "LS1 6HD");
  a.branchName2 = "CITY CENTRE";
  a.shortBranchTitle = "LEEDS MAIN";
  a.ownerBankShortName = "NEX";
  a.minorLocationName = "HEADINGLEY";
  // A positive code is written with a leading 0, giving 01134960000 with the number. The searched
  // 0113 496 becomes 0113496 without its space, a prefix of that text.
  a.stdCode = 113;
  a.phone = 4960000;
  a.bankBIC = "NEXBGB2L";
  a.branchBIC = "LDS";
  qevbuild::BranchRecord b = branch(400002, "MARKET PLACE", "SOUTHERN TRUST", "YORK", "YO1 7HH");
  // A negative code is written negated and without the 0, while the number keeps its minus sign:
  // 353 and -10123456 join to 353-10123456, which 353-1* matches.
  b.stdCode = -353;
  b.phone = -10123456;
  b.bankBIC = "STRUGB21";
  b.branchBIC = "XXX";
  open({a, b});
  SearchRec q = fieldRequest();
  // Held as a std::string so that the comparisons below compare characters; on two const char
  // pointers they would compare addresses.
  const std::string f = GetParam().field;
  // A name not listed in this chain ends at searchText, so a case for a further request field
  // needs its own branch here.
  char *dest = f == "sortCode"     ? q.sortCode
               : f == "postcode"   ? q.postcode
               : f == "branchName" ? q.branchName
               : f == "bankName"   ? q.bankName
               : f == "town"       ? q.town
               : f == "phone"      ? q.phone
               : f == "bankBIC"    ? q.bankBIC
               : f == "branchBIC"  ? q.branchBIC
                                   : q.searchText;
  std::strcpy(dest, GetParam().value);
  EXPECT_EQ(results(q), GetParam().sortCodes) << GetParam().why;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FieldTest,
    ::testing::Values(FieldCase{"sortCode", "40-00-02", {400002}, "separators are removed"},
                      FieldCase{"sortCode", "4000", {400001, 400002}, "a prefix"},
                      FieldCase{"postcode", "ls1 6hd", {400001}, "cleaned and upper-cased"},
                      FieldCase{"postcode", "YO*", {400002}, "a one-character index key"},
                      FieldCase{"branchName", "City Centre", {400001}, "the second line of the name"},
                      FieldCase{"branchName", "LEEDS MAIN", {400001}, "the short title"},
                      FieldCase{"branchName", "MAR*PLACE", {400002}, "a wildcard key"},
                      FieldCase{"branchName", "*PLACE", {}, "the index is opened under PLA, where MARKET PLACE is not filed"},
                      FieldCase{"bankName", "Northern Example", {400001}, "the full name"},
                      FieldCase{"bankName", "NEX", {400001}, "the short name, three characters"},
                      FieldCase{"bankName", "the southern trust", {400002}, "the comparison key drops THE"},
                      FieldCase{"town", "Headingley", {400001}, "the minor location"},
                      FieldCase{"town", "York", {400002}, "the town"},
                      FieldCase{"phone", "0113 496", {400001}, "dialling code and number without spaces"},
                      FieldCase{"phone", "353-1*", {400002}, "a code stored negative; the number keeps its sign"},
                      FieldCase{"bankBIC", "nexbgb2l", {400001}, "upper-cased"},
                      FieldCase{"bankBIC", "*", {400001, 400002}, "a star uses no index"},
                      FieldCase{"branchBIC", "XXX", {400002}, "the branch part"},
                      FieldCase{"searchText", "MARKET", {400002}, "free text"},
                      FieldCase{"searchText", "40", {400001, 400002}, "two digits match sort codes"}));

// Branch i is stored as record i + 2, after the version record. Records 2 to 1002 are the 1,001
// failing candidates, and the first ZZZ is record 1003. From there 96 failing records lead to
// record 1100, few enough for a single call.
TEST_F(SearchTest, TheBudgetGivesControlBackAndTheSearchGoesOn) {
  std::vector<qevbuild::BranchRecord> many;
  for (int i = 0; i < 1100; ++i) many.push_back(qevtest::sampleBranch(300000 + i));
  many[1001].branchBIC = "ZZZ";  // record 1003, the first candidate after the budget
  many[1098].branchBIC = "ZZZ";  // record 1100
  open(many);
  SearchRec q = fieldRequest();
  std::strcpy(q.branchBIC, "ZZZ");
  long flags = 0;
  // No result has been found at this point; the code asks the caller to go on with BankGetNext,
  // which keeps the request and resumes at record 1003.
  EXPECT_EQ(BankGetFirst(&q, &flags), QEV_SEARCH_MORE) << "1,001 failing candidates";
  EXPECT_EQ(BankGetNext(), QEV_OK);
  EXPECT_EQ(qev::UNIXtls.returnPos, 1003) << "the candidate the budget stopped at is not passed over";
  EXPECT_EQ(BankGetNext(), QEV_OK);
  EXPECT_EQ(qev::UNIXtls.returnPos, 1100);
  EXPECT_EQ(BankGetNext(), QEV_ERR_NO_MORE);

  // A lookup string runs without the budget.
  SearchRec l = qevtest::lookupRequest("R=ZZZ");
  // The same 1,001 failing records are passed within this one call, where the field request above
  // needed two calls to reach record 1003.
  EXPECT_EQ(BankGetFirst(&l, &flags), QEV_OK);
  EXPECT_EQ(qev::UNIXtls.returnPos, 1003);
}

// The free-text test on one record.
struct FreeTextCase {
  const char *text;
  long expected;
  const char *why;
};

// No dataset is opened here, so the plain gtest base is enough; the test packs its one record in
// memory.
class FreeTextTest : public ::testing::TestWithParam<FreeTextCase> {};

// The record is packed first because the candidate is given stored bytes, not a BranchRecord. The
// text is prepared separately and then tested against that candidate.
TEST_P(FreeTextTest, TriesTheFieldsInOrderBehindTheirGates) {
  qevbuild::BranchRecord r = qevtest::sampleBranch(401276, "HIGH STREET");
  r.fullBranchTitle = "NORTHERN EXAMPLE BANK HIGH STREET LEEDS";
  r.street = "LONDON ROAD";
  r.postcode = "SW1A 1AA";
  r.bankBIC = "NEXBGB2L";
  r.branchBIC = "LDS";
  r.centralBankCountryCode = "GB";
  r.supervisoryBody = "Q";
  r.stdCode = 113;
  r.phone = 4960000;
  r.ownerBankCode = 4012;
  r.bacsSettlementSection = 7;
  uint8_t stored[594];
  std::string error;
  ASSERT_TRUE(qevbuild::packBranchRecord(r, stored, &error)) << error;
  char text[256];
  std::strcpy(text, GetParam().text);
  qev::FreeText prepared;
  qev::prepareFreeText(text, &prepared);
  EXPECT_EQ(qev::freeTextMatches(prepared, qev::Candidate{nullptr, 0, stored}), GetParam().expected) << GetParam().why;
}

// Some cases turn on how a field is written. The stored postcode SW1A 1AA has the key SW1A1, so
// the short form matches and the full one does not. Settlement section 7 is compared as 07, which
// the telephone text cannot supply, as it begins 01.
INSTANTIATE_TEST_SUITE_P(
    Cases, FreeTextTest,
    ::testing::Values(FreeTextCase{"northern example", 1, "the full title, as a key"},
                      FreeTextCase{"LONDON ROAD", 1, "the street"},
                      FreeTextCase{"*HIGH ST*", 1, "a wildcard key"},
                      FreeTextCase{"01134960000", 1, "dialling code and number joined"},
                      FreeTextCase{"0113 496*", 1, "spaces dropped for the number"},
                      FreeTextCase{"SW1A1", 1, "the key of the stored postcode"},
                      FreeTextCase{"SW1A 1AA", 0, "the written postcode is not its key"},
                      FreeTextCase{"NEXBGB2L", 1, "the bank BIC"},
                      FreeTextCase{"40", 1, "digits against the sort code"},
                      FreeTextCase{"4012", 1, "the owning bank code"},
                      FreeTextCase{"LDS", 1, "the branch BIC"},
                      FreeTextCase{"GB", 1, "the country code"},
                      FreeTextCase{"07", 1, "two digits padded: the settlement section"},
                      FreeTextCase{"Q", 1, "the supervisory body"},
                      FreeTextCase{"Q*", 1, "a wildcard over a one-character field"},
                      FreeTextCase{"Q* Z", 0, "longer than the last gate"},
                      FreeTextCase{"ZZZZZZZ", 0, "matches nothing"},
                      FreeTextCase{"", 1, "the empty text matches the first field"}));

}  // namespace

namespace {

// The filter keeps the texts of records it has read; it must never answer
// for a file other than the one they came from, even one of the same size
// opened under the same identity stamp.
TEST_F(SearchTest, KeptTextsNeverAnswerForAnotherFile) {
  // The two files differ only in that LEEDS and YORK change places. An answer taken from the first
  // file's texts would thus show up as 400001 where 400002 is expected.
  open({branch(400001, "HIGH STREET", "BANK", "LEEDS", "LS1 1AA"), branch(400002, "HIGH STREET", "BANK", "YORK", "YO1 1AA")});
  // These two searches also read the first file's records, one through the town field and one as
  // free text, so there are texts to be kept before the file changes.
  EXPECT_EQ(results("T=LEEDS"), (std::vector<long>{400001}));
  EXPECT_EQ(results("LEEDS,X=A"), (std::vector<long>{400001}));
  qev::resetEngineState();
  qevtest::TempDir other;
  qevbuild::DatasetSource s;
  s.branches = {branch(400001, "HIGH STREET", "BANK", "YORK", "LS1 1AA"), branch(400002, "HIGH STREET", "BANK", "LEEDS", "YO1 1AA")};
  std::string error;
  // The search tables are added to the source before the image is built from it.
  ASSERT_TRUE(qevbuild::addSearchTables(s, {}, {}, &error)) << error;
  const qevbuild::DatasetImage image = qevtest::build(s);
  // Equal size is a precondition of the test: with different sizes, the files could be told apart
  // by that alone.
  ASSERT_EQ(image.bacs.size(), image_.bacs.size());
  qevtest::writeImage(image, other);
  // The engine state has already been reset, so the searches below open the file in the new
  // directory. That directory belongs to a local object and must live until they are done.
  SetDataPath(other.path().c_str());
  EXPECT_EQ(results("T=LEEDS"), (std::vector<long>{400002}));
  EXPECT_EQ(results("LEEDS,X=A"), (std::vector<long>{400002}));
}

}  // namespace
