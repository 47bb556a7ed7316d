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

TEST_F(SearchTest, ASortCodeOfThreeRecordsEndsWithMinusSix) {
  open({qevtest::sampleBranch(112233, "A"), qevtest::sampleBranch(112233, "B"), qevtest::sampleBranch(112233, "C"),
        qevtest::sampleBranch(112234, "D")});
  SearchRec q = lookupRequest("112233");
  long flags = 0;
  ASSERT_EQ(BankGetFirst(&q, &flags), QEV_OK);
  EXPECT_EQ(qev::UNIXtls.returnPos, 2);
  EXPECT_EQ(BankGetNext(), QEV_OK);
  EXPECT_EQ(qev::UNIXtls.returnPos, 3);
  EXPECT_EQ(GetNext(), QEV_OK);
  EXPECT_EQ(qev::UNIXtls.returnPos, 4);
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
  EXPECT_EQ(qev::UNIXtls.indexType, 2);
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

TEST_F(ContinuationTest, ALongBankNameIsCutToTheTownField) {
  SearchRec q = lookupRequest("B=A");  // any search, then pose as a cascade bank-name search
  long flags = 0;
  ASSERT_EQ(BankGetFirst(&q, &flags), QEV_ERR_NO_MATCH);
  tlsType &S = qev::UNIXtls;
  std::memset(&S.lookupData, 0, sizeof S.lookupData);
  for (int i = 0; i < 59; ++i) S.lookupData.bankName[i] = i % 2 ? 'B' : 'A';  // no letter doubled
  S.noIndex = 0;
  S.indexType = 1;
  S.pCodeLookup = 0;
  S.lastRecPos = 0;
  EXPECT_EQ(BankGetNext(), QEV_SEARCH_MORE);
  EXPECT_EQ(strnlen(S.lookupData.town, 30), 29u);
  EXPECT_EQ(fieldString(S.lookupData.phone, 20), "") << "nothing spilled into the next field";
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
  EXPECT_EQ(qev::UNIXtls.pCodeLookup, 0);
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

TEST_F(ContinuationTest, AReplacementWithoutRecordsEndsWithMinusTwo) {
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
  // A search whose route is spent and whose postcode has a replacement
  // without records: -2 from the next step.
  qev::UNIXtls.pCodeLookup = 1;
  std::memset(qev::UNIXtls.lookupData.postcode, 0, 8);
  std::memcpy(qev::UNIXtls.lookupData.postcode, "HU9 9ZZ", 7);
  qev::UNIXtls.fileIndex = qev::dataset[0].pCodeIndexEnd;  // the directory is spent
  qev::UNIXtls.pCodeRecs = 1;
  qev::UNIXtls.pcodeStartIndex = qev::UNIXtls.pcodeEndIndex = 1;
  EXPECT_EQ(BankGetNext(), QEV_ERR_NO_MATCH);
  EXPECT_EQ(qev::UNIXtls.pCodeLookup, 0);
}

}  // namespace
