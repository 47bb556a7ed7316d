// The Luhn check-digit test.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "card_fixtures.h"

namespace {

// Each case runs through the exported luhnCheck and through qev::luhnCheck, so the two have to
// agree. A result of 1 means that the digits pass, 0 that they don't.
struct LuhnCase {
  const char *number;
  long expected;
  const char *why;
};

// Shown by the test runner when a case fails.
std::ostream &operator<<(std::ostream &os, const LuhnCase &c) { return os << c.why; }

class LuhnTable : public ::testing::TestWithParam<LuhnCase> {};

TEST_P(LuhnTable, Exported) {
  const LuhnCase &c = GetParam();
  EXPECT_EQ(luhnCheck(c.number), c.expected) << c.why << ": " << c.number;
}

TEST_P(LuhnTable, Internal) {
  const LuhnCase &c = GetParam();
  EXPECT_EQ(qev::luhnCheck(c.number), c.expected) << c.why << ": " << c.number;
}

// Doubling starts at the second digit from the right, so the length decides whether the first
// digit is doubled. For 79927398713 the digits from the right count 3+2+7+7+9+6+7+4+9+9+7 = 70, a
// multiple of 10. Ending in 0 the sum is 67 and in 1 it is 68, so both fail. Spaces are refused
// here because ValidateCard removes them before the check.
INSTANTIATE_TEST_SUITE_P(
    Cases, LuhnTable,
    ::testing::Values(
        LuhnCase{"79927398713", 1, "the textbook example, odd length"},
        LuhnCase{"79927398710", 0, "the textbook example with a wrong check digit"},
        LuhnCase{"79927398711", 0, "off by one"},
        LuhnCase{"4111111111111111", 1, "16 digits: the first digit is doubled"},
        LuhnCase{"4111111111111112", 0, "16 digits, last digit changed"},
        LuhnCase{"378282246310005", 1, "15 digits: the first digit is not doubled"},
        LuhnCase{"4222222222222", 1, "13 digits"},
        LuhnCase{"5555555555554444", 1, "doubled 5s reduce past 9"},
        LuhnCase{"", 1, "the empty text passes"},
        LuhnCase{"0", 1, "a single 0"},
        LuhnCase{"1", 0, "a single digit is not doubled"},
        LuhnCase{"18", 1, "1 doubled is 2, plus 8"},
        LuhnCase{"91", 1, "9 doubled is 18, reduced to 9, plus 1"},
        LuhnCase{"59", 1, "5 doubled is 10, reduced to 1, plus 9"},
        LuhnCase{"059", 1, "odd length: the middle digit is doubled"},
        LuhnCase{"0000000000000000000000000000000000000000", 1, "long runs of zeros"},
        LuhnCase{"4111 1111 1111 1111", 0, "a space is not a digit"},
        LuhnCase{"4111-1111-1111-1111", 0, "a hyphen is not a digit"},
        LuhnCase{"411111111111111a", 0, "a letter"},
        LuhnCase{" ", 0, "a space alone"},
        LuhnCase{"\xB9" "8", 0, "a byte above 127 that would be 9 if it were read as a digit"},
        LuhnCase{"/8", 0, "the character before 0"},
        LuhnCase{":8", 0, "the character after 9"}));

// Null differs from the empty text, whose sum of 0 passes.
TEST(Luhn, NullDoesNotPass) {
  EXPECT_EQ(luhnCheck(nullptr), 0);
  EXPECT_EQ(qev::luhnCheck(nullptr), 0);
}

// Every single-digit change of a valid number is caught, and so is the swap
// of two different neighbouring digits other than 09 and 90.
TEST(Luhn, CatchesSingleDigitErrorsAndMostSwaps) {
  const std::string valid = "4539148803436467";
  // The loops below prove nothing unless the starting number passes, so a failure here ends the
  // test.
  ASSERT_EQ(qev::luhnCheck(valid.c_str()), 1);
  // Doubling and reducing maps the ten digits to ten different values, so a changed digit shifts
  // the sum by 1 to 9 and never by a full 10.
  for (size_t i = 0; i < valid.size(); ++i) {
    for (char d = '0'; d <= '9'; ++d) {
      if (d == valid[i]) continue;
      std::string n = valid;
      n[i] = d;
      EXPECT_EQ(qev::luhnCheck(n.c_str()), 0) << n;
    }
  }
  for (size_t i = 0; i + 1 < valid.size(); ++i) {
    std::string n = valid;
    std::swap(n[i], n[i + 1]);
    const std::string pair = valid.substr(i, 2);
    // Swapping equal neighbours, such as the 88 here, changes nothing. 0 and 9 keep their values
    // when doubled (9 gives 18, reduced to 9), so their swap leaves the sum as it was.
    if (n == valid || pair == "09" || pair == "90") continue;
    EXPECT_EQ(qev::luhnCheck(n.c_str()), 0) << n;
  }
}

// Other card tests build their numbers with these two helpers, so their expected results depend on
// this agreement.
TEST(Luhn, AgreesWithTheTestsCheckDigits) {
  for (const char *body : {"", "4", "41", "411111111111111", "37828224631000", "6759000", "99999999999999999999"}) {
    EXPECT_EQ(qev::luhnCheck(cardtest::withCheckDigit(body).c_str()), 1) << body;
    EXPECT_EQ(qev::luhnCheck(cardtest::withWrongCheckDigit(body).c_str()), 0) << body;
  }
}

}  // namespace
