// The expiry rules at a fixed date, directly and through ValidateCard.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "card_fixtures.h"

namespace {

using cardtest::CardTest;
using cardtest::kExampleToday;

// Two tables pin the expiry rules at chosen dates, and two further tests tie them to the clock.
// ExpiryCase rows go through ValidateCard with one valid number, so an accepted date shows as card
// type 2 and a refused one as -15 or -16. RuleCase rows call checkExpiry with the date passed in,
// where acceptance is 0. The first table relies on the date that the CardTest fixture holds in
// today_; the local clock test has to drop that date before it asks for today.
struct ExpiryCase {
  const char *eDate;  // as the caller passes it
  long expected;      // ValidateCard with a valid Visa number, today 15 June 2013
  const char *why;
};

// Shown by the test runner when a case fails.
std::ostream &operator<<(std::ostream &os, const ExpiryCase &c) { return os << c.why; }

class ExpiryTable : public CardTest, public ::testing::WithParamInterface<ExpiryCase> {
 protected:
  void SetUp() override {
    CardTest::SetUp();
    cardtest::install(cardtest::sourceWith(cardtest::encode(cardtest::exampleGroups())), dir_);
  }
  // A member rather than a local of SetUp, so that the directory object lives until the test body
  // has finished with the data installed in it.
  qevtest::TempDir dir_;
};

TEST_P(ExpiryTable, AtFifteenJune2013) {
  const ExpiryCase &c = GetParam();
  EXPECT_EQ(ValidateCard(2, "4111 1111 1111 1111", c.eDate), c.expected) << c.why << ": \"" << c.eDate << "\"";
}

// The text is cut to five characters before it is trimmed, so leading spaces cost digits: " 06/13"
// becomes " 06/1", June 2001, and gives -16, while "6/ 13" fits and reads 13. The five-year limit
// counts calendar years: from June 2013, 12/18 passes (18 - 13 = 5) and 01/19 does not. An empty
// year reads as 00 and is merely expired, but an empty month is malformed. The byte \xB6 is the
// digit 6 with its top bit set, so it catches a reader that drops that bit.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExpiryTable,
    ::testing::Values(
        ExpiryCase{"", 2, "no expiry date"},
        ExpiryCase{"     ", 2, "spaces only: empty after trimming"},
        ExpiryCase{"06/13", 2, "expires this month: accepted"},
        ExpiryCase{"07/13", 2, "next month"},
        ExpiryCase{"12/13", 2, "later this year"},
        ExpiryCase{"05/13", -16, "last month"},
        ExpiryCase{"01/13", -16, "earlier this year"},
        ExpiryCase{"12/12", -16, "last year"},
        ExpiryCase{"01/14", 2, "next year, a month before this one"},
        ExpiryCase{"12/18", 2, "five years ahead"},
        ExpiryCase{"01/19", -15, "six years ahead"},
        ExpiryCase{"12/99", -15, "far ahead"},
        ExpiryCase{"13/15", -15, "month 13"},
        ExpiryCase{"00/15", -15, "month 0"},
        ExpiryCase{"12/", -16, "the empty year reads as 00"},
        ExpiryCase{"1/15", 2, "a one-digit month"},
        ExpiryCase{"1/5", -16, "a one-digit year is year 5"},
        ExpiryCase{"6/013", 2, "a three-digit year that reads 13"},
        ExpiryCase{"6/100", -15, "a year above 99"},
        ExpiryCase{"01/2015", -15, "cut to 01/20: more than five years ahead"},
        ExpiryCase{"06/13xyz", 2, "cut to 06/13"},
        ExpiryCase{" 06/13", -16, "cut to \" 06/1\": year 1"},
        ExpiryCase{"  06/13", -16, "cut to \"  06/\": the empty year"},
        ExpiryCase{"6 /13", 2, "the month is trimmed"},
        ExpiryCase{"6/ 13", 2, "the year is trimmed"},
        ExpiryCase{"06 /13", -16, "cut to \"06 /1\": year 1"},
        ExpiryCase{"0613", -15, "no slash"},
        ExpiryCase{"06-13", -15, "a hyphen is not a slash"},
        ExpiryCase{"/13", -15, "no month"},
        ExpiryCase{"/", -15, "a slash only"},
        ExpiryCase{"6/1/3", -15, "a second slash is part of the year"},
        ExpiryCase{"+6/15", -15, "a sign in the month"},
        ExpiryCase{"06/+5", -15, "a sign in the year"},
        ExpiryCase{"06/-1", -15, "a negative year"},
        ExpiryCase{"O6/15", -15, "a letter O in the month"},
        ExpiryCase{"06/1O", -15, "a letter O in the year"},
        ExpiryCase{"0\t/15", -15, "a tab stays in the month"},
        ExpiryCase{"\xB6/15", -15, "a byte above 127 in the month"},
        ExpiryCase{"006/1", -16, "a three-digit month that reads 6, year 1"}));

// The date has the year first: {2013, 6} is June 2013.
struct RuleCase {
  qev::CardDate today;
  const char *expiry;
  long expected;
};

// Shown by the test runner when a case fails.
std::ostream &operator<<(std::ostream &os, const RuleCase &c) { return os << c.expiry; }

class ExpiryRule : public ::testing::TestWithParam<RuleCase> {};

TEST_P(ExpiryRule, AgainstToday) {
  const RuleCase &c = GetParam();
  EXPECT_EQ(qev::checkExpiry(c.expiry, c.today), c.expected)
      << c.expiry << " on " << c.today.month << "/" << c.today.year;
}

// These rows sit on the edges of the window. From January 2000, 12/05 passes and 01/06 is a year
// too far. Two digits stay in the 2000s: in December 2099, 01/00 means January 2000 and is
// expired, not a month ahead.
INSTANTIATE_TEST_SUITE_P(
    Dates, ExpiryRule,
    ::testing::Values(RuleCase{{2013, 6}, "06/13", 0}, RuleCase{{2013, 6}, "05/13", -16},
                      RuleCase{{2013, 1}, "01/13", 0}, RuleCase{{2013, 12}, "11/13", -16},
                      RuleCase{{2013, 12}, "12/13", 0}, RuleCase{{2013, 12}, "01/14", 0},
                      RuleCase{{2000, 1}, "01/00", 0}, RuleCase{{2000, 1}, "12/05", 0},
                      RuleCase{{2000, 1}, "01/06", -15}, RuleCase{{2094, 3}, "12/99", 0},
                      RuleCase{{2094, 3}, "02/94", -16}, RuleCase{{2099, 12}, "12/99", 0},
                      RuleCase{{2099, 12}, "11/99", -16}, RuleCase{{2099, 12}, "01/00", -16},
                      RuleCase{{2030, 7}, "07/35", 0}, RuleCase{{2030, 7}, "07/36", -15},
                      RuleCase{{2030, 7}, "12/29", -16}, RuleCase{{2030, 7}, "06/30", -16},
                      RuleCase{{2030, 7}, "too long", -15}));

TEST(CardToday, APlatformTableFixesTheDateAndReleasesIt) {
  {
    const qevtest::FixedToday fixed({2013, 6, 15});
    EXPECT_EQ(qev::cardToday().year, 2013);
    EXPECT_EQ(qev::cardToday().month, 6);
  }
  // The block above has ended and destroyed the fixed date, so this reads the clock.
  const qev::CardDate now = qev::cardToday();
  // The real date is unknown here, so bounds stand in for it; a year still stuck at 2013 would
  // fail this one.
  EXPECT_GE(now.year, 2024);
  EXPECT_GE(now.month, 1);
  EXPECT_LE(now.month, 12);
}

// A card that expires in the local clock's own month is accepted, one that
// expired last year is not, whatever the day the test runs.
TEST_F(CardTest, AgainstTheLocalClock) {
  today_.reset();
  qevtest::TempDir dir;
  cardtest::install(cardtest::sourceWith(cardtest::encode(cardtest::exampleGroups())), dir);
  const qev::CardDate now = qev::cardToday();
  char thisMonth[8], lastYear[8];
  std::snprintf(thisMonth, sizeof thisMonth, "%02d/%02d", now.month, (now.year - 2000) % 100);
  // Subtracting 2001 gives the previous year: for 2025, 24, with the month unchanged.
  std::snprintf(lastYear, sizeof lastYear, "%02d/%02d", now.month, (now.year - 2001) % 100);
  EXPECT_EQ(ValidateCard(2, "4111111111111111", thisMonth), 2) << thisMonth;
  EXPECT_EQ(ValidateCard(2, "4111111111111111", lastYear), -16) << lastYear;
}

}  // namespace
