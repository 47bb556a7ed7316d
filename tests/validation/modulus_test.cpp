// Weighting and the three check algorithms, on worked examples and on rows
// of the published table.
#include <array>
#include <string>

#include "validation_fixtures.h"

namespace {

using Weights = std::array<int32_t, 14>;

// One weighted number and the remainder that each of the three algorithms must leave, so a case
// shows how they differ on the same values.
struct ArithmeticCase {
  const char *digits;  // six sort-code digits and eight account digits
  Weights weights;
  long exceptionCode;
  long mod10, mod11, luhn;
  const char *why;
};

class Arithmetic : public ::testing::TestWithParam<ArithmeticCase> {};

TEST_P(Arithmetic, RemaindersOfTheWeightedDigits) {
  const ArithmeticCase &c = GetParam();
  int32_t values[14];
  // The weighting is done once and its values are passed to all three algorithms; the exception
  // code matters to the algorithms, not to the weighting.
  qev::weight(c.digits, c.weights.data(), values);
  EXPECT_EQ(qev::MOD10(c.exceptionCode, values), c.mod10) << c.why;
  EXPECT_EQ(qev::MOD11(c.exceptionCode, values), c.mod11) << c.why;
  EXPECT_EQ(qev::LUHN(c.exceptionCode, values), c.luhn) << c.why;
}

// The double alternate adds the digits of a product, which takes 9 off each product from 10 to 18.
// In the third case 10, 10 and 14 lower the total from 82 to 82 - 27 = 55, remainder 5. With
// exception 1 the same digits give 55 + 27 = 82, remainder 2, while modulus 10 and 11 are
// unchanged.
INSTANTIATE_TEST_SUITE_P(
    Examples, Arithmetic,
    ::testing::Values(
        // 0*8 ... : 24 + 28 + 50 + 54 + 21 + 9 = 186.
        ArithmeticCase{"00000012345679", {0, 0, 0, 0, 0, 0, 0, 0, 8, 7, 10, 9, 3, 1}, 0, 6, 10, 2,
                       "total 186, mod 11 gives 10; double alternate adds 6+10+5+9+3+9 = 42"},
        ArithmeticCase{"12345612345678", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 0, 7, 2, 7,
                       "all weights 1: total 57"},
        ArithmeticCase{"12345612345678", {2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1}, 0, 2, 5, 5,
                       "plain total 82; products 10 add 1, 14 adds 5: double alternate total 55"},
        ArithmeticCase{"12345612345678", {2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1}, 1, 2, 5, 2,
                       "exception 1 adds 27 to the double alternate total only"},
        ArithmeticCase{"99999999999999", {128, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, 2, 8, 2,
                       "a product of three digits, 1152, adds only its first two: 1 + 1"},
        ArithmeticCase{"00000000000009", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1}, 0, -9, -9, -9,
                       "a negative weight gives a negative total and a signed remainder"},
        ArithmeticCase{"00000000000000", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 1, 0, 0, 7,
                       "27 on an empty total"}));

// 00000012345679 with weights 0 0 0 0 0 0 0 0 8 7 10 9 3 1: each value.
TEST(Weighting, ValuesArePerPositionProducts) {
  const int32_t weights[14] = {0, 0, 0, 0, 0, 0, 0, 0, 8, 7, 10, 9, 3, 1};
  int32_t values[14];
  qev::weight("00000012345679", weights, values);
  // The first eight weights are 0, so the digits 1 and 2 drop out; the rest gives 3*8, 4*7, 5*10,
  // 6*9, 7*3 and 9*1.
  const int32_t expected[14] = {0, 0, 0, 0, 0, 0, 0, 0, 24, 28, 50, 54, 21, 9};
  for (int i = 0; i < 14; ++i) EXPECT_EQ(values[i], expected[i]) << i;
}

TEST(Weighting, DoubleAlternateValuesOfTheWorkedExample) {
  const int32_t weights[14] = {2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1};
  int32_t values[14];
  qev::weight("12345612345678", weights, values);
  // Products of two digits, here 10 and 14, are stored whole. Adding their digits is left to LUHN,
  // because the other two algorithms need the plain product.
  const int32_t expected[14] = {2, 2, 6, 4, 10, 6, 2, 2, 6, 4, 10, 6, 14, 8};
  for (int i = 0; i < 14; ++i) EXPECT_EQ(values[i], expected[i]) << i;
}

TEST(Weighting, AShortTextWeighsItsMissingPositionsAsZero) {
  const int32_t weights[14] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  int32_t values[14];
  qev::weight("123", weights, values);
  EXPECT_EQ(values[0], 1);
  EXPECT_EQ(values[2], 3);
  for (int i = 3; i < 14; ++i) EXPECT_EQ(values[i], 0) << i;
  // The array still holds 1, 2, 3 from the call before, so zeros here prove that a null text
  // overwrites all fourteen values.
  qev::weight(nullptr, weights, values);
  for (int i = 0; i < 14; ++i) EXPECT_EQ(values[i], 0) << i;
}

// Characters are not checked: 'A' counts as 17, and '/', one below '0', counts as -1 and gives -2
// under weight 2. A caller that needs digits must test for them first.
TEST(Weighting, NonDigitsWeighAsTheirDistanceFromZero) {
  const int32_t weights[14] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2};
  int32_t values[14];
  qev::weight("A000000000000/", weights, values);
  EXPECT_EQ(values[0], 'A' - '0');
  EXPECT_EQ(values[13], ('/' - '0') * 2);
}

// Published test cases whose answer needs no exception rule: the rows of
// the compiled published table give remainder 0 for the valid accounts and
// not 0 for the invalid ones.
struct PublishedCase {
  const char *sortCode;
  const char *account;
  bool valid;
  const char *why;
};

class PublishedRows : public valtest::PublishedWeightsTest, public ::testing::WithParamInterface<PublishedCase> {};

long remainder(long algorithm, long exception, const int32_t *values) {
  // Algorithm 0 is modulus 10 and 1 is modulus 11; any other code is taken as the double
  // alternate.
  switch (algorithm) {
    case 0: return qev::MOD10(exception, values);
    case 1: return qev::MOD11(exception, values);
    default: return qev::LUHN(exception, values);
  }
}

// A sort code may have several rows, and the account is valid here when each of them leaves
// remainder 0.
TEST_P(PublishedRows, EveryRowOfTheSortCodeDecides) {
  const PublishedCase &c = GetParam();
  const std::string digits = std::string(c.sortCode) + c.account;
  bool allPass = true;
  long rows = 0;
  // getAlgorithm searches from pos and returns the index of the row it found, or a negative number
  // when there is none. Going on from row + 1 moves past that row; starting again from row would
  // find it forever.
  for (long pos = 0;;) {
    long algorithm = 0, exception = 0;
    int32_t weights[14], values[14];
    const long row = qev::getAlgorithm(pos, c.sortCode, &algorithm, weights, &exception, S);
    if (row < 0) break;
    ++rows;
    qev::weight(digits.c_str(), weights, values);
    if (remainder(algorithm, exception, values) != 0) allPass = false;
    pos = row + 1;
  }
  // Without this a sort code missing from the table would leave allPass true, and the valid cases
  // would pass without any check.
  ASSERT_GT(rows, 0) << c.why;
  EXPECT_EQ(allPass, c.valid) << c.why;
}

// Sort codes 202959 and 203099 have a pair of checks. The two invalid 203099 accounts each fail a
// different one, so both rows must be read and either can refuse.
INSTANTIATE_TEST_SUITE_P(
    Cases, PublishedRows,
    ::testing::Values(PublishedCase{"089999", "66374958", true, "pass modulus 10"},
                      PublishedCase{"107999", "88837491", true, "pass modulus 11"},
                      PublishedCase{"202959", "63748472", true, "pass modulus 11 and double alternate"},
                      PublishedCase{"089999", "66374959", false, "fail modulus 10"},
                      PublishedCase{"107999", "88837493", false, "fail modulus 11"},
                      PublishedCase{"203099", "66831036", false, "fail the double alternate of a pair"},
                      PublishedCase{"203099", "58716970", false, "fail the modulus 11 of a pair"}));

}  // namespace
