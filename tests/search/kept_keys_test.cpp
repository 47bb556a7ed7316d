// The kept comparison keys of a whole-file scan: keys built once for a
// stored text and reused for every record with the same stored bytes must
// answer exactly as keys built record by record, for texts that recur and
// texts that do not, in every field the free text reaches.
#include <string>
#include <vector>

#include "search_fixture.h"

namespace qevtest {
namespace {

// Place names that are no prefix of one another, so that a free-text
// search for one finds only its own branches.
std::string place(int n) { return "PLACE " + std::string(1, static_cast<char>('A' + n % 26)) + std::to_string(n) + " END"; }

std::vector<qevbuild::BranchRecord> branches() {
  std::vector<qevbuild::BranchRecord> out;
  for (int i = 0; i < 1200; ++i) {
    // Towns recur (60 of them); streets mostly do not; the county repeats
    // the town of another branch, in another field.
    qevbuild::BranchRecord r =
        branch(400000 + i, "BRANCH " + std::to_string(i), "NORTHERN EXAMPLE BANK PLC", place(i % 60), "LS1 6HD");
    r.street = place(1000 + i);
    r.county = place((i + 7) % 60);
    out.push_back(r);
  }
  return out;
}

struct KeptCase {
  int placeNumber;
  const char *why;
};

void PrintTo(const KeptCase &c, std::ostream *os) { *os << c.why; }

class KeptKeysTest : public SearchTest, public ::testing::WithParamInterface<KeptCase> {
 protected:
  void SetUp() override {
    SearchTest::SetUp();
    all_ = branches();
    open(all_);
  }
  std::vector<qevbuild::BranchRecord> all_;
};

TEST_P(KeptKeysTest, AFreeTextScanFindsExactlyTheBranchesThatHoldTheText) {
  const std::string text = place(GetParam().placeNumber);
  std::vector<long> expected;
  for (const auto &b : all_)
    if (b.town == text || b.street == text || b.county == text) expected.push_back(b.sortCode);
  ASSERT_FALSE(expected.empty());
  // Twice: the first scan builds the kept keys, the second reads them.
  for (int pass = 0; pass < 2; ++pass) {
    long end = 0;
    EXPECT_EQ(results((text + ",X=A").c_str(), 0, &end), expected) << GetParam().why << ", pass " << pass;
    EXPECT_EQ(end, QEV_ERR_NO_MORE);
  }
}

INSTANTIATE_TEST_SUITE_P(Texts, KeptKeysTest,
                         ::testing::Values(KeptCase{0, "a recurring town, also a county elsewhere"},
                                           KeptCase{59, "the last recurring town"},
                                           KeptCase{1000, "a street held once"},
                                           KeptCase{2199, "the last street"}));

}  // namespace
}  // namespace qevtest
