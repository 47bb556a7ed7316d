// Roll-number format rules: each rule's accepted and refused forms, the
// rules that rewrite the roll number, and the position tests under them.
#include <cstring>
#include <string>

#include "validation_fixtures.h"

namespace {

// Builds a building record in which nothing but the rule code is set. All other bytes are zeroed
// first, so no test depends on leftover stack contents. The code is stored in one byte, so rules
// run from 0 to 255.
ValidationBuildingRec withRule(int rule) {
  ValidationBuildingRec r;
  std::memset(&r, 0, sizeof r);
  r.rollNumber = static_cast<unsigned char>(rule);
  return r;
}

// A roll number, the rule it is tried under and whether that rule takes it.
struct RollCase {
  int rule;
  const char *rollNo;
  bool accepted;
  const char *why;
};

class RollRules : public ::testing::TestWithParam<RollCase> {};

TEST_P(RollRules, AcceptsOnlyItsForms) {
  const RollCase &c = GetParam();
  // The roll number is copied into a writable array because some rules rewrite it in place, which
  // a string literal does not allow. The array is longer than any case here, so no rewrite is cut;
  // its full size is passed as the limit.
  char buf[64];
  std::strcpy(buf, c.rollNo);
  // Any result other than 0 means accepted, so the tests compare with 0 and not with a particular
  // value.
  EXPECT_EQ(qev::ValidateRollNumber(buf, withRule(c.rule), sizeof buf) != 0, c.accepted)
      << "rule " << c.rule << " \"" << c.rollNo << "\": " << c.why;
}

// Rule 0 stands for a building without roll numbers and refuses nothing. Codes 8, 27 and those
// above 28 also have no form to check, so a code newer than these rules lets the roll number
// through.
INSTANTIATE_TEST_SUITE_P(
    AnyForm, RollRules,
    ::testing::Values(RollCase{0, "anything at all", true, "no roll numbers: no rule"},
                      RollCase{1, "", true, "roll numbers without a rule"},
                      RollCase{1, "ab/12-?", true, "roll numbers without a rule"},
                      RollCase{8, "ZZ 99", true, "rule 8 accepts anything"},
                      RollCase{27, "12", true, "rule 27 accepts anything"},
                      RollCase{29, "12", true, "a code above 28 accepts anything"},
                      RollCase{255, "x", true, "the largest code accepts anything"}));

// The form is 1 + 8 + 3 = 12 characters. Upper and lower case are treated differently within it:
// the first character must be one of the capitals A, D, H, K, R and W, while the last three may be
// letters of either case.
INSTANTIATE_TEST_SUITE_P(
    Rule2, RollRules,
    ::testing::Values(RollCase{2, "A12345678BCD", true, "A, eight digits, three letters"},
                      RollCase{2, "X12345678abc", true, "lower-case letters count as letters"},
                      RollCase{2, "D12345678XYZ", true, "D is one of the first letters"},
                      RollCase{2, "H12345678XYZ", true, "H"},
                      RollCase{2, "K12345678XYZ", true, "K"},
                      RollCase{2, "R12345678XYZ", true, "R"},
                      RollCase{2, "W12345678XYZ", true, "W"},
                      RollCase{2, "A12345678123", false, "three digits at the end"},
                      RollCase{2, "B12345678BCD", false, "B is not a first letter"},
                      RollCase{2, "a12345678BCD", false, "the first letter is a capital"},
                      RollCase{2, "A1234567BCD", false, "11 characters"},
                      RollCase{2, "A1234567XBCD", false, "a letter among the digits"}));

// These rules differ in the lengths they allow, so most refusals are one digit too short or too
// long. Rule 9 takes 8 or 9 digits, but rule 13 takes 6 or 9 and nothing between, which is why 7
// digits is tried there. Rule 18 also looks at the first digit, which must be 2 or 5.
INSTANTIATE_TEST_SUITE_P(
    DigitRules, RollRules,
    ::testing::Values(RollCase{3, "12345678", true, "8 digits"}, RollCase{3, "1234567", false, "7 digits"},
                      RollCase{3, "1234567A", false, "a letter"}, RollCase{3, "123456789", false, "9 digits"},
                      RollCase{4, "1234567890", true, "10 digits"}, RollCase{4, "123456789", false, "9 digits"},
                      RollCase{5, "12345678901", true, "11 digits"},
                      RollCase{5, "1234567890", false, "10 digits"},
                      RollCase{9, "12345678", true, "8 digits"}, RollCase{9, "123456789", true, "9 digits"},
                      RollCase{9, "1234567890", false, "10 digits"}, RollCase{9, "1234567", false, "7 digits"},
                      RollCase{10, "1234567890123456", true, "16 digits"},
                      RollCase{10, "123456789012345", false, "15 digits"},
                      RollCase{13, "123456", true, "6 digits"}, RollCase{13, "123456789", true, "9 digits"},
                      RollCase{13, "1234567", false, "7 digits"}, RollCase{13, "12345X", false, "a letter"},
                      RollCase{14, "123456789", true, "9 digits"}, RollCase{14, "12345678", false, "8 digits"},
                      RollCase{16, "12345678", true, "8 digits"}, RollCase{16, "1234 678", false, "a space"},
                      RollCase{18, "2123456789", true, "10 digits starting 2"},
                      RollCase{18, "5123456789", true, "10 digits starting 5"},
                      RollCase{18, "3123456789", false, "10 digits starting 3"},
                      RollCase{18, "212345678", false, "9 digits"},
                      RollCase{28, "1234567890", true, "10 digits"},
                      RollCase{28, "123456789X", false, "an X"}));

// Positions in the case texts count from 1. Both rules want three digits, a letter, a letter or a
// space, and six digits; rule 6 adds a closing letter. That makes 12 characters for rule 6 and 11
// for rule 7, so a number that fits one is refused by the other.
INSTANTIATE_TEST_SUITE_P(
    Rules6And7, RollRules,
    ::testing::Values(RollCase{6, "123AB123456C", true, "digits, two letters, digits, a letter"},
                      RollCase{6, "123A 123456c", true, "a space in position 5"},
                      RollCase{6, "123AB1234567", false, "a digit in position 12"},
                      RollCase{6, "1234B123456C", false, "a digit in position 4"},
                      RollCase{6, "123A-123456C", false, "a hyphen in position 5"},
                      RollCase{6, "123AB123456", false, "11 characters"},
                      RollCase{7, "123AB123456", true, "digits, two letters, digits"},
                      RollCase{7, "123a 123456", true, "a space in position 5"},
                      RollCase{7, "123AB12345X", false, "a letter in position 11"},
                      RollCase{7, "12AAB123456", false, "a letter in position 3"},
                      RollCase{7, "123AB123456C", false, "12 characters"}));

// Rule 12 takes nine digits followed by a digit or X. Rule 11 takes that too, and also an
// eleven-character form in which X comes tenth and a digit last; eleven plain digits do not fit
// it. Rule 24 takes the ten-character form or the same characters with hyphens after the fourth
// and ninth, 12 in all. X must be a capital under all three.
INSTANTIATE_TEST_SUITE_P(
    CheckCharacterRules, RollRules,
    ::testing::Values(RollCase{11, "123456789X", true, "nine digits and X"},
                      RollCase{11, "1234567890", true, "ten digits"},
                      RollCase{11, "123456789X1", true, "nine digits, X and a digit"},
                      RollCase{11, "1234567890X", false, "ten digits and X"},
                      RollCase{11, "123456789x", false, "a lower-case x is not X"},
                      RollCase{11, "12345678901", false, "eleven digits"},
                      RollCase{11, "123456789XX", false, "X and X"},
                      RollCase{12, "123456789X", true, "nine digits and X"},
                      RollCase{12, "1234567890", true, "ten digits"},
                      RollCase{12, "123456789X1", false, "11 characters"},
                      RollCase{12, "12345678AX", false, "a letter among the digits"},
                      RollCase{24, "1234-56789-X", true, "4 digits, -, 5 digits, -, X"},
                      RollCase{24, "1234-56789-0", true, "4 digits, -, 5 digits, -, a digit"},
                      RollCase{24, "123456789X", true, "nine digits and X"},
                      RollCase{24, "1234567890", true, "ten digits"},
                      RollCase{24, "1234-56789-x", false, "a lower-case x"},
                      RollCase{24, "1234/56789-0", false, "a slash for the first hyphen"},
                      RollCase{24, "1234-5678-90", false, "the second hyphen one early"},
                      RollCase{24, "123456789x", false, "a lower-case x at the end"}));

// Rule 15 has two forms, 2 + 7 + 3 = 12 and 3 + 7 + 3 = 13 characters; rules 17 and 26 take just
// the longer one. Rule 21 takes nine digits or either of two forms of 13 characters. A912345678DEF
// fails the three-letter form at its second character but fits the other, where any character may
// stand there, so both forms must be tried before refusing.
INSTANTIATE_TEST_SUITE_P(
    LetterRules, RollRules,
    ::testing::Values(RollCase{15, "AB1234567CDE", true, "2 letters, 7 digits, 3 letters"},
                      RollCase{15, "ABC1234567DEF", true, "3 letters, 7 digits, 3 letters"},
                      RollCase{15, "AB12345678DE", false, "8 digits and 2 letters"},
                      RollCase{15, "A1B234567CDE", false, "a digit in position 2"},
                      RollCase{15, "ABC1234567DE1", false, "a digit at the end"},
                      RollCase{17, "abc1234567def", true, "3 letters, 7 digits, 3 letters"},
                      RollCase{17, "AB1234567CDE", false, "12 characters"},
                      RollCase{17, "ABC123456XDEF", false, "a letter among the digits"},
                      RollCase{26, "ABC1234567DEF", true, "3 letters, 7 digits, 3 letters"},
                      RollCase{26, "AB41234567DEF", false, "a digit in position 3"},
                      RollCase{26, "ABC1234567DE", false, "12 characters"},
                      RollCase{21, "123456789", true, "9 digits"},
                      RollCase{21, "ABC1234567DEF", true, "3 letters, 7 digits, 3 letters"},
                      RollCase{21, "A/12345678DEF", true, "a letter, any character, 8 digits, 3 letters"},
                      RollCase{21, "A912345678DEF", true, "a letter, a digit, 8 digits, 3 letters"},
                      RollCase{21, "1/12345678DEF", false, "a digit first"},
                      RollCase{21, "A/12345678DE1", false, "a digit at the end"},
                      RollCase{21, "ABC123456XDEF", false, "a letter among the digits"},
                      RollCase{21, "12345678", false, "8 digits"}));

// Rule 19 takes all that rule 20 takes, plus the two slash forms. The lengths are distinct: 10, 15
// and 17 characters for the hyphen forms, 13 and 14 for the slash forms. Several refusals, such as
// 12345-6789 and 123/123456789, have a permitted length and a misplaced separator, so a length
// test alone would not catch them.
INSTANTIATE_TEST_SUITE_P(
    SeparatorRules, RollRules,
    ::testing::Values(RollCase{20, "123456-789", true, "6 digits, -, 3 digits"},
                      RollCase{20, "12-345678-90123", true, "2, -, 6, -, 5 digits"},
                      RollCase{20, "123-4-56789012-34", true, "3, -, 1, -, 8, -, 2 digits"},
                      RollCase{20, "1234/12345678", false, "the slash form belongs to rule 19 only"},
                      RollCase{20, "123456/789", false, "a slash for the hyphen"},
                      RollCase{20, "12345-6789", false, "the hyphen one early"},
                      RollCase{20, "12-345678-9012X", false, "a letter at the end"},
                      RollCase{20, "123-4-56789012/34", false, "a slash for the third hyphen"},
                      RollCase{20, "1234567890", false, "10 digits"},
                      RollCase{19, "1234/12345678", true, "4 digits, /, 8 digits"},
                      RollCase{19, "1234/123456789", true, "4 digits, /, 9 digits"},
                      RollCase{19, "123456-789", true, "the first form of rule 20"},
                      RollCase{19, "12-345678-90123", true, "the second form of rule 20"},
                      RollCase{19, "123-4-56789012-34", true, "the third form of rule 20"},
                      RollCase{19, "1234-12345678", false, "a hyphen for the slash"},
                      RollCase{19, "123/123456789", false, "the slash one early"},
                      RollCase{19, "1234/1234567", false, "12 characters"}));

// Rules that rewrite the roll number in place.
struct RewriteCase {
  // after is the text the buffer must hold when the call returns. It is checked for refused
  // numbers too, since a rule may change the buffer and still refuse.
  int rule;
  const char *rollNo;
  bool accepted;
  const char *after;
  const char *why;
};

class RollRewrites : public ::testing::TestWithParam<RewriteCase> {};

TEST_P(RollRewrites, RewritesInPlace) {
  const RewriteCase &c = GetParam();
  char buf[64];
  // The copy goes into 64 bytes, which leaves room for the ten characters of rule 22 and the extra
  // 0 of rule 25.
  std::strcpy(buf, c.rollNo);
  EXPECT_EQ(qev::ValidateRollNumber(buf, withRule(c.rule), sizeof buf) != 0, c.accepted) << c.why;
  EXPECT_STREQ(buf, c.after) << c.why;
}

// The order of test and rewrite differs by rule. Rule 22 tests first, so a refused number stays as
// it was. Rules 23 and 25 rewrite first: 1234567X-01 has the 11 characters ending in -01, is cut
// to 1234567X and then fails the digit test, leaving the cut text behind. Rule 22 must also cope
// with 9999999999, which is above the 32-bit limit of 4294967295.
INSTANTIATE_TEST_SUITE_P(
    Cases, RollRewrites,
    ::testing::Values(
        RewriteCase{22, "12345", true, "     12345", "five digits right-aligned in ten"},
        RewriteCase{22, "0001234567", true, "   1234567", "leading zeros are dropped"},
        RewriteCase{22, "", true, "         0", "no digits at all pass as 0"},
        RewriteCase{22, "0000000000", true, "         0", "all zeros"},
        RewriteCase{22, "9999999999", true, "9999999999", "ten digits beyond 32 bits stay as written"},
        RewriteCase{22, "12345678901", false, "12345678901", "eleven digits fail and stay"},
        RewriteCase{22, "12 45", false, "12 45", "a space is not a digit"},
        RewriteCase{23, "12345678-01", true, "12345678", "cut to its eight digits"},
        RewriteCase{23, "12345678", true, "12345678", "eight digits"},
        RewriteCase{23, "12345678-02", false, "12345678-02", "-02 is not cut"},
        RewriteCase{23, "1234567X-01", false, "1234567X", "cut, then not eight digits"},
        RewriteCase{23, "123456789-01", false, "123456789-01", "12 characters are not cut"},
        RewriteCase{25, "12345678", true, "012345678", "eight digits get a 0 in front"},
        RewriteCase{25, "123456789", true, "123456789", "nine digits"},
        RewriteCase{25, "1234567A", false, "01234567A", "the 0 goes in front before the test"},
        RewriteCase{25, "1234567", false, "1234567", "seven digits"}));

TEST(RollRewriteBuffers, ARewriteIsCutToTheBuffer) {
  // Seven bytes hold six characters and the terminator. The ten-character result is five spaces
  // and 12345, so the buffer keeps the spaces and the 1. The number is still accepted, because its
  // digits were tested before the rewrite.
  char small[7] = "12345";
  EXPECT_NE(qev::ValidateRollNumber(small, withRule(22), sizeof small), 0);
  EXPECT_STREQ(small, "     1");  // the first six of "     12345"
  // Seven digits are not the eight that rule 25 extends, so this number is refused whatever the
  // size of the buffer.
  char nine[9] = "1234567";
  EXPECT_EQ(qev::ValidateRollNumber(nine, withRule(25), sizeof nine), 0);
  // Eight digits and the terminator fill the array, and the added 0 would need a tenth byte. The
  // last digit is lost, eight digits remain, and the rule wants nine. The same number passes in
  // the 64-byte buffer above, so a caller must leave room for ten bytes under this rule.
  char exact[9] = "12345678";
  EXPECT_EQ(qev::ValidateRollNumber(exact, withRule(25), sizeof exact), 0);
  EXPECT_STREQ(exact, "01234567");  // 0 in front, cut to the buffer: no longer nine digits
}

TEST(RollRewriteBuffers, NullRollNumberReadsAsEmpty) {
  // With a null pointer and size 0 there is nothing to write to, so just the verdict counts. It is
  // the same as for an empty text: rule 22 reads it as 0 and accepts, rule 3 misses its eight
  // digits, and rule 1 has no form to check.
  EXPECT_NE(qev::ValidateRollNumber(nullptr, withRule(22), 0), 0);
  EXPECT_EQ(qev::ValidateRollNumber(nullptr, withRule(3), 0), 0);
  EXPECT_NE(qev::ValidateRollNumber(nullptr, withRule(1), 0), 0);
}

// start and end count from 0 and end is included, so 0 to 1 covers two characters. alpha and digit
// are the expected answers of the two functions for the same range.
struct PortionCase {
  const char *str;
  long start, end;
  long alpha, digit;
  const char *why;
};

class Portions : public ::testing::TestWithParam<PortionCase> {};

// Both functions are run on each range, so a case also shows that a character accepted by one is
// refused by the other.
TEST_P(Portions, TestEveryCharacterOfTheRange) {
  const PortionCase &c = GetParam();
  EXPECT_EQ(qev::isalphaPortion(c.str, c.start, c.end), c.alpha) << c.why;
  EXPECT_EQ(qev::isdigitPortion(c.str, c.start, c.end), c.digit) << c.why;
}

// A start above the end makes the range empty, and both tests pass because no character fails. A
// range that leaves the text at either side fails both. The characters [ ` { @ stand directly next
// to Z, a, z and A in ASCII, and / and : next to 0 and 9, so a bound that is off by one shows up
// here.
INSTANTIATE_TEST_SUITE_P(
    Cases, Portions,
    ::testing::Values(PortionCase{"ab12", 0, 1, 1, 0, "two letters"},
                      PortionCase{"ab12", 2, 3, 0, 1, "two digits"},
                      PortionCase{"ab12", 1, 2, 0, 0, "a letter and a digit"},
                      PortionCase{"ab12", 3, 2, 1, 1, "an empty range passes both"},
                      PortionCase{"AZaz", 0, 3, 1, 0, "both cases"},
                      PortionCase{"ab12", 2, 9, 0, 0, "a range past the end of the text"},
                      PortionCase{"ab", 5, 6, 0, 0, "a range wholly past the end"},
                      PortionCase{"\xC4\xE9", 0, 1, 0, 0, "bytes above 127 are not letters"},
                      PortionCase{"[`{@", 0, 3, 0, 0, "the neighbours of the letters"},
                      PortionCase{"/:", 0, 1, 0, 0, "the neighbours of the digits"},
                      PortionCase{"12", -1, 1, 0, 0, "a negative start"}));

TEST(PortionNull, NullTextHoldsOnlyTheEmptyRange) {
  // The range 0 to 0 includes one character, which a null text does not have, so the test fails.
  EXPECT_EQ(qev::isalphaPortion(nullptr, 0, 0), 0);
  // The range 1 to 0 is empty and passes even without a text.
  EXPECT_EQ(qev::isdigitPortion(nullptr, 1, 0), 1);
}

}  // namespace
