// The reference card table, compiled from data/reference/cards/ranges.csv,
// against published test card numbers: each gives the type its range row
// gives, including the rows where test-card documentation disagrees.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "card_fixtures.h"

namespace {

// The path is joined without a separator, so referenceDir() has to end with one.
std::string referenceCsv() { return qevtest::referenceDir() + "cards/ranges.csv"; }

struct ReferenceCase {
  const char *number;
  long expected;
  const char *why;
};

// Shown by the test runner when a case fails.
std::ostream &operator<<(std::ostream &os, const ReferenceCase &c) { return os << c.why; }

// Reads, encodes and installs the whole reference table afresh for each test, so the expected
// codes follow the rows of the CSV file.
class ReferenceTable : public cardtest::CardTest, public ::testing::WithParamInterface<ReferenceCase> {
 protected:
  void SetUp() override {
    CardTest::SetUp();
    std::vector<qevbuild::CardTypeGroup> groups;
    std::string error;
    // A fatal failure in SetUp makes the runner skip the test body, so an unreadable CSV file
    // shows its own error instead of a wrong card type.
    ASSERT_TRUE(qevbuild::readCardTableCsv(referenceCsv(), &groups, &error)) << error;
    cardtest::install(cardtest::sourceWith(cardtest::encode(groups)), dir_);
  }
  qevtest::TempDir dir_;
};

TEST_P(ReferenceTable, TestCardNumber) {
  const ReferenceCase &c = GetParam();
  // ValidateCard gives -18 both for a wrong check digit and for a length that isn't permitted.
  // Testing the digit first leaves the length as the reason for a -18 below.
  ASSERT_EQ(luhnCheck(c.number), 1) << c.number << " is not a valid test number";
  EXPECT_EQ(ValidateCard(2, c.number, "12/14"), c.expected) << c.why << ": " << c.number;
}

// A positive result is the card type of the range that matched. A number in no range gives -20
// even with a right check digit, as 6011111111111117 does. 4911830000000 gives -18 because it
// matches a range but has 13 digits, and that range permits 16, 18 and 19.
INSTANTIATE_TEST_SUITE_P(
    Numbers, ReferenceTable,
    ::testing::Values(
        ReferenceCase{"4111111111111111", 2, "Visa"},
        ReferenceCase{"4222222222222", 2, "13-digit Visa"},
        ReferenceCase{"4917300800000000", 6, "UK Electron"},
        ReferenceCase{"4462030000000000", 5, "Visa Debit"},
        ReferenceCase{"4000056655665556", 5, "Visa Debit"},
        ReferenceCase{"4484070000000000", 7, "Visa Purchasing"},
        ReferenceCase{"5555555555554444", 1, "Mastercard"},
        ReferenceCase{"5163613613613613", 13, "MasterCard Debit"},
        ReferenceCase{"5573489900000028", 13, "MasterCard Debit"},
        ReferenceCase{"378282246310005", 3, "American Express"},
        ReferenceCase{"371449635398431", 3, "American Express"},
        ReferenceCase{"3530111333300000", 11, "JCB"},
        ReferenceCase{"6759649826438453", 8, "UK Maestro"},
        ReferenceCase{"5019717010103742", 9, "Dankort falls in an International Maestro range"},
        ReferenceCase{"6011111111111117", -20, "Discover has no card type"},
        ReferenceCase{"36227206271667", -20, "Diners Club has no card type"},
        ReferenceCase{"4911830000000", -18, "documented as Visa; 4911 is a former Switch range of lengths 16, 18, 19"},
        ReferenceCase{"4917610000000000", 6, "documented as Visa; 4917 is a Visa Electron range"},
        ReferenceCase{"5641820000000005", 8, "documented as International Maestro; 564182 is a former Switch range"},
        ReferenceCase{"6301144000000009", 9, "documented as Switch; 6301 is in the broad Maestro range"}));

// TEST_F supplies no parameter, so GetParam can't be called here or in the SetUp shared with the
// table above.
TEST_F(ReferenceTable, StartsWithCharitiesAidFoundation) {
  // Not -4: the first group is card type 12.
  EXPECT_EQ(ValidateCard(2, "", ""), -20);
}

}  // namespace
