// ValidateCard and ValidCard on a small table: spaces, the check digit and
// its exemption, revision 130, first-range-decides and the length rule, test
// numbers, the BIN as the C library reads it, and the card classes.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>

#include "card_fixtures.h"

namespace {

using cardtest::CardTest;
using cardtest::withCheckDigit;
using cardtest::withWrongCheckDigit;

// Passes the check digit: the doubled places give 8 + 7 * 2 = 22 and the others 8, in all 30. Its
// BIN is 411111.
constexpr char kVisa[] = "4111111111111111";

// Gives each test below the same small table, installed afresh. dir_ belongs to the fixture, so
// the directory remains while the test body calls ValidateCard.
class ValidateCardOnExample : public CardTest {
 protected:
  void SetUp() override {
    CardTest::SetUp();
    cardtest::install(cardtest::sourceWith(cardtest::encode(cardtest::exampleGroups())), dir_);
  }
  qevtest::TempDir dir_;
};

// The number is a std::string because many rows build it with the check-digit helpers. The
// revision matters because 130 turns off both the check digit and the length test.
struct NumberCase {
  const char *why;
  long revision;
  std::string number;
  long expected;
};

// Shown by the test runner when a case fails.
std::ostream &operator<<(std::ostream &os, const NumberCase &c) { return os << c.why; }

class NumberTable : public ValidateCardOnExample, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(NumberTable, Result) {
  const NumberCase &c = GetParam();
  // The empty expiry date is accepted, so the number alone decides the result.
  EXPECT_EQ(ValidateCard(c.revision, c.number.c_str(), ""), c.expected) << c.why << ": " << c.number;
}

// The rows fix the order of the steps: cut to 30 characters, remove spaces, test the check digit,
// find the range, test the length. 4111-1111-1111-1111 shows that the check digit comes before the
// range: it gives -18 with revision 2, but -20 once revision 130 skips that test. In the cut row,
// 24 digits remain and sum to 3+7+1+9 = 20, which passes. All 29 would shift the doubling and sum
// to 6+5+5+9 = 25, which fails.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumberTable,
    ::testing::Values(
        NumberCase{"plain 16-digit Visa", 2, kVisa, 2},
        NumberCase{"Visa in four groups of four: spaces are removed", 2, "4111 1111 1111 1111", 2},
        NumberCase{"leading and trailing spaces", 2, "   4111111111111111   ", 2},
        NumberCase{"13-digit Visa, a permitted length", 2, "4222222222222", 2},
        NumberCase{"19-digit number in the Visa range: length not permitted", 2, withCheckDigit("411111111111111111"),
                   -18},
        NumberCase{"19 digits with revision 130: the length test is off", 130, withCheckDigit("411111111111111111"),
                   2},
        NumberCase{"last digit changed fails the check digit", 2, "4111111111111112", -18},
        NumberCase{"last digit changed with revision 130", 130, "4111111111111112", 2},
        NumberCase{"revision 0 keeps the checks", 0, "4111111111111112", -18},
        NumberCase{"revision 129 keeps the checks", 129, "4111111111111112", -18},
        NumberCase{"revision 131 keeps the checks", 131, "4111111111111112", -18},
        NumberCase{"hyphens are not digits", 2, "4111-1111-1111-1111", -18},
        NumberCase{"hyphens with revision 130: the BIN is 4111, in no range", 130, "4111-1111-1111-1111", -20},
        NumberCase{"Mastercard", 2, "5555555555554444", 1},
        NumberCase{"American Express, 15 digits", 2, "378282246310005", 3},
        NumberCase{"American Express, second range of the group", 2, "371449635398431", 3},
        NumberCase{"American Express with 16 digits", 2, withCheckDigit("378282246310005"), -18},
        NumberCase{"JCB", 2, "3530111333300000", 11},
        NumberCase{"Visa Debit range comes first: 16 digits", 2, withCheckDigit("446200000000000"), 5},
        NumberCase{"first range decides: 13 digits in Visa Debit's range are refused although a later group "
                   "has the same range with length 13",
                   2, withCheckDigit("446200000000"), -18},
        NumberCase{"first range decides: revision 130 takes Visa Debit's code", 130, withCheckDigit("446200000000"),
                   5},
        NumberCase{"564193 is exempt from the check digit", 2, withWrongCheckDigit("564193000000000"), 8},
        NumberCase{"564193 with a right check digit", 2, withCheckDigit("564193000000000"), 8},
        NumberCase{"564193 is not exempt from the length test", 2, withWrongCheckDigit("5641930000000000"), -18},
        NumberCase{"564192 is not exempt", 2, withWrongCheckDigit("564192000000000"), -18},
        NumberCase{"564194 is not exempt", 2, withWrongCheckDigit("564194000000000"), -18},
        NumberCase{"564193 exempt with spaces in the number", 2, "5641 9300 0000 0001", 8},
        NumberCase{"a group whose only length is 0: eight digits", 2, withCheckDigit("6759000"), 9},
        NumberCase{"a group whose only length is 0: 25 digits", 2, withCheckDigit("675900000000000000000000"), 9},
        NumberCase{"the second range of the any-length group", 2, withCheckDigit("58999900000"), 9},
        NumberCase{"a five-digit number has a five-digit BIN", 2, withCheckDigit("6759"), -20},
        NumberCase{"the empty number passes the check digit and finds no range", 2, "", -20},
        NumberCase{"spaces only: empty after trimming", 2, "     ", -20},
        NumberCase{"a BIN below every range", 2, withCheckDigit("100000000000000"), -20},
        NumberCase{"a BIN between ranges", 2, withCheckDigit("300000000000000"), -20},
        NumberCase{"a BIN above every range", 2, withCheckDigit("900000000000000"), -20},
        NumberCase{"letters fail the check digit", 2, "4111111111111ABC", -18},
        NumberCase{"a tab inside fails the check digit", 2, "41111111\t11111111", -18},
        NumberCase{"a byte above 127 fails the check digit", 2, "4111111111111\xB5" "11", -18},
        NumberCase{"only the first 30 characters are read", 2,
                   withCheckDigit("67590000000000000000000000000") + "99999999", 9},
        NumberCase{"the cut comes before the spaces are removed (29 digits would fail the check digit)", 2,
                   "6759 0000 0000 0000 0000 0000 " + std::string("00000"), 9},
        NumberCase{"a sign in front: the BIN is negative with revision 130", 130, "-411111111111111", -20},
        NumberCase{"a plus sign in front: the BIN reads 41111 with revision 130", 130, "+411111111111111", -20}));

// The same number passes or fails depending on where the spaces go.
TEST_F(ValidateCardOnExample, SpacesCountTowardsTheThirtyCharacters) {
  // Spaced in fours, the first 30 characters hold only 24 digits, and those
  // fail the check digit that the whole number passes.
  const std::string digits = withCheckDigit("675910000000000000000000");
  // A space follows each fourth digit, so 25 digits become 31 characters and the cut drops just
  // the check digit.
  std::string spaced;
  for (size_t i = 0; i < digits.size(); ++i) spaced += std::string(1, digits[i]) + (i % 4 == 3 ? " " : "");
  // Without a text longer than 30 characters nothing would be cut, and the last check would have
  // no meaning.
  ASSERT_GT(spaced.size(), 30u);
  // The digits alone stay within the limit and sum to 6+5+5+9+1 = 26, plus the check digit 4 makes
  // 30.
  EXPECT_EQ(ValidateCard(2, digits.c_str(), ""), 9);
  // The 24 digits left have the other doubling, 3+7+1+9+2 = 22, so they fail.
  EXPECT_EQ(ValidateCard(2, spaced.c_str(), ""), -18);
}

// A null number behaves like the empty one: it passes the check digit, reads as BIN 0 and finds no
// range. A null expiry date counts as none given.
TEST_F(ValidateCardOnExample, NullTextsReadAsEmpty) {
  EXPECT_EQ(ValidateCard(2, nullptr, nullptr), -20);
  EXPECT_EQ(ValidateCard(2, kVisa, nullptr), 2);
  EXPECT_EQ(ValidCard(nullptr, nullptr, 0), -20);
}

// The first three calls have a fault in both the date and the number, and the date's code is the
// one returned. The number's own -18 shows only when the date is accepted.
TEST_F(ValidateCardOnExample, ExpiryIsExaminedBeforeTheNumber) {
  EXPECT_EQ(ValidateCard(2, "4111111111111112", "13/15"), -15);
  EXPECT_EQ(ValidateCard(2, "4111111111111112", "05/13"), -16);
  EXPECT_EQ(ValidateCard(2, "", "12/12"), -16);
  EXPECT_EQ(ValidateCard(2, "4111111111111112", "06/13"), -18);
}

// Two accepted types and a refusal take turns, so a result or a text kept from one call would show
// up in the next.
TEST_F(ValidateCardOnExample, NothingPersistsBetweenCalls) {
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(ValidateCard(2, kVisa, ""), 2);
    EXPECT_EQ(ValidateCard(2, "5555555555554444", "06/13"), 1);
    EXPECT_EQ(ValidateCard(2, "4111111111111112", ""), -18);
  }
}

// Test numbers: 999, a selector and the rest of the number.
struct TestNumberCase {
  // Two digits, 01 to 11 in the table below. With 999 they make five characters, the same length
  // as the prefix that replaces them.
  const char *selector;
  const char *prefix;  // what replaces 999 and the selector
  // Counts the whole number with its check digit: 15 for the American Express row, 16 for the
  // others.
  size_t length;
  long expected;
};

// Shown by the test runner when a case fails.
std::ostream &operator<<(std::ostream &os, const TestNumberCase &c) { return os << c.selector; }

// Each row runs twice, with the testNumbers option and without it, on top of the example table.
class TestNumberTable : public ValidateCardOnExample, public ::testing::WithParamInterface<TestNumberCase> {};

// The number whose first five characters are `prefix`, padded with zeros to
// `length` digits and given a check digit.
std::string realNumber(const TestNumberCase &c) {
  // Five prefix characters and one check digit account for the 6: a length of 16 gets 10 zeros.
  // The length must be at least 6, because the subtraction is unsigned and would wrap.
  return withCheckDigit(c.prefix + std::string(c.length - 6, '0'));
}
std::string testNumber(const TestNumberCase &c) {
  // The check digit is kept from the real number, so it is right for the real prefix and not, in
  // general, for 999 and the selector.
  return std::string("999") + c.selector + realNumber(c).substr(5);
}

TEST_P(TestNumberTable, WithTheOptionTheRealPrefixIsTested) {
  const TestNumberCase &c = GetParam();
  // Settles first that the real number gives the expected type without the option, so a failure
  // below points to the substitution.
  ASSERT_EQ(ValidateCard(2, realNumber(c).c_str(), ""), c.expected) << realNumber(c);
  testNumbers = 1;
  EXPECT_EQ(ValidateCard(2, testNumber(c).c_str(), ""), c.expected) << testNumber(c);
  // Revision 130 skips the check digit but still needs a range, so this passes only if the prefix
  // is replaced there too.
  EXPECT_EQ(ValidateCard(130, testNumber(c).c_str(), ""), c.expected) << testNumber(c);
}

// Sets no option, so it relies on testNumbers being off when a test starts.
TEST_P(TestNumberTable, WithoutTheOptionTheNumberIsTakenAsItStands) {
  const TestNumberCase &c = GetParam();
  const long r = ValidateCard(2, testNumber(c).c_str(), "");
  // The check digit belongs to another prefix. If it fails the result is -18. If it happens to
  // fit, the lookup finds no range and the result is -20.
  EXPECT_TRUE(r == -18 || r == -20) << testNumber(c) << " gave " << r;
  // With the check digit out of the way, the result can only be the missing range.
  EXPECT_EQ(ValidateCard(130, testNumber(c).c_str(), ""), -20) << "BIN 999xxx is in no range";
}

// The expected code comes from the range that the real prefix falls in, so several selectors share
// one: 04, 05 and 06 all lead to type 9.
INSTANTIATE_TEST_SUITE_P(Selectors, TestNumberTable,
                         ::testing::Values(TestNumberCase{"01", "41373", 16, 2}, TestNumberCase{"02", "48440", 16, 2},
                                           TestNumberCase{"03", "47150", 16, 2}, TestNumberCase{"04", "67593", 16, 9},
                                           TestNumberCase{"05", "67672", 16, 9}, TestNumberCase{"06", "58999", 16, 9},
                                           TestNumberCase{"07", "49110", 16, 2}, TestNumberCase{"08", "55997", 16, 1},
                                           TestNumberCase{"09", "35284", 16, 11}, TestNumberCase{"10", "37978", 15, 3},
                                           TestNumberCase{"11", "49369", 16, 2}));

// Revision 130 is used so that a wrong check digit can't hide the outcome: an unreplaced 999
// prefix has to end in -20. The selectors lie just outside 01 to 11, far outside, or contain a
// letter.
TEST_F(ValidateCardOnExample, TestNumberSelectorsOutsideTheListChangeNothing) {
  testNumbers = 1;
  for (const char *selector : {"00", "12", "99", "0A", "A1"}) {
    const std::string n = std::string("999") + selector + "00000000000";
    EXPECT_EQ(ValidateCard(130, n.c_str(), ""), -20) << n;
  }
  // Here the text ends before a full selector. It has to be left alone, and its BIN, 999 or 9990,
  // is in no range.
  EXPECT_EQ(ValidateCard(130, "999", ""), -20);
  EXPECT_EQ(ValidateCard(130, "9990", ""), -20);
  // Not a test number: the option changes nothing.
  EXPECT_EQ(ValidateCard(2, kVisa, ""), 2);
}

TEST_F(ValidateCardOnExample, TestNumberSubstitutionFollowsSpaceRemoval) {
  testNumbers = 1;
  const std::string real = withCheckDigit("484400000000000");
  // The first space splits 999 from its selector, so the five characters 99902 stand together only
  // after the spaces are gone. They then become 48440, the start of the real number.
  const std::string spaced = "999 02" + real.substr(5, 4) + " " + real.substr(9);
  EXPECT_EQ(ValidateCard(2, spaced.c_str(), ""), 2) << spaced;
}

// Calls the substitution directly. It takes no account of the testNumbers option, which this test
// doesn't set.
TEST(ReplaceTestNumberPrefix, EveryEntry) {
  const char *const table[][2] = {{"01", "41373"}, {"02", "48440"}, {"03", "47150"}, {"04", "67593"},
                                  {"05", "67672"}, {"06", "58999"}, {"07", "49110"}, {"08", "55997"},
                                  {"09", "35284"}, {"10", "37978"}, {"11", "49369"}};
  for (const auto &row : table) {
    // The text is changed in place, so it needs a writable array. Old and new prefix are both five
    // characters long, so the digits after them keep their places.
    char n[32];
    std::snprintf(n, sizeof n, "999%s123456789", row[0]);
    qev::replaceTestNumberPrefix(n);
    EXPECT_EQ(std::string(n), std::string(row[1]) + "123456789") << row[0];
  }
  // The shortest text that can be replaced: 999 and a selector with nothing behind.
  char short1[] = "99901";
  qev::replaceTestNumberPrefix(short1);
  EXPECT_STREQ(short1, "41373");
  // A first part other than 999 is left alone although 01 follows it.
  char notTest[] = "99801123";
  qev::replaceTestNumberPrefix(notTest);
  EXPECT_STREQ(notTest, "99801123");
}

// The BIN: the first six characters as the C library's conversion reads them.
struct BinCase {
  // Passed to cardBIN as it stands. Spaces are not removed here, unlike in ValidateCard.
  const char *text;
  int32_t bin;
};

// Shown by the test runner when a case fails.
std::ostream &operator<<(std::ostream &os, const BinCase &c) { return os << c.text; }

class BinTable : public ::testing::TestWithParam<BinCase> {};

TEST_P(BinTable, Reads) { EXPECT_EQ(qev::cardBIN(GetParam().text), GetParam().bin) << GetParam().text; }

// The cut to six characters comes first, so 0000001 reads as 000000 and gives 0. Leading white
// space and a sign are skipped by the conversion but use up places: a tab before 41111 leaves only
// five digits. Conversion stops at the first character that isn't a digit, so 4111-1111 gives
// 4111, and a text with no leading number gives 0.
INSTANTIATE_TEST_SUITE_P(Cases, BinTable,
                         ::testing::Values(BinCase{"4111111111111111", 411111}, BinCase{"411111", 411111},
                                           BinCase{"41111", 41111}, BinCase{"", 0}, BinCase{"4111-1111", 4111},
                                           BinCase{"abc", 0}, BinCase{"a41111", 0}, BinCase{"+12345", 12345},
                                           BinCase{"-12345", -12345}, BinCase{"-", 0}, BinCase{"+-1", 0},
                                           BinCase{"--1", 0}, BinCase{"\t41111", 41111}, BinCase{"\n\r\v\f12", 12},
                                           BinCase{"000001", 1}, BinCase{"0000001", 0}, BinCase{"1234567890", 123456},
                                           BinCase{"12 345", 12}, BinCase{"\xB5" "12345", 0},
                                           BinCase{"999999", 999999}));

// Same value as for the empty text, so both lead to the same range lookup.
TEST(CardBIN, NullReadsAsZero) { EXPECT_EQ(qev::cardBIN(nullptr), 0); }

// ValidCard's classes.
struct ClassCase {
  // What ValidateCard returned: a card type when positive, an error when negative.
  long validateCard;
  // What ValidCard makes of it: a class from 1 to 4, or a negative code.
  long validCard;
};

// Shown by the test runner when a case fails.
std::ostream &operator<<(std::ostream &os, const ClassCase &c) { return os << c.validateCard; }

class ClassTable : public ::testing::TestWithParam<ClassCase> {};

TEST_P(ClassTable, Maps) {
  EXPECT_EQ(qev::cardClass(GetParam().validateCard), GetParam().validCard) << GetParam().validateCard;
}

// Negative codes and types 1 to 4 stay as they are. Types 5, 6 and 7 fold into 2, and 8 folds into
// 4. The other values listed, 0 among them, become -18, so from ValidCard that code can mean
// either a refused number or a type without a class.
INSTANTIATE_TEST_SUITE_P(Cases, ClassTable,
                         ::testing::Values(ClassCase{-20, -20}, ClassCase{-18, -18}, ClassCase{-16, -16},
                                           ClassCase{-15, -15}, ClassCase{-4, -4}, ClassCase{-1, -1},
                                           ClassCase{0, -18}, ClassCase{1, 1}, ClassCase{2, 2}, ClassCase{3, 3},
                                           ClassCase{4, 4}, ClassCase{5, 2}, ClassCase{6, 2}, ClassCase{7, 2},
                                           ClassCase{8, 4}, ClassCase{9, -18}, ClassCase{10, -18},
                                           ClassCase{11, -18}, ClassCase{12, -18}, ClassCase{13, -18},
                                           ClassCase{32767, -18}));

// Every card type through ValidCard: one group per code, each holding a
// range of its own, any length.
class ValidCardClasses : public CardTest {};

TEST_F(ValidCardClasses, EveryCodeThroughTheTable) {
  // Type 12 goes first, as in the other tables here, and the loop then skips it so that it isn't
  // added twice.
  std::vector<qevbuild::CardTypeGroup> groups = {{12, {0}, {{120000, 129999}}}};
  for (int32_t code = 1; code <= 14; ++code)
    if (code != 12) groups.push_back({code, {0}, {{code * 10000, code * 10000 + 9999}}});
  qevtest::TempDir dir;
  cardtest::install(cardtest::sourceWith(cardtest::encode(groups)), dir);
  // Indexed by card type. Entry 0 only fills the place before type 1.
  const long expected[15] = {0, 1, 2, 3, 4, 2, 2, 2, 4, -18, -18, -18, -18, -18, -18};
  for (int32_t code = 1; code <= 14; ++code) {
    char body[16];
    // Six padded digits and nine zeros make 15 characters, which with the terminator fill the
    // array exactly. The padding matters for types below 10: type 1 gives 010000, which reads as
    // BIN 10000, the start of its range 10000 to 19999.
    std::snprintf(body, sizeof body, "%06d000000000", code * 10000);
    const std::string n = withCheckDigit(body);
    EXPECT_EQ(ValidateCard(2, n.c_str(), ""), code) << n;
    EXPECT_EQ(ValidCard(n.c_str(), "", 0), expected[code]) << "card type " << code;
    EXPECT_EQ(ValidCard(n.c_str(), "", 12345), expected[code]) << "issueNo is not used";
  }
}

// The results are classes, not card types: a Visa Debit number gives 2 here and 5 from
// ValidateCard. International Maestro and JCB numbers are valid to ValidateCard, yet give -18 here
// because their types have no class.
TEST_F(ValidateCardOnExample, ValidCardRunsRevisionTwo) {
  EXPECT_EQ(ValidCard(kVisa, "", 0), 2);
  EXPECT_EQ(ValidCard("4111 1111 1111 1111", "06/13", 0), 2);
  EXPECT_EQ(ValidCard("5555555555554444", "", 0), 1);
  EXPECT_EQ(ValidCard("378282246310005", "", 0), 3);
  EXPECT_EQ(ValidCard(withCheckDigit("446200000000000").c_str(), "", 0), 2);  // Visa Debit
  EXPECT_EQ(ValidCard(withCheckDigit("564182000000000").c_str(), "", 0), 4);  // UK Maestro
  EXPECT_EQ(ValidCard(withCheckDigit("6759000").c_str(), "", 0), -18);        // International Maestro
  EXPECT_EQ(ValidCard("3530111333300000", "", 0), -18);                       // JCB
  // The checks stay on, unlike revision 130.
  EXPECT_EQ(ValidCard("4111111111111112", "", 0), -18);
  EXPECT_EQ(ValidCard("4111-1111-1111-1111", "", 0), -18);
  // Errors pass through.
  EXPECT_EQ(ValidCard(kVisa, "05/13", 0), -16);
  EXPECT_EQ(ValidCard(kVisa, "01/19", 0), -15);
  EXPECT_EQ(ValidCard(withCheckDigit("100000000000000").c_str(), "", 0), -20);
}

// A range that holds 0 catches the empty number.
TEST_F(CardTest, EmptyNumberMatchesARangeThatHoldsZero) {
  // The table is built here because the example table has no range that holds 0.
  qevtest::TempDir dir;
  cardtest::install(cardtest::sourceWith(cardtest::encode({{12, {0}, {{0, 0}}}, {2, {16}, {{400000, 499999}}}})),
                    dir);
  // The empty number reads as BIN 0, which lies in the range 0 to 0. The group's only length is 0,
  // which permits any length.
  EXPECT_EQ(ValidateCard(2, "", ""), 12);
  EXPECT_EQ(ValidateCard(2, "   ", ""), 12);
  // The range for 0 takes nothing from other numbers: BIN 411111 passes it by and matches the
  // second group.
  EXPECT_EQ(ValidateCard(2, kVisa, ""), 2);
}

TEST_F(CardTest, LengthsUpToNineInAGroup) {
  qevtest::TempDir dir;
  // The first group has no ranges and so matches nothing. It is there because a table starts with
  // card type 12. The second group lists nine lengths, and the calls below try the first, the last
  // and one on either side.
  cardtest::install(
      cardtest::sourceWith(cardtest::encode({{12, {0}, {}}, {9, {7, 8, 9, 10, 11, 12, 13, 14, 15}, {{600000, 699999}}}})),
      dir);
  EXPECT_EQ(ValidateCard(2, withCheckDigit("600000").c_str(), ""), 9);          // 7, the first
  EXPECT_EQ(ValidateCard(2, withCheckDigit("60000000000000").c_str(), ""), 9);  // 15, the ninth
  // 16 digits, one more than the longest length in the list, so the range matches and the length
  // is refused.
  EXPECT_EQ(ValidateCard(2, withCheckDigit("600000000000000").c_str(), ""), -18);
  EXPECT_EQ(ValidateCard(2, withCheckDigit("60000").c_str(), ""), -18);  // six digits: in range, length 6
  EXPECT_EQ(ValidateCard(2, withCheckDigit("6000").c_str(), ""), -20);   // five digits: BIN 6000x
}

}  // namespace
