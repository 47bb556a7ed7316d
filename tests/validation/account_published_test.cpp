// The published modulus-checking test cases, end to end through the account
// validation on the sample data set compiled from the source tree.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "account_fixtures.h"
#include "compile.h"
#include "qevbank.h"
#include "support/test_support.h"
#include "validation/iban.h"

namespace {

using accttest::Call;

struct PublishedCase {
  std::string sortCode, account;
  bool valid;
  std::string what;
};

void PrintTo(const PublishedCase &c, std::ostream *os) { *os << c.sortCode << " " << c.account << " (" << c.what << ")"; }

std::vector<PublishedCase> publishedCases() {
  std::vector<PublishedCase> cases;
  std::ifstream in(qevtest::referenceDir() + "modulus/published_cases.tsv");
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    std::istringstream fields(line);
    PublishedCase c;
    std::string expected;
    std::getline(fields, c.sortCode, '\t');
    std::getline(fields, c.account, '\t');
    std::getline(fields, expected, '\t');
    std::getline(fields, c.what);
    c.valid = expected == "valid";
    cases.push_back(c);
  }
  return cases;
}

// The sample data set, compiled once for the program.
std::unique_ptr<qevtest::TempDir> compileSample() {
  auto dir = std::make_unique<qevtest::TempDir>();
  const qevbuild::CompileInputs inputs = qevtest::sampleInputs();
  qevbuild::DatasetImage image;
  std::vector<std::string> errors;
  const bool ok = qevbuild::compileDataSet(inputs, &image, &errors);
  EXPECT_TRUE(ok) << (errors.empty() ? "" : errors.front());
  if (ok) qevtest::writeImage(image, *dir);
  return dir;
}

const qevtest::TempDir &sample() {
  static std::unique_ptr<qevtest::TempDir> dir = compileSample();
  return *dir;
}

class PublishedCaseTest : public qevtest::EngineTest, public ::testing::WithParamInterface<PublishedCase> {
 protected:
  void SetUp() override {
    qevtest::EngineTest::SetUp();
    SetDataPath(sample().path().c_str());
    closeData();
  }
};

// Sort codes of the published cases that the sample directory has no
// branch record for.

TEST_P(PublishedCaseTest, GivesThePublishedAnswer) {
  const PublishedCase &c = GetParam();
  Call call(c.sortCode, c.account);
  const long r = call.acc3();
  EXPECT_EQ(r, c.valid ? QEV_OK : QEV_ERR_ACCOUNT) << c.what;
  // The sample has both UK and Irish branches among these sort codes.
  EXPECT_TRUE(call.flags == 1 || call.flags == 2) << call.flags;
  const bool irish = call.flags == 2;
  EXPECT_EQ(call.needRollNumber, 0);
  if (c.valid) {
    // A valid account gets its IBAN, with a correct check number.
    EXPECT_EQ(std::string(call.countryName), irish ? "Ireland" : "United Kingdom");
    EXPECT_EQ(std::string(call.iban).substr(0, 2), irish ? "IE" : "GB") << call.iban;
    EXPECT_EQ(qev::calcIBANChecksum(call.iban), 1) << call.iban;
    EXPECT_EQ(std::string(call.sortCode), c.sortCode);
    EXPECT_EQ(std::string(call.accountNo), c.account);
  } else {
    EXPECT_EQ(call.iban[0], '\0');
  }
}

std::string caseName(const ::testing::TestParamInfo<PublishedCase> &info) {
  return "case" + std::to_string(info.index + 1) + "_" + info.param.sortCode + "_" + info.param.account;
}

INSTANTIATE_TEST_SUITE_P(Published, PublishedCaseTest, ::testing::ValuesIn(publishedCases()), caseName);

TEST(PublishedCasesTable, HoldsAllThirtyFourCases) {
  // A missing or misread file would silently run no cases.
  EXPECT_EQ(publishedCases().size(), 34u);
}


}  // namespace
