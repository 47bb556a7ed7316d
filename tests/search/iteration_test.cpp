// Further results and the two continuations of a search.
#include <gtest/gtest.h>

#include "search/search.h"
#include "search_fixture.h"

namespace {

using qevtest::branch;
using qevtest::fieldRequest;
using qevtest::fieldString;
using qevtest::lookupRequest;
using qevtest::SearchTest;

// The branch name of the current record, as GetBankRecord presents it.
std::string currentBranchName() {
  BankRec b;
  std::memset(&b, 0, sizeof b);
  GetBankRecord(&b);
  std::string name(b.BranchName, strnlen(b.BranchName, sizeof b.BranchName));
  name.erase(name.find_last_not_of(' ') + 1);
  return name;
}

TEST_F(SearchTest, ASortCodeOfThreeRecordsEndsWithMinusSix) {
  open({qevtest::sampleBranch(112233, "A"), qevtest::sampleBranch(112233, "B"), qevtest::sampleBranch(112233, "C"),
        qevtest::sampleBranch(112234, "D")});
  SearchRec q = lookupRequest("112233");
  long flags = 0;
  ASSERT_EQ(BankGetFirst(&q, &flags), QEV_OK);
  EXPECT_EQ(currentBranchName(), "A");
  EXPECT_EQ(BankGetNext(), QEV_OK);
  EXPECT_EQ(currentBranchName(), "B");
  EXPECT_EQ(GetNext(), QEV_OK);
  EXPECT_EQ(currentBranchName(), "C");
  EXPECT_EQ(BankGetNext(), QEV_ERR_NO_MORE);
  EXPECT_EQ(GetNext(), QEV_ERR_NO_MORE);
}

class ContinuationTest : public SearchTest {
 protected:
  void SetUp() override {
    SearchTest::SetUp();
    open({branch(300001, "HIGH STREET", "YORKSHIRE COUNTIES BANK", "HULL", "HU1 1AA"),
          branch(300002, "STATION ROAD", "SOUTHERN TRUST", "YORK", "YO1 7HH"),
          branch(300003, "MARKET PLACE", "YORKSHIRE COUNTIES BANK", "YORK", "YO1 8AA"),
          branch(300004, "BRIDGE STREET", "SOUTHERN TRUST", "LEEDS", "LS1 4AB"),
          branch(300005, "BRIDGE STREET", "NORTHERN EXAMPLE BANK", "LEEDS", "LS2 9ZZ")},
         {{"LS1 1AA", "LS2 9ZZ"}, {"LS1 4AB", "LS2 9ZZ"}, {"YO1 7HH", "LS1 4AB"}, {"HU9 9ZZ", "HU8 8ZZ"}});
  }
};

TEST_F(ContinuationTest, ABankNameGoesOnAsATown) {
  long end = 0;
  // YORK: the bank YORKSHIRE COUNTIES (300001, 300003), then the town YORK
  // (300002, 300003 again).
  EXPECT_EQ(results("york", 0, &end), (std::vector<long>{300001, 300003, 300002, 300003}));
  EXPECT_EQ(end, QEV_ERR_NO_MORE);
  EXPECT_EQ(BankGetNext(), QEV_ERR_NO_MORE) << "the town route runs once";
}

TEST_F(ContinuationTest, ABankNameWithoutATownAsksOnceMoreThenEnds) {
  SearchRec q = lookupRequest("Southern");
  long flags = 0;
  ASSERT_EQ(BankGetFirst(&q, &flags), QEV_OK);
  EXPECT_EQ(BankGetNext(), QEV_OK);
  EXPECT_EQ(BankGetNext(), QEV_SEARCH_MORE) << "the town route found nothing on its first attempt";
  EXPECT_EQ(fieldString(qev::UNIXtls.lookupData.town, 30), "SOUTHERN");
  EXPECT_EQ(fieldString(qev::UNIXtls.lookupData.bankName, 60), "");
  EXPECT_EQ(BankGetNext(), QEV_ERR_NO_MORE);
}

TEST_F(SearchTest, ALongBankNameIsCutToTheTownField) {
  // A bank name of 59 letters (no letter doubled) goes on as a town of its
  // first 29: the branch in that town is found, the one whose town is one
  // letter shorter is not, and nothing spills into the phone, which would
  // filter every branch out.
  std::string letters;
  for (int i = 0; i < 59; ++i) letters += i % 2 ? 'B' : 'A';
  open({branch(310001, "HIGH STREET", letters, "LEEDS", "LS1 1AA"),
        branch(310002, "MARKET PLACE", "SOUTHERN TRUST", letters.substr(0, 29), "LS1 2AA"),
        branch(310003, "STATION ROAD", "SOUTHERN TRUST", letters.substr(0, 28), "LS1 3AA")});
  long end = 0;
  EXPECT_EQ(results(letters.c_str(), 0, &end), (std::vector<long>{310001, 310002}));
  EXPECT_EQ(end, QEV_ERR_NO_MORE);
}

TEST_F(ContinuationTest, SearchesFromLaterCascadeStepsHaveNoContinuation) {
  long end = 0;
  EXPECT_EQ(results("Leeds", 0, &end), (std::vector<long>{300004, 300005}));
  EXPECT_EQ(end, QEV_ERR_NO_MORE);
  EXPECT_EQ(results("Bridge Street", 0, &end), (std::vector<long>{300004, 300005}));
  EXPECT_EQ(end, QEV_ERR_NO_MORE);
  EXPECT_EQ(results("N=Bridge*", 0, &end), (std::vector<long>{300004, 300005}));
  EXPECT_EQ(end, QEV_ERR_NO_MORE);
}

TEST_F(ContinuationTest, APostcodeGoesOnWithItsReplacement) {
  long end = 0;
  EXPECT_EQ(results("LS1 4AB", 0, &end), (std::vector<long>{300004, 300005}));
  EXPECT_EQ(end, QEV_ERR_NO_MORE);
  EXPECT_EQ(BankGetNext(), QEV_ERR_NO_MORE) << "the replacement is not tried again";
  // The replacement is tried once: YO1 7HH -> LS1 4AB does not go on to
  // LS2 9ZZ.
  EXPECT_EQ(results("YO1 7HH", 0, &end), (std::vector<long>{300002, 300004}));
  EXPECT_EQ(end, QEV_ERR_NO_MORE);
}

TEST_F(ContinuationTest, AReplacedPostcodeWithoutRecordsIsFoundUnderItsReplacement) {
  SearchRec q = lookupRequest("ls1 1aa");
  long flags = 0;
  ASSERT_EQ(BankGetFirst(&q, &flags), QEV_OK);
  EXPECT_EQ(qev::UNIXtls.crushed.sortCode, 300005);
  EXPECT_EQ(fieldString(q.postcode, 8), "LS2 9ZZ") << "the request comes back with the replacement";
  EXPECT_EQ(BankGetNext(), QEV_ERR_NO_MORE);
}

TEST_F(ContinuationTest, APostcodeWithoutAReplacementOfItsOwnEndsWithMinusSix) {
  SearchRec q = fieldRequest();
  std::strcpy(q.postcode, "HU1 1AA");
  // Postcode HU1 1AA has no alias; HU9 9ZZ has one, but neither it nor its
  // replacement has records.
  long end = 0;
  EXPECT_EQ(results(q, 0, &end), (std::vector<long>{300001}));
  EXPECT_EQ(end, QEV_ERR_NO_MORE);
  SearchRec r = fieldRequest();
  std::strcpy(r.postcode, "HU*");  // walks the HU row; its value has no alias
  EXPECT_EQ(results(r, 0, &end), (std::vector<long>{300001}));
  EXPECT_EQ(end, QEV_ERR_NO_MORE);
}

TEST_F(SearchTest, AReplacementWithoutRecordsAfterTheOwnRecordsEndsWithMinusTwo) {
  // HU9 9ZZ has a record and a replacement, HU8 8ZZ, that has none: once
  // its own records are spent the next step tries the replacement once and
  // ends with -2; the step after that has nothing left to try.
  open({branch(320001, "HIGH STREET", "NORTHERN EXAMPLE BANK", "HULL", "HU9 9ZZ"),
        branch(320002, "STATION ROAD", "NORTHERN EXAMPLE BANK", "HULL", "HU7 7AA")},
       {{"HU9 9ZZ", "HU8 8ZZ"}});
  SearchRec q = fieldRequest();
  std::strcpy(q.postcode, "HU9 9ZZ");
  long flags = 0;
  ASSERT_EQ(BankGetFirst(&q, &flags), QEV_OK);
  EXPECT_EQ(qev::UNIXtls.crushed.sortCode, 320001);
  EXPECT_EQ(BankGetNext(), QEV_ERR_NO_MATCH);
  EXPECT_EQ(BankGetNext(), QEV_ERR_NO_MORE);
}

}  // namespace
