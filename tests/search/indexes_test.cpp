// The secondary indexes: directory walks, runs, the dialling-code prefix
// rule and the postcode aliases.
#include <gtest/gtest.h>


#include "core/engine_state.h"
#include "format/reader.h"
#include "search/search.h"
#include "search_fixture.h"
#include "support/platform_tables.h"

namespace {

using qevtest::branch;
using qevtest::SearchTest;

class IndexTest : public SearchTest {
 protected:
  // Branches with ascending sort codes, so that record n is branches[n - 2].
  void SetUp() override {
    SearchTest::SetUp();
    auto b = [](int32_t sc, const char *town, const char *pc, int32_t std) {
      qevbuild::BranchRecord r = branch(sc, "HIGH STREET", "NORTHERN EXAMPLE BANK PLC", town, pc);
      r.stdCode = std;
      r.phone = 4960000;
      return r;
    };
    // The codes 1, 16, 161 and 1614 each begin the next one, which the prefix rule needs; 113 and
    // 20 share only part of that chain or none.
    branches_ = {b(300001, "SALFORD", "SA1 1AA", 1), b(300002, "SHEFFIELD", "SE1 2AB", 16),
                 b(300003, "SWANSEA", "SA2 3CD", 161), b(300004, "LEEDS", "SW1A 1AA", 1614),
                 b(300005, "LEEDS", "TA1 1AA", 113), b(300006, "SALE", "S1 2AB", 20)};
    branches_[0].bankBIC = "NEXBGB2L";
    branches_[1].bankBIC = "NEXBGB21";
    branches_[2].bankBIC = "OTHRGB2L";
    open(branches_, {{"SA1 1AA", "SA9 9ZZ"}, {"LS1 6HD", "LS2 7EE"}});
    // S_ is null until this call sets it. A failed ASSERT in SetUp keeps the test body from
    // running with the null pointer.
    ASSERT_EQ(qev::operationFrame(&S_, qev::Request::New), QEV_OK);
  }

  // Opens an index with `value` (also the request's field, from which the
  // next functions reopen) and follows it to its end.
  std::vector<long> walk(long (*opening)(const char *, tlsType *), long (*next)(tlsType *), char *field,
                         size_t width, const char *value) {
    std::memset(&S_->lookupData, 0, sizeof S_->lookupData);
    std::memcpy(field, value, strnlen(value, width));
    qev::markRequestWritten(S_);
    std::vector<long> sortCodes;
    S_->fileIndex = 0;
    for (long rec = opening(value, S_); rec != 0 && sortCodes.size() < 1000; rec = next(S_))
      sortCodes.push_back(rec >= 2 && rec - 2 < static_cast<long>(branches_.size()) ? branches_[rec - 2].sortCode : -rec);
    return sortCodes;
  }
  std::vector<long> postcode(const char *v) {
    return walk(qev::getPostcodeIndexPoint, qev::getNextPostcodeIndexPoint, S_->lookupData.postcode, 8, v);
  }
  std::vector<long> town(const char *v) {
    return walk(qev::getTownIndexPoint, qev::getNextTownIndexPoint, S_->lookupData.town, 30, v);
  }
  std::vector<long> bic(const char *v) {
    return walk(qev::getBICIndexPoint, qev::getNextBICIndexPoint, S_->lookupData.bankBIC, 8, v);
  }
  std::vector<long> std(const char *v) {
    return walk(qev::getSTDIndexPoint, qev::getNextSTDIndexPoint, S_->lookupData.phone, 20, v);
  }

  std::vector<qevbuild::BranchRecord> branches_;
  tlsType *S_ = nullptr;
};

TEST_F(IndexTest, APostcodeKeyOfTwoCharactersOpensOneDirectoryRow) {
  // Only SA is compared, so 300003 with SA2 3CD is a candidate as well.
  EXPECT_EQ(postcode("SA1 1AA"),
            (std::vector<long>{300001, 300003}));
  EXPECT_EQ(postcode("TA9 9ZZ"),
            (std::vector<long>{300005}));
  EXPECT_TRUE(postcode("ZZ1 1AA").empty());
}

TEST_F(IndexTest, AOneCharacterPostcodeKeyWalksEveryRowBeginningWithIt) {
  // Rows "S " (S1), SA, SE, SW in directory order; T is never reached.
  EXPECT_EQ(postcode("S*"),
            (std::vector<long>{300006, 300001, 300003, 300002, 300004}));
}

TEST_F(IndexTest, ANameKeyOfThreeCharactersAndShorterOnes) {
  // Town keys: SALFORD SALF.., SALE SAL, SHEFFIELD SHEF.., SWANSEA SWAN..
  EXPECT_EQ(town("SAL"),
            (std::vector<long>{300001, 300006}));
  EXPECT_EQ(town("S"),
            (std::vector<long>{300001, 300006, 300002, 300003}));
  // Mixed case and a name longer than three characters still open the row of LEEDS.
  EXPECT_EQ(town("Leeds"),
            (std::vector<long>{300004, 300005}));
}

TEST_F(IndexTest, TheBICDirectoryComparesItsKeyLiterally) {
  EXPECT_EQ(bic("NEXBGB2L"),
            (std::vector<long>{300001}));
  EXPECT_EQ(bic("nexb"),
            (std::vector<long>{300002, 300001}));  // NEXBGB21 sorts before NEXBGB2L
  // The star is compared as an ordinary character, and no stored BIC contains one. Case is not
  // taken literally, as nexb above shows.
  EXPECT_TRUE(bic("NEXB*").empty());
  S_->fileIndex = 0;
  EXPECT_EQ(qev::getBICIndexPoint("NEXBGB2LX", S_), 0);
  EXPECT_EQ(S_->fileIndex, 0) << "a key of nine characters reads no directory row";
}

struct StdCase {
  const char *argument;
  std::vector<long> sortCodes;
  const char *why;
};

class StdIndexTest : public IndexTest, public ::testing::WithParamInterface<StdCase> {};

// With 0161, code 16 is written 016, which begins the argument, and 1614 is written 01614, which
// the argument begins. Code 113 gives 0113, where neither begins the other.
TEST_P(StdIndexTest, MatchesWhenOneRenderingIsAPrefixOfTheOther) {
  EXPECT_EQ(std(GetParam().argument), GetParam().sortCodes) << GetParam().why;
}

// Codes 1, 16, 20, 113, 161 and 1614 in directory order.
INSTANTIATE_TEST_SUITE_P(
    Cases, StdIndexTest,
    ::testing::Values(StdCase{"0161", {300001, 300002, 300003, 300004}, "01, 016, 0161 and 01614"},
                      StdCase{"0", {300001, 300002, 300006, 300005, 300003, 300004}, "0 matches every row"},
                      StdCase{"161", {300001, 300002, 300003, 300004}, "without the zero, renderings without it: 1, 16, 161, 1614"},
                      StdCase{"01*9", {300001, 300002, 300005, 300003, 300004}, "cut to 01 at the star"},
                      StdCase{"*161", {}, "no digit before the first wildcard"},
                      StdCase{"0113 496 0000", {300001, 300005}, "digits only: 01134960000"},
                      StdCase{"", {}, "the empty argument"}));

TEST_F(IndexTest, TheDiallingCodeDirectoryIsReadToItsEnd) {
  S_->fileIndex = 0;
  EXPECT_EQ(qev::getSTDIndexPoint("?", S_), 0);
  // The cursor stands one past the last row, so an argument without digits still costs a pass over
  // the whole directory.
  EXPECT_EQ(S_->fileIndex, qev::dataset[0].STDIndexEnd + 1);
}

TEST_F(IndexTest, AliasOfAReplacedPostcode) {
  // The text is trimmed in place, so it has to be a writable array.
  char pc[16] = "SA1 1AA  ";
  char replacement[qev::kAliasPostcodeSize];
  qev::getAliasPostcode(pc, replacement, S_);
  EXPECT_STREQ(pc, "SA1 1AA") << "the caller sees the trimmed text";
  EXPECT_STREQ(replacement, "SA9 9ZZ");
  // The first-letter row is chosen before trimming: a leading space is no
  // capital letter, so the text is trimmed but has no replacement.
  char spaced[16] = "  SA1 1AA";
  qev::getAliasPostcode(spaced, replacement, S_);
  EXPECT_STREQ(spaced, "SA1 1AA");
  EXPECT_STREQ(replacement, "");
  char ls[16] = "LS1 6HD";
  qev::getAliasPostcode(ls, replacement, S_);
  EXPECT_STREQ(replacement, "LS2 7EE");
  // These are an unlisted postcode beside a listed one, a mere beginning, letters without aliases,
  // texts that do not start with a capital, and the empty text.
  for (const char *none : {"SA1 1AB", "LS1", "AB1 2CD", "ZZ9 9ZZ", "1AB", "sa1 1aa", ""}) {
    char text[16];
    std::strcpy(text, none);
    // The X shows that the function clears the buffer itself when it finds no replacement.
    std::strcpy(replacement, "X");
    qev::getAliasPostcode(text, replacement, S_);
    EXPECT_STREQ(replacement, "") << none;
  }
}

TEST_F(IndexTest, AFirstLetterRowLeadingToLaterRowsEndsAtTheFirstRead) {
  // M has no aliases: its row points at the first row after M (SA1 1AA).
  char text[16] = "MK1 1AA";
  char replacement[qev::kAliasPostcodeSize];
  const qevtest::ReadFaults reads;
  qev::getAliasPostcode(text, replacement, S_);
  EXPECT_STREQ(replacement, "");
  EXPECT_EQ(reads.refused(), 0u);
}

}  // namespace
