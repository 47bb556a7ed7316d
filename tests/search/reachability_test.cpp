// Every record is reachable through each index under every field the match
// filter tests for that search field: the writer and the search agree.
#include <gtest/gtest.h>

#include <algorithm>

#include "search_fixture.h"

namespace {

using qevtest::fieldRequest;
using qevtest::SearchTest;

// Builds 48 branches by combining short lists of names, banks, towns, postcodes and BICs, then
// searches for every stored value through its request field and expects the branch among the
// results. The lists have different lengths and are read at shifted positions, so the combinations
// vary from branch to branch. A failure means that the index writer filed a record under a key
// that the search does not look up, or that the filter refused it.
const char *const kNames[] = {"HIGH STREET", "MARKET PLACE", "THE SQUARE", "ST JAMES", "SAINT MARY'S",
                              "NORTH PARADE", "N WALES", "AB", "LIMITED LANE", "QUEENS ROAD"};
const char *const kBanks[] = {"NORTHERN EXAMPLE BANK PLC", "THE SOUTHERN TRUST LIMITED", "ABBEY & CO", "XY"};
const char *const kTowns[] = {"LEEDS", "YORK", "HULL", "ST ALBANS", "LLANDUDNO", "AYR"};
const char *const kPostcodes[] = {"LS1 6HD", "YO1 7HH", "HU1 1AA", "AL1 3JZ", "LL30 2RP", "KA7 1AA", "S1 2AB",
                                  "M1 1AA"};
const char *const kBICs[] = {"NEXBGB2L", "STRUGB21", "ABBYGB2L", "XYGB"};

class ReachabilityTest : public SearchTest {
 protected:
  void SetUp() override {
    SearchTest::SetUp();
    for (int i = 0; i < 48; ++i) {
      // 37 and 48 share no factor, so the 48 sort codes are all different but out of order: i = 1
      // gives 500037 and i = 2 gives 500026.
      qevbuild::BranchRecord b = qevtest::sampleBranch(500000 + (i * 37) % 48, kNames[i % 10]);
      b.branchName2 = kNames[(i + 3) % 10];
      b.shortBranchTitle = kNames[(i + 7) % 10];
      b.ownerBankFullName = kBanks[i % 4];
      // The short name is cut to 20 characters, so NORTHERN EXAMPLE BANK PLC is stored, and later
      // searched for, as NORTHERN EXAMPLE BAN.
      b.ownerBankShortName = std::string(kBanks[(i + 1) % 4]).substr(0, 20);
      b.town = kTowns[i % 6];
      b.minorLocationName = kTowns[(i + 2) % 6];
      b.majorLocationName = kTowns[(i + 4) % 6];
      b.postcode = kPostcodes[i % 8];
      b.bankBIC = kBICs[i % 4];
      b.stdCode = i % 3 == 0 ? 113 : i % 3 == 1 ? 20 : -353;
      b.phone = 4960000 + i;
      branches_.push_back(b);
    }
    open(branches_);
  }

  // Whether a search of `field` (a field of probe_, naming the same field of
  // the request) = `value` finds the branch.
  bool finds(char *field, size_t width, const std::string &value, int32_t sortCode) {
    SearchRec q = fieldRequest();
    // The distance of the field from the start of probe_ is applied to q. The probe lends only its
    // layout and its contents are not read, so the pointer passed in must lie inside probe_.
    char *dest = reinterpret_cast<char *>(&q) + (field - reinterpret_cast<char *>(&probe_));
    // No terminator is copied. An eight-character BIC or postcode fills its field completely.
    std::memcpy(dest, value.data(), std::min(value.size(), width));
    const std::vector<long> found = results(q);
    // Many branches share a name or a town, so the test asks only whether this one is among the
    // results.
    return std::find(found.begin(), found.end(), sortCode) != found.end();
  }

  std::vector<qevbuild::BranchRecord> branches_;
  SearchRec probe_;
};

TEST_F(ReachabilityTest, EveryFieldFindsItsRecord) {
  for (const qevbuild::BranchRecord &b : branches_) {
    const int32_t sc = b.sortCode;
    for (const std::string *name : {&b.branchName, &b.branchName2, &b.shortBranchTitle}) {
      // A key of two characters uses no index; the scan finds it too.
      EXPECT_TRUE(finds(probe_.branchName, 60, *name, sc)) << sc << " branch " << *name;
    }
    for (const std::string *bank : {&b.ownerBankFullName, &b.ownerBankShortName})
      EXPECT_TRUE(finds(probe_.bankName, 60, *bank, sc)) << sc << " bank " << *bank;
    for (const std::string *town : {&b.town, &b.minorLocationName, &b.majorLocationName})
      EXPECT_TRUE(finds(probe_.town, 30, *town, sc)) << sc << " town " << *town;
    EXPECT_TRUE(finds(probe_.postcode, 8, b.postcode, sc)) << sc << " postcode " << b.postcode;
    EXPECT_TRUE(finds(probe_.bankBIC, 8, b.bankBIC, sc)) << sc << " BIC " << b.bankBIC;
    // The text is built as a caller would dial it: 113 becomes 0113 and 20 becomes 020, while the
    // negative -353 becomes 353 with no zero in front.
    const std::string code = b.stdCode > 0 ? "0" + std::to_string(b.stdCode) : std::to_string(-b.stdCode);
    EXPECT_TRUE(finds(probe_.phone, 20, code + std::to_string(b.phone), sc)) << sc << " phone " << code;
  }
}

}  // namespace
