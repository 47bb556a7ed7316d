// The account validation flow on a data set of its own: sort-code and
// account forms, the branch kinds, bank-specific account numbers, the
// foreign-currency rule, the rows of exceptions 12 and 13, roll numbers,
// the engine options, and IBANs supplied and built.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "account_fixtures.h"
#include "qevbank.h"
#include "support/test_support.h"
#include "validation/account.h"
#include "validation/iban.h"
#include "validation_fixtures.h"
#include "validation_tables.h"

namespace {

using accttest::Call;

// Starts from qevtest::sampleBranch and overrides the fields these tests depend on. The bank code
// selects the special account number forms (6, 21, 11 and so on; 4012 has none here), the status
// separates UK branches ("M") from Irish ones ("I"), and the first four letters of the BIC become
// the bank code in a built IBAN.
qevbuild::BranchRecord branch(int32_t sortCode, int32_t bankCode, const std::string &status = "M",
                              const std::string &bic = "NWBKGB2L",
                              const std::string &owner = "NORTHERN EXAMPLE BANK PLC",
                              const std::string &name = "HIGH STREET") {
  qevbuild::BranchRecord r = qevtest::sampleBranch(sortCode, name);
  r.ownerBankCode = bankCode;
  r.bacsStatus = status;
  r.bankBIC = bic;
  r.ownerBankFullName = owner;
  return r;
}

// One weight for each of the 14 digits, six of the sort code and eight of the account. With zero
// weights the sum is 0 whatever the digits are, so the remainder is 0.
const std::vector<int16_t> kZero(14, 0);

// A row that any account in the range passes, so a refusal there comes from the form, the branch
// kind or the roll number and not from the digits. The algorithm argument matters for the 900000
// range, where 20 marks the row as one for Irish branches.
qevbuild::WeightRow passAll(int32_t from, int32_t to, uint8_t algorithm = 0) {
  return valtest::weightRow(from, to, algorithm, kZero);
}

// The rule decides what roll number the society takes: in the roll cases below, rule 3 accepts
// 12345678 and refuses 1234, while rule 0 stands for a society without roll numbers.
qevbuild::BuildingSocietyRow society(int32_t from, int32_t to, std::vector<int32_t> accounts, uint8_t rule) {
  qevbuild::BuildingSocietyRow r;
  r.sortCodeFrom = from;
  r.sortCodeTo = to;
  // The record has five account slots. A shorter list leaves the remaining slots as the record
  // initialises them, and entries past the fifth are not copied.
  for (size_t i = 0; i < accounts.size() && i < 5; ++i) r.accountNumber[i] = accounts[i];
  r.name = "EXAMPLE BUILDING SOCIETY";
  r.rollNumber = rule;
  return r;
}

// Builds the whole data set in memory. Many cases depend on what is absent: 600099 and 123456 have
// no branch, and 500001, 530001 and 700001 have a branch but no weight row. Adding a record or
// widening a range can therefore change an expected result far from here.
qevbuild::DatasetSource flowSource() {
  qevbuild::DatasetSource s;
  // 900050 is entered twice, once Irish and once UK, to give a sort code of both kinds. 900010 is
  // a UK branch inside the range of the Irish row. 110005 and the other sort codes formed from a
  // ninth account digit have no record, so those cases show that the lookup uses the sort code as
  // supplied.
  s.branches = {
      branch(600001, 6),
      branch(210001, 21),
      branch(110001, 11),
      branch(610001, 61),
      branch(10001, 1),
      branch(840001, 84),
      branch(133995, 4012),
      branch(200001, 4012),
      branch(500001, 4012),
      branch(510001, 4012),
      branch(520001, 4012),
      branch(530001, 4012),
      branch(540001, 4012),
      branch(700001, 4012),
      branch(740001, 4012),
      branch(741001, 4012),
      branch(908991, 4012),
      branch(908932, 4012),
      branch(900001, 9301, "I", "AIBKIE2D", "ALLIED IRISH BANKS PLC"),
      branch(900050, 9301, "I", "AIBKIE2D", "ALLIED IRISH BANKS PLC", "DUBLIN"),
      branch(900050, 9301, "M", "AIBKIE2D", "ALLIED IRISH BANKS PLC", "BELFAST"),
      branch(900010, 4012),
      branch(800001, 9302, "M", "", "ULSTER BANK LIMITED"),
      branch(800002, 9303, "M", "", "SOMEBODY ELSE LIMITED"),
  };
  qevbuild::ValidationTables tables;
  std::string error;
  // The tables are read first and then partly replaced: the weights and building societies below
  // overwrite what was read, while the country table is kept because the IBAN tests need its
  // entries. EXPECT is used since ASSERT cannot appear in a function that returns a value.
  EXPECT_TRUE(qevbuild::readValidationTables(qevtest::referenceDir(), &tables, &error)) << error;
  // The single-code rows at 990601 and 820000 have no branch in this set. They serve other sort
  // codes: 908932 is checked with the first and the test sort code 999999 with the second. 908991
  // has a row as well, to show that it is not used.
  tables.weights = {
      passAll(600000, 600999), passAll(210000, 210999), passAll(110000, 110999), passAll(610000, 610999),
      passAll(10000, 10999), passAll(840000, 840999), passAll(133990, 133999), passAll(510000, 510999),
      passAll(520000, 520999), passAll(908991, 908991), passAll(990601, 990601), passAll(820000, 820000),
      passAll(800000, 800999),
      // Foreign-currency accounts: the sum of the digits modulo 11.
      valtest::weightRow(200000, 200999, 1, std::vector<int16_t>(14, 1), 6),
      // Fails for 11111111 and 22222222.
      valtest::weightRow(540000, 540999, 1, std::vector<int16_t>(14, 1)),
      // First row: digit 8 is 0; second row: digit 7 is 0.
      valtest::weightRow(740000, 740999, 1, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 12),
      valtest::weightRow(740000, 740999, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0}, 13),
      valtest::weightRow(741000, 741999, 1, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}),
      valtest::weightRow(741000, 741999, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0}),
      // For Irish branches only.
      passAll(900000, 900099, 20),
  };
  // Each society sets up one situation: two listed accounts and no weight row (500000), passing
  // weights with and without roll numbers (510000, 520000), a single listed account that can stand
  // in for a missing one (530000), and a listed account whose modulus check fails (540000).
  tables.buildingSocieties = {
      society(500000, 500999, {12345678, 23456789}, 3),
      society(510000, 510999, {}, 3),
      society(520000, 520999, {}, 0),
      society(530000, 530999, {87654321}, 3),
      society(540000, 540999, {11111111}, 3),
  };
  // A country whose IBAN carries an account type: XTkk SSSSSS AAAAAAAA TT.
  qevbuild::IbanCountry xt;
  // Offsets count from 0 and include the country code and check digits: sort code at 4 to 9,
  // account at 10 to 17, type at 18 and 19. The 16 digits of the format plus the leading four
  // characters make the length of 20, so these values have to change together.
  xt.code = "XT";
  xt.name = "Testland";
  xt.ibanLength = 20;
  xt.format = {{qevbuild::kIbanDigit, 16}};
  xt.sortStart = 4;
  xt.sortLength = 6;
  xt.accountStart = 10;
  xt.accountLength = 8;
  xt.typeStart = 18;
  xt.typeLength = 2;
  tables.ibanCountries.push_back(xt);
  // Has to come after the last change to the tables, because this call puts them into the source
  // that is returned.
  EXPECT_TRUE(qevbuild::addValidationTables(s, tables, &error)) << error;
  return s;
}

// The image is built on the first call and kept in a function static, so the tests in this process
// share one directory. Treat it as read-only: a test that changed it would affect those that run
// later.
const qevtest::TempDir &flowData() {
  static std::unique_ptr<qevtest::TempDir> dir = [] {
    auto d = std::make_unique<qevtest::TempDir>();
    qevtest::writeImage(qevtest::build(flowSource()), *d);
    return d;
  }();
  return *dir;
}

class AccountFlowTest : public qevtest::EngineTest {
 protected:
  // The base class is set up first, so nothing it does can override the path chosen here. The path
  // is set before closeData, the same order AccountBlocked uses when it switches to an empty
  // directory.
  void SetUp() override {
    qevtest::EngineTest::SetUp();
    SetDataPath(flowData().path().c_str());
    closeData();
  }
};

// An IBAN text with "00" in place of its check digits, given them.
std::string withCheck(std::string iban) {
  // Positions 2 and 3 are addressed directly, so the text must begin with the country code and two
  // check characters without a space between them. Spaces further on do no harm.
  iban[2] = '0';
  iban[3] = '0';
  // The remainder modulo 97 lies between 0 and 96, so the check digits lie between 02 and 98. For
  // GB00 WEST 1234 5698 7654 32 the remainder is 16, and 98 - 16 gives 82. With the digits in
  // place the remainder becomes 1, which other tests rely on.
  const long c = 98 - qev::calcIBANChecksum(iban.c_str());
  // Writing tens and units separately keeps the leading zero: a value of 7 becomes "07".
  iban[2] = static_cast<char>('0' + c / 10);
  iban[3] = static_cast<char>('0' + c % 10);
  return iban;
}

// ---------------------------------------------------------------------------
// Forms of the sort code and the account number, and what is written back.

struct FormCase {
  // Both texts are handed over exactly as written, surrounding blanks included, because trimming
  // is part of what is tested.
  std::string sortCode, account;
  // 0 is a valid account, -2 a sort code without a matching branch, -13 a sort code of the wrong
  // form and -14 a refused account number.
  long result;
  std::string sortOut, accountOut;  // the caller's texts on return
  // Call presets the type to -99, so the 0 expected in the refused rows shows that the type is
  // written on failure too.
  long type;
  std::string why;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the same namespace as FormCase.
void PrintTo(const FormCase &c, std::ostream *os) { *os << c.sortCode << " " << c.account << " (" << c.why << ")"; }

class FormTest : public AccountFlowTest, public ::testing::WithParamInterface<FormCase> {};

// The buffers are compared as whole strings, so the trailing blanks of the written-back text
// count. Callers get the normalised text in their own buffer, and that padding is part of the
// contract being tested.
TEST_P(FormTest, NormalisesAndWritesBack) {
  const FormCase &c = GetParam();
  Call call(c.sortCode, c.account);
  EXPECT_EQ(call.acc2(), c.result) << c.why;
  EXPECT_EQ(std::string(call.sortCode), c.sortOut) << c.why;
  EXPECT_EQ(std::string(call.accountNo), c.accountOut) << c.why;
  EXPECT_EQ(call.typeOfAccountCode, c.type) << c.why;
}

// An accepted text is blank-padded to the length it came in with: "60-00-01" has eight characters
// and returns as six digits and two spaces. A shorter account grows instead, 123456 to 00123456. A
// refused text returns unchanged. For bank 11 the leading digit of a nine-digit account replaces
// the last digit of the sort code, so 110001 with 512345678 becomes 110005 with 12345678.
INSTANTIATE_TEST_SUITE_P(
    Forms, FormTest,
    ::testing::Values(
        FormCase{"600001", "12345678", 0, "600001", "12345678", 0, "plain six digits and eight"},
        FormCase{"60-00-01", "12345678", 0, "600001  ", "12345678", 0, "dashes become two spaces"},
        FormCase{"60 00 01", "12345678", 0, "600001  ", "12345678", 0, "spaces as separators"},
        FormCase{" 600001", "12345678", 0, "600001 ", "12345678", 0, "trimmed before the form is read"},
        FormCase{"60-00 01", "12345678", -13, "60-00 01", "12345678", 0, "mixed separators"},
        FormCase{"6000011", "12345678", -13, "6000011", "12345678", 0, "seven digits"},
        FormCase{"60001", "12345678", -13, "60001", "12345678", 0, "five digits"},
        FormCase{"60000A", "12345678", -13, "60000A", "12345678", 0, "a letter"},
        FormCase{"600099", "not an account", -2, "600099", "not an account", 0,
                 "no branch record decides before the account form"},
        FormCase{"600001", "123456", 0, "600001", "00123456", 0, "six digits get 00 in front"},
        FormCase{"600001", "1234567", 0, "600001", "01234567", 0, "seven digits get 0 in front"},
        FormCase{"600001", "1234567O", 0, "600001", "12345670", 0, "capital O reads as 0"},
        FormCase{"600001", "I2345678", 0, "600001", "12345678", 0, "capital I reads as 1"},
        FormCase{"600001", "1234567o", -14, "600001", "1234567o", 0, "a small o is not a digit"},
        FormCase{"600001", "  12345678  ", 0, "600001", "12345678    ", 0, "trimmed; the rest blanked"},
        FormCase{"600001", "01-12345678", 0, "600001", "12345678   ", 1, "bank 6: 11 characters"},
        FormCase{"600001", "0112345678", 0, "600001", "12345678  ", 1, "bank 6: 10 characters"},
        FormCase{"600001", "112345678", 0, "600001", "12345678 ", 1, "bank 6: 9 characters"},
        FormCase{"600001", "01212345678", -14, "600001", "01212345678", 0, "bank 6: 11 without the dash"},
        FormCase{"210001", "1234567850", 0, "210001", "12345678  ", 1, "bank 21: suffix 50 is type 1"},
        FormCase{"210001", "1234567800", 0, "210001", "12345678  ", 0, "bank 21: suffix 00 is type 0"},
        FormCase{"210001", "1234567851", 0, "210001", "12345678  ", 7, "bank 21: suffix 51 is type 7"},
        FormCase{"210001", "1234567880", 0, "210001", "12345678  ", 6, "bank 21: suffix 80 is type 6"},
        FormCase{"210001", "1234567852", -14, "210001", "1234567852", 0, "bank 21: 52 is no suffix"},
        FormCase{"110001", "512345678", 0, "110005", "12345678 ", 0, "bank 11: first digit to the sort code"},
        FormCase{"610001", "312345678", 0, "610003", "12345678 ", 0, "bank 61"},
        FormCase{"010001", "912345678", 0, "010009", "12345678 ", 0, "bank 1"},
        FormCase{"840001", "712345678", 0, "840007", "12345678 ", 0, "bank 84"},
        FormCase{"133995", "712345678", 0, "133997", "12345678 ", 0, "branch in 133990-133999"},
        FormCase{"200001", "1234567890", -14, "200001", "1234567890", 0, "10 digits at another bank"},
        FormCase{"200001", "123456789", -14, "200001", "123456789", 0, "9 digits at another bank"},
        FormCase{"200001", "12345678901", -14, "200001", "12345678901", 0, "11 digits at another bank"}));

// ---------------------------------------------------------------------------
// Which checks run and what they decide.

struct CheckCase {
  std::string sortCode, account;
  // Besides the codes of the form cases, 1 means that the account could not be tested, which is
  // neither a pass nor a failure.
  long result;
  std::string why;
};

void PrintTo(const CheckCase &c, std::ostream *os) { *os << c.sortCode << " " << c.account << " (" << c.why << ")"; }

class CheckTest : public AccountFlowTest, public ::testing::WithParamInterface<CheckCase> {};

// Written-back texts are not examined here; these accounts already have eight digits, so the
// outcome depends on the branch and its weight rows.
TEST_P(CheckTest, Decides) {
  const CheckCase &c = GetParam();
  Call call(c.sortCode, c.account);
  EXPECT_EQ(call.acc2(), c.result) << c.why;
}

// The foreign-currency passes come from the exception and not from the sum: 200001 with 40000011
// adds up to 9, which is not divisible by 11, yet it passes. 40000012 adds up to 10 and fails
// because digits 7 and 8 differ. The 740001 and 741001 rows carry the same weights, so their
// different answers come from exceptions 12 and 13 alone.
INSTANTIATE_TEST_SUITE_P(
    Checks, CheckTest,
    ::testing::Values(
        CheckCase{"200001", "40000011", 0, "foreign currency: 4, and digits 7 and 8 equal"},
        CheckCase{"200001", "80000055", 0, "foreign currency: 8"},
        CheckCase{"200001", "30000011", -14, "3 is no foreign-currency digit"},
        CheckCase{"200001", "40000012", -14, "digits 7 and 8 differ"},
        CheckCase{"740001", "12345600", 0, "12 and 13: both pass"},
        CheckCase{"740001", "12345610", 0, "12 and 13: the first passes"},
        CheckCase{"740001", "12345601", 0, "12 and 13: the second passes"},
        CheckCase{"740001", "12345611", -14, "12 and 13: neither passes"},
        CheckCase{"741001", "12345600", 0, "no exception: both pass"},
        CheckCase{"741001", "12345610", -14, "no exception: the second fails"},
        CheckCase{"741001", "12345601", -14, "no exception: the first fails"},
        CheckCase{"700001", "12345678", 1, "no weight row: cannot be tested"},
        CheckCase{"908991", "12345678", 1, "908991 cannot be tested though it has a row"},
        CheckCase{"908932", "12345678", 0, "908932 is checked with the row of 990601"},
        CheckCase{"900010", "12345678", -14, "an Irish-only row does not check a UK-only sort code"}));

// Says for which exceptions one passing row settles the account. For the others the next row still
// has to agree, which is why 741001 refuses 12345610 while 740001, with exceptions 12 and 13,
// accepts it.
TEST(ExceptionRules, TwelveAndThirteenEndTheCheckingOnAPass) {
  for (long e : {2, 9, 10, 11, 12, 13, 14, 20, 21, 22}) EXPECT_TRUE(qev::endsOnPass(e)) << e;
  for (long e : {0, 1, 3, 4, 5, 6, 7, 8, 23, 24, 25, 26}) EXPECT_FALSE(qev::endsOnPass(e)) << e;
}

// Rows of the local exception codes, each on an all-ones weighting of
// 000000 followed by the account: the remainder is the digit sum.
struct RowCase {
  // Algorithm 0 is modulus 10, 1 is modulus 11 and 2 is double alternate.
  long algorithm, exception;
  std::string account;
  // An algorithm code that is not known gives -1, distinct from each of these.
  long outcome;  // 0 pass, 1 fail, 2 decisive failure
  std::string why;
};

void PrintTo(const RowCase &c, std::ostream *os) { *os << c.exception << " " << c.account << " (" << c.why << ")"; }

// Needs no engine fixture, because checkRow is given the weights, the sort code and the account
// directly.
class RowTest : public ::testing::TestWithParam<RowCase> {};

TEST_P(RowTest, ReadsTheRemainder) {
  const RowCase &c = GetParam();
  int32_t w[14];
  for (int32_t &x : w) x = 1;
  // The sort code and the account are writable arrays because checkRow may change them in place:
  // exceptions 8 and 9 replace the sort code and the second pass of 14 shifts the account.
  char sortCode[16] = "000000";
  char acc[16];
  std::snprintf(acc, sizeof acc, "%s", c.account.c_str());
  // The false argument selects the first pass; the second pass matters for exception 14, which has
  // its own test.
  EXPECT_EQ(qev::checkRow(c.algorithm, w, c.exception, false, sortCode, acc), c.outcome) << c.why;
}

// Exceptions 20, 21 and 23 to 25 compare the remainder with one account digit, while 22 and 26
// compare the modulus less the remainder with digit 8. For 22, 10000005 sums to 6 and 11 - 6 = 5
// matches; 00000019 sums to 10 and 11 - 10 = 1 does not match 9. For 26, 00000307 sums to 10, so
// the remainder is 0 and digit 8 would have to be 0.
INSTANTIATE_TEST_SUITE_P(
    Rows, RowTest,
    ::testing::Values(
        RowCase{1, 20, "00009100", 0, "20: remainder 10 reads as 0, digit 7 is 0"},
        RowCase{1, 20, "00000030", 0, "20: remainder 3, digit 7 is 3"},
        RowCase{1, 20, "00000220", 1, "20: remainder 4, digit 7 is 2"},
        RowCase{1, 21, "00009010", 0, "21: remainder 10 reads as 0, digit 8 is 0"},
        RowCase{1, 21, "00000109", 1, "21: remainder 10 reads as 0, digit 8 is 9"},
        RowCase{2, 25, "00009104", 0, "25 under double alternate: remainder 4, digit 8 is 4"},
        RowCase{1, 23, "01000000", 0, "23: remainder 1, digit 2 is 1"},
        RowCase{1, 24, "20000000", 0, "24: remainder 2, digit 1 is 2"},
        RowCase{1, 24, "30000001", 1, "24: remainder 4, digit 1 is 3"},
        RowCase{1, 22, "00000001", 1, "22: remainder 1 fails"},
        RowCase{1, 22, "00000000", 0, "22: remainder 0 and digit 8 is 0"},
        RowCase{1, 22, "10000005", 0, "22: remainder 6, 11 - 6 is digit 8"},
        RowCase{1, 22, "00000019", 1, "22: remainder 10, 11 - 10 is not digit 8"},
        RowCase{0, 26, "20000004", 0, "26 under modulus 10: remainder 6, 10 - 6 is digit 8"},
        RowCase{0, 26, "00000307", 1, "26 under modulus 10: remainder 0, digit 8 is not 0"},
        RowCase{7, 0, "00000000", -1, "an algorithm code that names no check"}));

TEST(ExceptionRules, FourteenSecondPassDropsTheLastDigit) {
  int32_t w[14];
  for (int32_t &x : w) x = 1;
  char sortCode[16] = "000000";
  char acc[16] = "12345675";
  // The digits add up to 33, which modulus 11 would accept, and without the last digit they add up
  // to 28, an ordinary failure. The outcome of 2 shows that the last digit decides before either
  // sum counts.
  EXPECT_EQ(qev::checkRow(1, w, 14, true, sortCode, acc), 2) << "digit 8 is not 0, 1 or 9";
  std::strcpy(acc, "00009209");
  // Dropping the final 9 and putting a 0 in front turns 00009209 into 00000920, whose digits add
  // up to 11 and leave no remainder. The shifted account stays in the caller's buffer.
  EXPECT_EQ(qev::checkRow(1, w, 14, true, sortCode, acc), 0);
  EXPECT_STREQ(acc, "00000920");
  // The previous call rewrote the buffer, so the account has to be restored. Unshifted, its digits
  // add up to 20 and leave 9, hence the plain failure on the first pass.
  std::strcpy(acc, "00009209");
  EXPECT_EQ(qev::checkRow(1, w, 14, false, sortCode, acc), 1) << "the first pass uses the account as it is";
  EXPECT_STREQ(acc, "00009209");
}

TEST(ExceptionRules, EightAndNineReplaceTheSortCode) {
  // The weights are zero and the outcomes are ignored, since what matters here is the sort code
  // left in the buffer.
  int32_t w[14] = {};
  char acc[16] = "12345678";
  char sortCode[16] = "086090";
  qev::checkRow(0, w, 8, false, sortCode, acc);
  EXPECT_STREQ(sortCode, "090126");
  // The sort code is set again before each call because checkRow overwrites it. Without the reset
  // the next call would start from the replaced code and its expectation would prove little.
  std::strcpy(sortCode, "309070");
  qev::checkRow(1, w, 9, false, sortCode, acc);
  EXPECT_STREQ(sortCode, "309634");
  std::strcpy(sortCode, "309070");
  qev::checkRow(0, w, 9, false, sortCode, acc);
  EXPECT_STREQ(sortCode, "309070") << "exception 9 belongs to modulus 11";
}

// ---------------------------------------------------------------------------
// Roll numbers.

struct RollCase {
  std::string sortCode, account, roll;
  long flags;
  // The need value tells the caller what became of the roll number: 1 required but missing, 2
  // given and examined, 0 none given and none required, -1 given but not used. A result of -21
  // goes with 1 or 2, so it covers both a missing and a malformed roll number.
  long result, need;
  std::string why;
};

void PrintTo(const RollCase &c, std::ostream *os) {
  *os << c.sortCode << " " << c.account << " roll '" << c.roll << "' (" << c.why << ")";
}

class RollTest : public AccountFlowTest, public ::testing::WithParamInterface<RollCase> {};

// The unchanged roll number holds for ValidateAcc2. ValidateAcc3 clears it when a foreign IBAN
// answers the whole call.
TEST_P(RollTest, Decides) {
  const RollCase &c = GetParam();
  Call call(c.sortCode, c.account, c.roll, "", c.flags);
  EXPECT_EQ(call.acc2(), c.result) << c.why;
  EXPECT_EQ(call.needRollNumber, c.need) << c.why;
  EXPECT_EQ(std::string(call.rollNumber), c.roll) << "the caller's roll number is only read";
}

// A society's listed accounts matter where the modulus check cannot accept the account. 540001
// with 11111111 adds up to 18, which leaves 7 and fails, but the account is listed and its roll
// number then decides. Flag value 65 is 64 plus the UK bit 1. The X in the long roll number is the
// 21st character and so is ignored.
INSTANTIATE_TEST_SUITE_P(
    Rolls, RollTest,
    ::testing::Values(
        RollCase{"510001", "12345678", "", 0, -21, 1, "required and missing, whatever the checks say"},
        RollCase{"510001", "12345678", "12345678", 0, 0, 2, "given and of the society's form"},
        RollCase{"510001", "12345678", "1234", 0, -21, 2, "given and of another form"},
        RollCase{"510001", "12345678", "12345678            X", 0, 0, 2, "only the first 20 characters count"},
        RollCase{"510001", "12345678", "1234", 65, 0, -1, "64 switches roll numbers off"},
        RollCase{"510001", "12345678", "", 64, 0, 0, "64 and no roll number"},
        RollCase{"520001", "12345678", "ABC", 0, 0, -1, "a society without roll numbers"},
        RollCase{"520001", "12345678", "", 0, 0, 0, "a society without roll numbers, none given"},
        RollCase{"600001", "12345678", "X1", 0, 0, -1, "an ordinary bank"},
        RollCase{"500001", "12345678", "", 0, -21, 1, "no row: a listed account needs its roll number"},
        RollCase{"500001", "23456789", "12345678", 0, 0, 2, "no row: a listed account with its roll number"},
        RollCase{"500001", "23456789", "1234", 0, -21, 2, "no row: a listed account, roll number of another form"},
        RollCase{"500001", "99999999", "12345678", 0, -14, 2, "no row: not a listed account"},
        RollCase{"500001", "99999999", "", 0, -14, 0, "no row: not listed, no roll number"},
        RollCase{"530001", "", "12345678", 0, 0, 2, "the one listed account stands in for a missing one"},
        RollCase{"540001", "11111111", "12345678", 0, 0, 2, "failing checks: a listed account passes"},
        RollCase{"540001", "11111111", "1234", 0, -21, 2, "failing checks: listed, roll number examined"},
        RollCase{"540001", "22222222", "12345678", 0, -14, 2, "failing checks, not listed"}));

TEST_F(AccountFlowTest, TheListedAccountIsWrittenBack) {
  Call call("530001", "", "12345678");
  EXPECT_EQ(call.acc2(), 0);
  // The caller's account text was empty, so there is no old length to pad to and exactly eight
  // digits return.
  EXPECT_EQ(std::string(call.accountNo), "87654321");
}

TEST_F(AccountFlowTest, NoRollValidationActsAsSixtyFour) {
  // With the option set, flag value 1 gives the result and need value that 65 gives in the roll
  // cases. The returned flags still hold just the branch kind, so the option does not show up as
  // 64.
  noRollValidation = 1;
  Call call("510001", "12345678", "1234", "", 1);
  EXPECT_EQ(call.acc2(), 0);
  EXPECT_EQ(call.needRollNumber, -1);
  EXPECT_EQ(call.flags, 1);
}

TEST_F(AccountFlowTest, ValidateAccTurnsAMissingRollNumberIntoValid) {
  long flags = 0, type = -1;
  char sc[256] = "510001", acc[256] = "12345678";
  // This entry point has no roll number parameter, so its caller could not supply one; the -21
  // that the same account gets from ValidateAcc2 is answered as 0.
  EXPECT_EQ(ValidateAcc(&flags, sc, acc, &type), 0);
  Call direct("510001", "12345678");
  EXPECT_EQ(direct.acc2(), -21);
}

// ---------------------------------------------------------------------------
// Kinds of branch and the engine options.

TEST_F(AccountFlowTest, FlagsSelectAndReportTheKindsOfBranch) {
  // On input, 1 asks for UK and 2 for Irish branches; 0, or both bits together as in 7, accepts
  // either kind. On success the flags report every kind found and not just the one asked for, so
  // 900050 asked with 1 returns 3. On -2 the request comes back without the 64: 66 returns as 2.
  struct {
    const char *sortCode;
    long flagsIn, result, flagsOut;
  } cases[] = {
      {"900001", 1, -2, 1},  // Irish only, UK asked for
      {"900001", 0, 0, 2}, {"900001", 2, 0, 2},
      {"600001", 2, -2, 2},  // UK only, Irish asked for
      {"600001", 0, 0, 1}, {"600001", 7, 0, 1},
      {"900050", 0, 0, 3},  // both
      {"900050", 1, 0, 3}, {"900050", 2, 0, 3},
      {"600001", 66, -2, 2},  // 64 goes before the kind is read
  };
  for (const auto &c : cases) {
    Call call(c.sortCode, "12345678", "", "", c.flagsIn);
    EXPECT_EQ(call.acc2(), c.result) << c.sortCode << " " << c.flagsIn;
    EXPECT_EQ(call.flags, c.flagsOut) << c.sortCode << " " << c.flagsIn;
  }
}

TEST_F(AccountFlowTest, BothKindsLeaveTheFirstRecordCurrent) {
  SearchRec request = {};
  std::strcpy(request.lookup, "900050");
  // A search without flags visits both records of 900050, so the test learns their order from the
  // engine and does not assume that of flowSource.
  long noFlags = 0;
  ASSERT_EQ(BankGetFirst(&request, &noFlags), 0);
  BankRec first;
  GetBankRecord(&first);
  ASSERT_EQ(BankGetNext(), 0);
  BankRec second;
  GetBankRecord(&second);
  // If both reads gave the same record, the comparisons below could not tell the first from the
  // last, so the test stops here.
  ASSERT_NE(first.RecNo, second.RecNo);

  // Validation and the bank search share one current record. A validation therefore moves the
  // position that GetBankRecord reads, and a caller in the middle of a search has to allow for
  // that.
  Call call("900050", "12345678");
  EXPECT_EQ(call.acc2(), 0);
  BankRec now;
  GetBankRecord(&now);
  EXPECT_EQ(now.RecNo, first.RecNo);
  // Irish only asked for: the last record of the scan stays current.
  Call irish("900050", "12345678", "", "", 2);
  EXPECT_EQ(irish.acc2(), 0);
  GetBankRecord(&now);
  EXPECT_EQ(now.RecNo, second.RecNo);
}

TEST_F(AccountFlowTest, ReturnValidAnswersValidWhereNothingCanBeChecked) {
  // 700001 has a branch but no weight row, so the answer without the option is 1. The option turns
  // that answer into 0 but does not touch failures.
  Call before("700001", "12345678");
  EXPECT_EQ(before.acc2(), 1);
  returnValid = 1;
  Call after("700001", "12345678");
  EXPECT_EQ(after.acc2(), 0);
  // 200001 with 30000011 adds up to 8 and its first digit earns no foreign-currency exemption, so
  // this is a check that ran and failed.
  Call failing("200001", "30000011");
  EXPECT_EQ(failing.acc2(), -14) << "a failed check stays a failure";
}

TEST_F(AccountFlowTest, TestNumbersCheckTheTestSortCodeWithTheRowOf820000) {
  Call without("999999", "12345678");
  // 999999 has no branch record in this data set, so it is found only while testNumbers is set.
  EXPECT_EQ(without.acc3(), -2);
  testNumbers = 1;
  Call with("999999", "12345678");
  EXPECT_EQ(with.acc3(), 0);
  // The test branch gives the test bank code.
  EXPECT_EQ(std::string(with.iban).substr(4), " TEST 9999 9912 3456 78") << with.iban;
  EXPECT_EQ(qev::calcIBANChecksum(with.iban), 1);
}

TEST_F(AccountFlowTest, TheNarrowEntryPoints) {
  long type = -1;
  char sc[256] = "900001", acc[256] = "12345678";
  // There is no flags argument to ask for Irish branches, so an Irish-only sort code is answered
  // as not found.
  EXPECT_EQ(ValidateAccount(sc, acc, &type), -2) << "UK branches only";
  // The buffers are longer than the texts because results are written back and may grow, as 123456
  // does to 00123456 below. The leading 1 of 112345678 is the account type of bank 6 and is
  // removed from the number.
  char sc2[256] = "60-00-01", acc2[256] = "112345678";
  EXPECT_EQ(ValidateAccount(sc2, acc2, &type), 0);
  EXPECT_EQ(type, 1);
  EXPECT_STREQ(sc2, "600001  ");
  char sc3[256] = "600001", acc3[256] = "123456";
  EXPECT_EQ(ValidAccount(sc3, acc3), 0);
  EXPECT_STREQ(acc3, "00123456");
  // Four digits are too few for zero padding, and the refused text is left as it was.
  char sc4[256] = "600001", acc4[256] = "1234";
  EXPECT_EQ(ValidAccount(sc4, acc4), -14);
  EXPECT_STREQ(acc4, "1234");
}

TEST_F(AccountFlowTest, NullPointersAreHandled) {
  char sc[256] = "600001", acc[256] = "12345678";
  // The flags and the outputs are optional, so null is accepted for them. A null sort code or
  // account is answered with the same code as a text of the wrong form, -13 or -14.
  EXPECT_EQ(ValidateAcc2(nullptr, sc, acc, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(ValidateAcc2(nullptr, nullptr, acc, nullptr, nullptr, nullptr), -13);
  EXPECT_EQ(ValidateAcc2(nullptr, sc, nullptr, nullptr, nullptr, nullptr), -14);
  EXPECT_EQ(ValidateAcc3(nullptr, sc, acc, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
}

TEST_F(AccountFlowTest, LongTextsAreCut) {
  // The first eight characters are "600001xx", which is not a sort code form, so the call stops at
  // -13 before the account or the roll number matters.
  Call call("600001" + std::string(240, 'x'), "12345678" + std::string(240, 'y'),
            std::string(250, 'r'), "");
  EXPECT_EQ(call.acc3(), -13) << "the first 8 characters of the sort code are read";
  // The first twelve characters are two blanks, the eight digits and two more blanks, which trim
  // to a valid account. The z lies far behind them and is never seen.
  Call acc("600001", "  12345678" + std::string(240, ' ') + "z");
  EXPECT_EQ(acc.acc3(), 0) << "the first 12 characters of the account are read";
}

// Derives from the engine fixture directly, so the shared data set is not selected for it.
class AccountBlocked : public qevtest::EngineTest {};

TEST_F(AccountBlocked, NoDataSetGivesMinusFour) {
  qevtest::TempDir empty;
  SetDataPath(empty.path().c_str());
  closeData();
  Call call("600001", "12345678");
  EXPECT_EQ(call.acc2(), -4);
  // When no data can be opened the sort code is returned as supplied.
  EXPECT_STREQ(call.sortCode, "600001");
  // This IBAN has correct check digits, so -23 comes from the absent country table. Getting -23
  // and not -4 shows the order: a supplied IBAN is judged before the data set is needed for the
  // account.
  Call ib("", "", "", "GB82 WEST 1234 5698 7654 32");
  EXPECT_EQ(ib.acc3(), -23) << "the IBAN is checked before the account, with no country table";
  Call none("600001", "12345678");
  EXPECT_EQ(none.acc3(), -4);
}

// ---------------------------------------------------------------------------
// IBANs.

TEST_F(AccountFlowTest, AValidAccountGetsItsIban) {
  // No IBAN is supplied, so one is built from the first four letters of the branch's BIC, the
  // normalised sort code and the account, and returned in groups of four.
  Call call("60-00-01", "12345678");
  EXPECT_EQ(call.acc3(), 0);
  EXPECT_EQ(std::string(call.iban), withCheck("GB00 NWBK 6000 0112 3456 78"));
  EXPECT_EQ(qev::calcIBANChecksum(call.iban), 1);
  EXPECT_STREQ(call.countryName, "United Kingdom");
}

TEST_F(AccountFlowTest, IrishAndMixedSortCodes) {
  Call irish("900001", "12345678");
  EXPECT_EQ(irish.acc3(), 0);
  EXPECT_EQ(std::string(irish.iban), withCheck("IE00 AIBK 9000 0112 3456 78"));
  EXPECT_STREQ(irish.countryName, "Ireland");
  // With both kinds of branch present the IBAN is a UK one, although flowSource enters the Irish
  // record first.
  Call both("900050", "12345678");
  EXPECT_EQ(both.acc3(), 0);
  EXPECT_EQ(std::string(both.iban), withCheck("GB00 AIBK 9000 5012 3456 78"));
  EXPECT_STREQ(both.countryName, "United Kingdom");
}

TEST_F(AccountFlowTest, WithoutABicTheBankNameGivesTheBankCode) {
  // Both branches have an empty BIC, so the bank code has to come from the owner's name. If the
  // name is not known either, the account is still valid and just the IBAN stays empty; callers
  // cannot take a result of 0 as proof that there is one.
  Call ulster("800001", "12345678");
  EXPECT_EQ(ulster.acc3(), 0);
  EXPECT_EQ(std::string(ulster.iban), withCheck("GB00 ULSB 8000 0112 3456 78"));
  Call unknown("800002", "12345678");
  EXPECT_EQ(unknown.acc3(), 0);
  EXPECT_STREQ(unknown.iban, "") << "no bank code: no IBAN";
}

TEST(IbanBankNames, TheFirstNameInTheTableWins) {
  // Names match anywhere in the text, as THE AIB BANK shows, so the order of the table decides
  // when two entries fit. ULSTER BANK OF IRELAND contains both ULSTER BANK and BANK OF IRELAND and
  // gets the code of the latter.
  struct {
    const char *name, *code;
  } cases[] = {
      {"BANK OF IRELAND (UK) PLC", "BOFI"}, {"ALLIED IRISH BANKS", "AIBK"}, {"THE AIB BANK", "AIBK"},
      {"BNP PARIBAS SA", "BNPA"}, {"BANK OF SCOTLAND PLC", "BOSI"},
      {"CENTRAL BANK & FINANCIAL SERVICES AUTHORITY", "IRCE"}, {"FIRST TRUST BANK", "FTBK"},
      {"FIRST ACTIVE PLC", "FBSI"}, {"NORTHERN BANK LTD", "DABA"}, {"NATIONAL IRISH BANK", "DABA"},
      {"PERMANENT TSB", "IPBS"}, {"ULSTER BANK LTD", "ULSB"},
      {"ULSTER BANK OF IRELAND", "BOFI"},  // earlier in the table
  };
  for (const auto &c : cases) EXPECT_STREQ(qev::ibanBankCodeOfName(c.name), c.code) << c.name;
  EXPECT_EQ(qev::ibanBankCodeOfName("Ulster Bank"), nullptr) << "exact case";
  EXPECT_EQ(qev::ibanBankCodeOfName("SOME OTHER BANK"), nullptr);
}

struct IbanCase {
  std::string sortCode, account, iban;
  // IBAN results add -22 for a malformed IBAN or wrong check digits, -23 for an unknown country
  // and -24 for an IBAN that disagrees with the supplied sort code or account.
  long result;
  // With -22, -23 and -24 the three texts return as supplied. With -2 the IBAN itself was
  // accepted, so the parts taken from it are already written back although the branch is missing.
  std::string sortOut, accountOut, ibanOut;
  std::string why;
};

void PrintTo(const IbanCase &c, std::ostream *os) { *os << c.iban << " (" << c.why << ")"; }

class SuppliedIbanTest : public AccountFlowTest, public ::testing::WithParamInterface<IbanCase> {};

TEST_P(SuppliedIbanTest, IsCheckedAndAnswered) {
  const IbanCase &c = GetParam();
  Call call(c.sortCode, c.account, "", c.iban);
  EXPECT_EQ(call.acc3(), c.result) << c.why;
  EXPECT_EQ(std::string(call.sortCode), c.sortOut) << c.why;
  EXPECT_EQ(std::string(call.accountNo), c.accountOut) << c.why;
  EXPECT_EQ(std::string(call.iban), c.ibanOut) << c.why;
}

// This is initialised before main runs, so calcIBANChecksum must not depend on objects that
// another source file initialises dynamically.
const std::string kOwn = withCheck("GB00 NWBK 6000 0112 3456 78");
// Gives the electronic form without spaces, used to show that an accepted IBAN is returned
// regrouped.
std::string compact(std::string s) {
  s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
  return s;
}

// Bad lengths and formats are given through withCheck, so their check digits are right and the
// refusal has to come from the rule under test. Parts left empty are filled in, the sort code
// padded to 8 characters and the account to 12. The supplied 345678 agrees with the end of
// 12345678, but the account validated is 00345678, and the returned IBAN is built from that one.
INSTANTIATE_TEST_SUITE_P(
    Supplied, SuppliedIbanTest,
    ::testing::Values(
        IbanCase{"", "", kOwn, 0, "600001  ", "12345678    ", kOwn, "both parts filled from the IBAN"},
        IbanCase{"60-00-01", "12345678", compact(kOwn), 0, "600001  ", "12345678", kOwn,
                 "agreeing parts; regrouped"},
        IbanCase{"600002", "12345678", kOwn, -24, "600002", "12345678", kOwn, "another sort code"},
        IbanCase{"600001", "87654321", kOwn, -24, "600001", "87654321", kOwn, "another account"},
        IbanCase{"600001", "345678", kOwn, 0, "600001", "00345678", withCheck("GB00 NWBK 6000 0100 3456 78"),
                 "a part of the embedded account agrees"},
        IbanCase{"", "", "GB82 WEST 1234 5698 7654 32", -2, "123456  ", "98765432    ",
                 "GB82 WEST 1234 5698 7654 32", "the published example: no branch 123456"},
        IbanCase{"", "", "GB82 WEST 1234 5698 7654 33", -22, "", "", "GB82 WEST 1234 5698 7654 33",
                 "a changed digit"},
        IbanCase{"", "", withCheck("XX00 1234 5678"), -23, "", "", withCheck("XX00 1234 5678"),
                 "a country not in the table"},
        IbanCase{"", "", withCheck("GB00 WEST 1234 5698 7654 321"), -22, "", "",
                 withCheck("GB00 WEST 1234 5698 7654 321"), "one character too many"},
        IbanCase{"", "", withCheck("GB00 WES1 1234 5698 7654 32"), -22, "", "",
                 withCheck("GB00 WES1 1234 5698 7654 32"), "a digit where the bank code has letters"},
        IbanCase{"", "", "GB8", -22, "", "", "GB8", "shorter than four characters"}));

// Check digits run from 02 to 98.  00, 01 and 99 leave the remainders of 97,
// 98 and 02, so the modulus check alone takes them: each alias is refused
// while the IBAN with its real check digits passes (and then finds no branch
// 123456).
INSTANTIATE_TEST_SUITE_P(
    CheckDigitAliases, SuppliedIbanTest,
    ::testing::Values(
        IbanCase{"", "", "GB97WEST12345610000074", -2, "123456  ", "10000074    ", "GB97 WEST 1234 5610 0000 74",
                 "real check digits 97"},
        IbanCase{"", "", "GB00WEST12345610000074", -22, "", "", "GB00WEST12345610000074", "00 for 97"},
        IbanCase{"", "", "GB98WEST12345610000056", -2, "123456  ", "10000056    ", "GB98 WEST 1234 5610 0000 56",
                 "real check digits 98"},
        IbanCase{"", "", "GB01 WEST 1234 5610 0000 56", -22, "", "", "GB01 WEST 1234 5610 0000 56", "01 for 98"},
        IbanCase{"", "", "GB02WEST12345610000038", -2, "123456  ", "10000038    ", "GB02 WEST 1234 5610 0000 38",
                 "real check digits 02"},
        IbanCase{"", "", "GB99WEST12345610000038", -22, "", "", "GB99WEST12345610000038", "99 for 02"},
        IbanCase{"", "", "GB00HLFX11016111455365", -22, "", "", "GB00HLFX11016111455365",
                 "00 for 97 in another bank's IBAN"}));

// Spaces: anywhere after the first character they are the paper form's
// grouping, inside the country code and check digits too; a leading space
// is left to the caller to trim, and then fails the check digits.
INSTANTIATE_TEST_SUITE_P(
    Spaces, SuppliedIbanTest,
    ::testing::Values(
        IbanCase{"", "", "GB 82 WEST 1234 5698 7654 32", -2, "123456  ", "98765432    ",
                 "GB82 WEST 1234 5698 7654 32", "a space after the country code"},
        IbanCase{"", "", "G B82WEST12345698765432", -2, "123456  ", "98765432    ", "GB82 WEST 1234 5698 7654 32",
                 "inside the country code"},
        IbanCase{"", "", "GB8 2WEST12345698765432", -2, "123456  ", "98765432    ", "GB82 WEST 1234 5698 7654 32",
                 "inside the check digits"},
        IbanCase{"", "", "GB82  WEST  1234 5698 7654 32  ", -2, "123456  ", "98765432    ",
                 "GB82 WEST 1234 5698 7654 32", "double and trailing spaces"},
        IbanCase{"", "", "GB 82 WEST 1234 5698 7654 33", -22, "", "", "GB 82 WEST 1234 5698 7654 33",
                 "the grouping does not mend a wrong digit"},
        IbanCase{"", "", "GB 00WEST12345610000074", -22, "", "", "GB 00WEST12345610000074",
                 "nor an alias of the check digits"},
        IbanCase{"", "", " GB82WEST12345698765432", -22, "", "", " GB82WEST12345698765432", "a leading space"}));

TEST_F(AccountFlowTest, AForeignIbanIsTheWholeAnswer) {
  Call call("", "", "R123", "DE89370400440532013000");
  // The need value, like the roll number R123, is set beforehand so that the checks below can show
  // that both are cleared and not just left alone.
  call.needRollNumber = 5;
  EXPECT_EQ(call.acc3(), 0);
  EXPECT_STREQ(call.iban, "DE89 3704 0044 0532 0130 00");
  EXPECT_STREQ(call.countryName, "Germany");
  EXPECT_EQ(call.needRollNumber, 0);
  EXPECT_STREQ(call.rollNumber, "");
  EXPECT_EQ(call.typeOfAccountCode, 0);
  // No branch lookup takes part for a foreign IBAN: the sort code and account are cut from it by
  // the country's layout. The German sort code fills all eight characters, and the ten-digit
  // account is padded to twelve.
  EXPECT_STREQ(call.sortCode, "37040044");
  EXPECT_STREQ(call.accountNo, "0532013000  ");
}

TEST_F(AccountFlowTest, AForeignIbanCarriesItsAccountType) {
  // After XT00 come the sort code 123456, the account 87654321 and the type 07, which is read as
  // the number 7.
  const std::string iban = withCheck("XT00123456876543210" "7");
  Call call("123456", "87654321", "", iban);
  EXPECT_EQ(call.acc3(), 0);
  EXPECT_EQ(call.typeOfAccountCode, 7);
  EXPECT_STREQ(call.countryName, "Testland");
  // The sort code differs in its last digit and the account is empty. The empty part is no
  // disagreement, so the -24 comes from the sort code alone.
  Call other("123457", "", "", iban);
  EXPECT_EQ(other.acc3(), -24);
}

TEST_F(AccountFlowTest, ASuppliedIrishIbanIsReplacedByTheBuiltOne) {
  const std::string iban = withCheck("IE00 AIBK 9000 0112 3456 78");
  // Unlike the German one, an Irish IBAN goes on to the branch and account checks. The returned
  // text is then built from the branch record and equals the supplied one because the bank codes
  // agree.
  Call call("", "", "", iban);
  EXPECT_EQ(call.acc3(), 0);
  EXPECT_EQ(std::string(call.iban), iban);
  EXPECT_STREQ(call.countryName, "Ireland");
  // With a bank code that differs from the branch's, the built IBAN wins.
  const std::string other = withCheck("IE00 BOFI 9000 0112 3456 78");
  // The check digits of this IBAN are right for BOFI, so it is accepted as an IBAN. The branch
  // 900001 has a BIC beginning with AIBK, and the rebuilt text carries that code with check digits
  // of its own.
  Call replaced("", "", "", other);
  EXPECT_EQ(replaced.acc3(), 0);
  EXPECT_EQ(std::string(replaced.iban), iban);
}

}  // namespace
