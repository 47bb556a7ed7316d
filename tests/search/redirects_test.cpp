// Sort-code redirects.
#include <gtest/gtest.h>

#include "search_fixture.h"

namespace {

using qevtest::SearchTest;

// Looks up replacement sort codes in a data set with one branch and five redirects. The first call
// checks the form of the text, finds the redirect and writes the target over the text; each next
// call goes on from where the previous one stopped, so it needs a successful first call before it.
// The tests cover the order of the targets, the accepted spellings, the texts refused, and that a
// running bank search is not disturbed.
class RedirectTest : public SearchTest {
 protected:
  void SetUp() override {
    SearchTest::SetUp();
    // The first four digits form the group: 1234 has three entries, 1235 and 1236 one each. The
    // two entries for 123456 are listed with one for 123499 between them, which must not be
    // returned as a target of 123456.
    open({qevtest::sampleBranch(123456)},
         {}, {{123456, 654321}, {123499, 111111}, {123456, 12345}, {123556, 222222}, {123600, 333333}});
  }
};

TEST_F(RedirectTest, TwoTargetsThenMinusSix) {
  char text[16] = "123456";
  ASSERT_EQ(GetFirstRedirect(text), QEV_OK);
  EXPECT_STREQ(text, "654321");
  ASSERT_EQ(GetNextRedirect(text), QEV_OK);
  EXPECT_STREQ(text, "012345") << "a target below 100000 keeps its leading zeros";
  EXPECT_EQ(GetNextRedirect(text), QEV_ERR_NO_MORE) << "123556 is in the next group";
  // The end is stable: asking again gives the same result, and the buffer still holds the last
  // target.
  EXPECT_EQ(GetNextRedirect(text), QEV_ERR_NO_MORE);
  EXPECT_STREQ(text, "012345");
}

TEST_F(RedirectTest, SeparatedFormsComeBackWithSpaces) {
  char dashed[16] = "12-34-56";
  ASSERT_EQ(GetFirstRedirect(dashed), QEV_OK);
  // Six digits and two spaces cover exactly the eight characters of the separated form, so the
  // text keeps its length and anything behind it keeps its place.
  EXPECT_STREQ(dashed, "654321  ");
  char spaced[16] = "12 34 99";
  ASSERT_EQ(GetFirstRedirect(spaced), QEV_OK);
  EXPECT_STREQ(spaced, "111111  ");
  // Only the first eight characters are the sort code; what follows stays.
  char longer[16] = "12-34-99 X";
  ASSERT_EQ(GetFirstRedirect(longer), QEV_OK);
  EXPECT_STREQ(longer, "111111   X");
  char shifted[16] = " 12 34 99";
  EXPECT_EQ(GetFirstRedirect(shifted), QEV_ERR_NO_MATCH) << "its first eight characters hold seven once trimmed";
}

struct RefusedCase {
  const char *text;
  long expected;
  const char *why;
};

class RedirectFormTest : public RedirectTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RedirectFormTest, OnlySortCodesAreLookedUp) {
  char text[32];
  std::strcpy(text, GetParam().text);
  EXPECT_EQ(GetFirstRedirect(text), GetParam().expected) << GetParam().why;
  if (GetParam().expected != QEV_OK) {
    EXPECT_STREQ(text, GetParam().text) << "the text is left as it was";
  }
}

// The two failures mean different things. QEV_ERR_NO_MATCH says that the text is not a sort code
// in an accepted form, while QEV_ERR_NO_MORE says that it is one but has no redirect, as with
// 123457 in group 1234.
INSTANTIATE_TEST_SUITE_P(Cases, RedirectFormTest,
                         ::testing::Values(RefusedCase{"12-34 56", QEV_ERR_NO_MATCH, "mixed separators"},
                                           RefusedCase{"1234-56", QEV_ERR_NO_MATCH, "seven characters"},
                                           RefusedCase{"12345", QEV_ERR_NO_MATCH, "five digits"},
                                           RefusedCase{"12345A", QEV_ERR_NO_MATCH, "a letter"},
                                           RefusedCase{"12-3A-56", QEV_ERR_NO_MATCH, "a letter between separators"},
                                           RefusedCase{"", QEV_ERR_NO_MATCH, "empty"},
                                           RefusedCase{"123457", QEV_ERR_NO_MORE, "a group without this sort code"},
                                           RefusedCase{"123500", QEV_ERR_NO_MORE, "no group: ends at 1236"},
                                           RefusedCase{"999999", QEV_ERR_NO_MORE, "after every group"},
                                           RefusedCase{"000000", QEV_ERR_NO_MORE, "before every group"},
                                           RefusedCase{"123600", QEV_OK, "the last group"}));

TEST_F(RedirectTest, RedirectsLeaveTheSearchAndRecordAlone) {
  SearchRec q = qevtest::lookupRequest("123456");
  long flags = 0;
  ASSERT_EQ(BankGetFirst(&q, &flags), QEV_OK);
  // The position and the decoded record belong to the bank search. They are compared after a
  // redirect lookup for another sort code, because a caller may look up redirects between two
  // steps of a search.
  const long returnPos = qev::UNIXtls.returnPos;
  char text[16] = "123556";
  ASSERT_EQ(GetFirstRedirect(text), QEV_OK);
  EXPECT_STREQ(text, "222222");
  EXPECT_EQ(qev::UNIXtls.returnPos, returnPos);
  EXPECT_EQ(qev::UNIXtls.crushed.sortCode, 123456);
  // Group 1235 has a single entry, so there is no target to write, and the null pointer gets the
  // ordinary end result.
  EXPECT_EQ(GetNextRedirect(nullptr), QEV_ERR_NO_MORE);
  EXPECT_EQ(GetFirstRedirect(nullptr), QEV_ERR_NO_MATCH);
}

TEST_F(SearchTest, ADataSetWithoutRedirectIndexHasNoRedirects) {
  // This data set is built from a branch alone, with no redirects added. The lookup must then
  // answer as for a sort code without a redirect, not with an error of its own.
  qevbuild::DatasetSource s;
  s.branches = {qevtest::sampleBranch(123456)};
  qevtest::writeImage(qevtest::build(s), dir_);
  SetDataPath(dir_.path().c_str());
  char text[16] = "000000";
  EXPECT_EQ(GetFirstRedirect(text), QEV_ERR_NO_MORE);
  EXPECT_EQ(GetNextRedirect(text), QEV_ERR_NO_MORE);
}

}  // namespace
