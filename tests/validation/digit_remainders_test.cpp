// The weight-table checks taken over an account's digits in one pass, with
// the weights a snapshot keeps ready, against the plain way (the weighted
// values built first, the weights widened from the decoded row): every
// outcome of one check and the texts it leaves, over every algorithm and
// exception code, digits and texts that are not all digits, and every
// output of ValidateAcc3, byte for byte, on the published cases and on
// accounts drawn at every weight-table sort code of the sample.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tuning.h"
#include "validation/account.h"
#include "validation_fixtures.h"

namespace {

void useFastPaths(bool on) {
  qev::tuning.digitRemainders = on;
  qev::tuning.readyWeights = on;
}

struct RowOutcome {
  long result;
  char sortCode[16], accNo[16];
  bool operator==(const RowOutcome &o) const {
    return result == o.result && std::memcmp(sortCode, o.sortCode, sizeof sortCode) == 0 &&
           std::memcmp(accNo, o.accNo, sizeof accNo) == 0;
  }
};

RowOutcome runRow(long algorithm, const int32_t weights[qev::kWeightCount], long exceptionCode, bool secondPass,
                  const char sortCode[16], const char accNo[16], bool fast) {
  RowOutcome o;
  std::memcpy(o.sortCode, sortCode, sizeof o.sortCode);
  std::memcpy(o.accNo, accNo, sizeof o.accNo);
  qev::tuning.digitRemainders = fast;
  o.result = qev::checkRow(algorithm, weights, exceptionCode, secondPass, o.sortCode, o.accNo);
  qev::tuning.digitRemainders = true;
  return o;
}

std::string shown(const char *text, size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= ' ' && c < 0x7F) s += static_cast<char>(c);
    else s += "\\" + std::to_string(c);
  }
  return s;
}

// One check, both ways: digits with every algorithm code and exception code
// the table can hold, weights of the published kinds and any 16-bit ones
// (negative too), and texts with a NUL, a space, a letter or a byte above
// 127 somewhere among the 14 characters.
TEST(DigitRemainders, OneCheckAsThePlainWay) {
  std::mt19937 gen(28);
  const long algorithms[] = {0, 1, 2, 3, 20, 21, 22};
  const char odd[] = {'\0', ' ', 'A', '/', static_cast<char>(0xB9), static_cast<char>(0x80), ':', '9' + 1};
  int compared = 0, passed = 0;
  for (int k = 0; k < 60000; ++k) {
    const long algorithm = algorithms[gen() % (sizeof algorithms / sizeof algorithms[0])];
    const long exceptionCode = static_cast<long>(gen() % 28);
    int32_t weights[qev::kWeightCount];
    const int kind = static_cast<int>(gen() % 4);
    for (int32_t &w : weights) {
      if (kind == 0) w = static_cast<int32_t>(gen() % 3);             // double-alternate rows: 0, 1, 2
      else if (kind == 1) w = static_cast<int32_t>(gen() % 11);       // modulus rows
      else if (kind == 2) w = static_cast<int32_t>(gen() % 120);      // weighted digits past 99
      else w = static_cast<int32_t>(static_cast<int16_t>(gen()));     // any stored 16-bit weight
    }
    char sortCode[16], accNo[16];
    std::memset(sortCode, 0, sizeof sortCode);
    std::memset(accNo, 0, sizeof accNo);
    for (int i = 0; i < 6; ++i) sortCode[i] = static_cast<char>('0' + gen() % 10);
    for (int i = 0; i < 8; ++i) accNo[i] = static_cast<char>('0' + gen() % 10);
    if (gen() % 4 == 0) {
      const int at = static_cast<int>(gen() % qev::kWeightCount);
      (at < 6 ? sortCode[at] : accNo[at - 6]) = odd[gen() % sizeof odd];
    }
    for (bool secondPass : {false, true}) {
      const RowOutcome plain = runRow(algorithm, weights, exceptionCode, secondPass, sortCode, accNo, false);
      const RowOutcome fast = runRow(algorithm, weights, exceptionCode, secondPass, sortCode, accNo, true);
      ASSERT_TRUE(plain == fast) << "algorithm " << algorithm << " exception " << exceptionCode << " second pass "
                                 << secondPass << " sort '" << shown(sortCode, 6) << "' account '"
                                 << shown(accNo, 8) << "': plain " << plain.result << " '"
                                 << shown(plain.sortCode, 6) << "' '" << shown(plain.accNo, 8) << "', fast "
                                 << fast.result << " '" << shown(fast.sortCode, 6) << "' '"
                                 << shown(fast.accNo, 8) << "'";
      ++compared;
      passed += plain.result == 0;
    }
  }
  EXPECT_GT(passed, 1000) << "passes as well as failures are compared";
  EXPECT_GT(compared - passed, 1000);
}

// Every output of one call, the caller's buffers in full.
struct Answer {
  long result, flags, type, need;
  char sortCode[QEV_TEXT_SIZE], accountNo[QEV_TEXT_SIZE], roll[QEV_TEXT_SIZE], iban[QEV_TEXT_SIZE],
      country[QEV_TEXT_SIZE];
  BankRec branch;  // the branch the validation leaves current, as a caller reads it
  bool operator==(const Answer &o) const { return std::memcmp(this, &o, sizeof *this) == 0; }
};

Answer validate(const std::string &sortCode, const std::string &accountNo, long flags, bool fast) {
  Answer a;
  std::memset(&a, '#', sizeof a);  // bytes no call should write stay as they are
  a.flags = flags;
  a.type = a.need = -7;
  std::snprintf(a.sortCode, sizeof a.sortCode, "%s", sortCode.c_str());
  std::snprintf(a.accountNo, sizeof a.accountNo, "%s", accountNo.c_str());
  a.roll[0] = '\0';
  a.iban[0] = '\0';
  a.country[0] = 'X';
  useFastPaths(fast);
  a.result = ValidateAcc3(&a.flags, a.sortCode, a.accountNo, &a.type, a.roll, &a.need, a.iban, a.country);
  GetBankRecord(&a.branch);
  useFastPaths(true);
  return a;
}

std::string describe(const Answer &a) {
  std::ostringstream s;
  s << a.result << " flags " << a.flags << " type " << a.type << " need " << a.need << " sort '"
    << std::string(a.sortCode, strnlen(a.sortCode, 20)) << "' account '" << std::string(a.accountNo, strnlen(a.accountNo, 20))
    << "' iban '" << std::string(a.iban, strnlen(a.iban, 80)) << "' branch " << a.branch.RecNo << " '"
    << std::string(a.branch.SortCode, 6) << "'";
  return s.str();
}

std::vector<std::pair<std::string, std::string>> publishedPairs() {
  std::vector<std::pair<std::string, std::string>> pairs;
  std::ifstream in(qevtest::referenceDir() + "modulus/published_cases.tsv");
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string sortCode, account;
    std::getline(fields, sortCode, '\t');
    std::getline(fields, account, '\t');
    if (!sortCode.empty()) pairs.emplace_back(sortCode, account);
  }
  return pairs;
}

class DigitRemaindersFlow : public valtest::ValidationTest {
 protected:
  void SetUp() override {
    valtest::ValidationTest::SetUp();
    qevbuild::DatasetImage image;
    std::vector<std::string> errors;
    ASSERT_TRUE(qevbuild::compileDataSet(qevtest::sampleInputs(), &image, &errors));
    qevtest::writeImage(image, dir_);
    SetDataPath(dir_.path().c_str());
  }
  void expectSame(const std::string &sortCode, const std::string &accountNo, long flags) {
    const Answer plain = validate(sortCode, accountNo, flags, false), fast = validate(sortCode, accountNo, flags, true);
    EXPECT_TRUE(plain == fast) << "'" << sortCode << "' '" << accountNo << "' flags " << flags << "\n  plain "
                               << describe(plain) << "\n  fast  " << describe(fast);
    ++compared_;
    valid_ += plain.result == 0;
  }
  qevtest::TempDir dir_;
  int compared_ = 0, valid_ = 0;
};

TEST_F(DigitRemaindersFlow, PublishedCasesAndTheirNeighbours) {
  const auto pairs = publishedPairs();
  ASSERT_GT(pairs.size(), 30u);
  std::mt19937 gen(97);
  for (const auto &p : pairs) {
    for (long flags : {0L, 1L, 2L, 3L}) expectSame(p.first, p.second, flags);
    // The account with one digit changed, and in the forms a caller types.
    std::string changed = p.second;
    changed[gen() % changed.size()] = static_cast<char>('0' + gen() % 10);
    expectSame(p.first, changed, 0);
    expectSame(p.first.substr(0, 2) + "-" + p.first.substr(2, 2) + "-" + p.first.substr(4), " " + p.second + " ", 0);
    expectSame(p.first, p.second.substr(1), 0);
  }
  EXPECT_GT(valid_, 20);
  EXPECT_GT(compared_ - valid_, 20);
}

// Random accounts at the sort code of every branch of the sample, and at
// sort codes drawn at random (most of them no branch's).
TEST_F(DigitRemaindersFlow, RandomAccountsAtTheSamplesSortCodes) {
  std::vector<std::string> sortCodes;
  char text[QEV_TEXT_SIZE] = "";
  for (long n = 1; JumpToRecord(n) == 0; ++n) {
    BankRec bank;
    GetBankRecord(&bank);
    const std::string six(bank.SortCode, 6);
    if (sortCodes.empty() || sortCodes.back() != six) sortCodes.push_back(six);
  }
  ASSERT_GT(sortCodes.size(), 300u);
  std::mt19937 gen(11);
  for (int k = 0; k < 400; ++k) {
    std::snprintf(text, sizeof text, "%06u", static_cast<unsigned>(gen() % 1000000));
    sortCodes.push_back(text);
  }
  for (const std::string &sortCode : sortCodes)
    for (int k = 0; k < 6; ++k) {
      std::snprintf(text, sizeof text, "%08u", static_cast<unsigned>(gen() % 100000000));
      expectSame(sortCode, text, 0);
    }
}

}  // namespace
