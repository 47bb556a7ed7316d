// End to end on the sample data set, compiled from the sample directory:
// every kind of lookup string, walked to its end through the C API.
#include <gtest/gtest.h>

#include <cstring>
#include <algorithm>
#include <string>
#include <vector>

#include "compile.h"
#include "qevbank.h"
#include "support/test_support.h"

namespace {

// Compiles the sample inputs into a data set, writes it to a temporary directory and uses it only
// through the exported C functions, as a client program would. The walk helper starts a search,
// collects the sort code of every record found and goes on until a result other than success or
// more-to-search comes back. The tests then check that each kind of lookup string reaches a known
// branch, that the status flags divide a result, and that one sort code redirects to two targets.
class SampleSearch : public qevtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    const qevbuild::CompileInputs in = qevtest::sampleInputs();
    qevbuild::DatasetImage image;
    std::vector<std::string> errors;
    ASSERT_TRUE(qevbuild::compileDataSet(in, &image, &errors)) << (errors.empty() ? "" : errors[0]);
    qevtest::writeImage(image, dir_);
    SetDataPath(dir_.path().c_str());
  }

  // The sort codes of every branch a lookup string finds, with the final
  // result; the walk must end.
  std::vector<std::string> walk(const char *lookup, long flags, long *last) {
    SearchRec q;
    std::memset(&q, 0, sizeof q);
    // The copy stops one byte short of the field, and the cleared last byte ends the text even
    // when the lookup string is too long.
    std::strncpy(q.lookup, lookup, sizeof q.lookup - 1);
    std::vector<std::string> found;
    long result = BankGetFirst(&q, &flags);
    // QEV_SEARCH_MORE keeps the walk going but adds no sort code, since no record is ready then.
    // The step limit stops a search that never ends; the result handed back is then still one of
    // the two continuing codes, which the callers' checks for an end code refuse.
    for (int steps = 0; (result == QEV_OK || result == QEV_SEARCH_MORE) && steps < 100000; ++steps) {
      if (result == QEV_OK) {
        BankRec b;
        GetBankRecord(&b);
        // The length is given explicitly, so exactly six characters are taken whatever follows
        // them in the field.
        found.emplace_back(b.SortCode, 6);
      }
      result = BankGetNext();
    }
    *last = result;
    return found;
  }

  qevtest::TempDir dir_;
};

struct SampleCase {
  const char *lookup;
  const char *mustFind;  // a sort code among the results
  const char *kind;
};

class SampleLookups : public SampleSearch, public ::testing::WithParamInterface<SampleCase> {};

TEST_P(SampleLookups, FindsAndWalksToTheEnd) {
  const SampleCase &c = GetParam();
  long last = 0;
  const std::vector<std::string> found = walk(c.lookup, 0, &last);
  EXPECT_EQ(last, QEV_ERR_NO_MORE) << c.kind;
  // Other branches may match as well, so only the named one is required.
  EXPECT_NE(std::find(found.begin(), found.end(), c.mustFind), found.end()) << c.kind << ": " << c.lookup;
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, SampleLookups,
    ::testing::Values(SampleCase{"040043", "040043", "sort code"}, SampleCase{"04-00-43", "040043", "sort code in pairs"},
                      SampleCase{"04 00 43", "040043", "sort code with spaces"},
                      SampleCase{"DG2 1HP", "040043", "postcode"}, SampleCase{"dg21hp", "040043", "postcode unspaced"},
                      SampleCase{"DG2 1HQ", "040043", "replaced postcode continues with its replacement"},
                      SampleCase{"Meridian Sample", "040043", "bank name"},
                      SampleCase{"Dumfries", "040043", "town"}, SampleCase{"01387", "040043", "dialling code"},
                      SampleCase{"Dumfries Queen Street", "040043", "branch name"},
                      SampleCase{"MXSBGB20", "040043", "BIC"}, SampleCase{"P=DG2 1HP", "040043", "postcode directive"},
                      SampleCase{"T=Dumfries", "040043", "town directive"},
                      SampleCase{"S=040043", "040043", "sort code directive"},
                      SampleCase{"Dumf*", "040043", "wildcard"}, SampleCase{"Dublin", "900107", "Irish town"}));

TEST_F(SampleSearch, NothingAndStar) {
  long last = 0;
  EXPECT_TRUE(walk("zzqqxxnothing", 0, &last).empty());
  // Either end code will do, because the lookup may be refused at once or scan and run out.
  EXPECT_TRUE(last == QEV_ERR_NO_MATCH || last == QEV_ERR_NO_MORE) << last;
  SearchRec q;
  std::memset(&q, 0, sizeof q);
  // A star on its own is refused with a dedicated code, although Dumf* is accepted as a wildcard
  // in the table above.
  std::strcpy(q.lookup, "*");
  long flags = 0;
  EXPECT_EQ(BankGetFirst(&q, &flags), QEV_ERR_LOOKUP_STAR);
}

TEST_F(SampleSearch, StatusFilterSplitsUkAndIrish) {
  long last = 0;
  const std::vector<std::string> all = walk("Emerald Example", 0, &last);
  const std::vector<std::string> uk = walk("Emerald Example", 1, &last);
  const std::vector<std::string> irish = walk("Emerald Example", 2, &last);
  // The sum below would also hold if flag 2 found nothing and flag 1 found everything, so the
  // Irish part must be shown to have results first.
  EXPECT_FALSE(irish.empty());
  EXPECT_EQ(uk.size() + irish.size(), all.size());
}

TEST_F(SampleSearch, RedirectedSortCodeWithTwoTargets) {
  char code[16] = "040071";
  ASSERT_EQ(GetFirstRedirect(code), QEV_OK);
  EXPECT_EQ(std::string(code, 6), "040043");
  // The buffer starts empty, which shows that the next call takes its place from the first call
  // and not from the text it is given.
  char next[16] = {};
  ASSERT_EQ(GetNextRedirect(next), QEV_OK);
  EXPECT_EQ(std::string(next, 6), "040068");
  EXPECT_EQ(GetNextRedirect(next), QEV_ERR_NO_MORE);
}

}  // namespace
