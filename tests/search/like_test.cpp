// The wildcard comparison.
#include <gtest/gtest.h>

#include "qevbank.h"
#include "search/search.h"

namespace {

// Puts a table of pattern and subject pairs through the internal comparison, the exported C
// function and a pattern compiled beforehand, and expects the same 0 or 1 from all three. The
// reason stored in each row is printed when it fails. Two further tests call the exported function
// alone, with null pointers, with caller's buffers that must stay as they are, and with texts of
// several hundred characters.
struct LikeCase {
  const char *pattern;
  const char *subject;
  int expected;
  const char *why;
};

class LikeCompTest : public ::testing::TestWithParam<LikeCase> {};

TEST_P(LikeCompTest, MatchesAsSpecified) {
  const LikeCase &c = GetParam();
  EXPECT_EQ(qev::likeComp(c.pattern, c.subject), c.expected) << c.why;
  EXPECT_EQ(LikeComp(c.pattern, c.subject), c.expected) << c.why << " (exported)";
  // The same row goes through the two-step route, compile and then match, so a change to the
  // pattern rules must give equal answers on both routes.
  qev::LikePattern compiled;
  qev::compileLike(c.pattern, &compiled);
  EXPECT_EQ(qev::likeMatch(compiled, c.subject), c.expected) << c.why << " (prepared pattern)";
}

// Some rows hold results that an ordinary glob matcher would not give. *A#* does not find the A1
// in XA1, and *J?HN* does not find JOHN behind the space in ST JOHNS. In L*D^ the star runs to the
// D at the fourth character of LONDON, where ^ meets O and fails.
const LikeCase kCases[] = {
    {"", "LONDON", 1, "an empty pattern matches every subject"},
    {"", "", 1, "an empty pattern matches the empty subject"},
    {"   ", "X", 1, "a blank pattern is empty once trimmed"},
    {"*", "LONDON", 1, "a lone star matches every subject"},
    {"*", "", 1, "a lone star matches the empty subject"},
    {"**", "LONDON", 1, "two stars match every subject"},
    {"**", "", 1, "two stars match the empty subject"},
    {"LON", "LONDON", 1, "a pattern is a prefix"},
    {"LONDON", "LON", 0, "a longer pattern does not match a shorter subject"},
    {"LON*", "LONDON", 1, "a trailing star changes nothing in the prefix form"},
    {"LONDON^", "LONDON", 1, "^ matches the end of the subject"},
    {"LOND^", "LONDON", 0, "^ does not match inside the subject"},
    {"*DON", "LONDON", 1, "a leading star: ends with"},
    {"*ND", "LONDON", 0, "ends-with needs the end of the subject"},
    {"*ND*", "LONDON", 1, "stars at both ends: contains"},
    {"L*D", "LONDON", 1, "an interior star stands for one or more characters"},
    {"AB*C", "ABC", 0, "an interior star needs at least one character"},
    {"AB*C", "ABXC", 1, "an interior star takes the character between"},
    {"?ON", "LONDON", 1, "? is any one character"},
    {"12#", "123", 1, "# is one digit"},
    {"12#", "12A", 0, "# refuses a letter"},
    {"12#", "12", 0, "# refuses a missing character"},
    {"*B?R*", "ABAR", 1, "contains with ? takes effect on the shifted subject BAR"},
    {"*A#*", "XA1", 0, "# fails at once where the first position holds A"},
    {"*J?HN*", "ST JOHNS", 0, "the shifting stops at the first space"},
    {"*XYZ*", "AB", 0, "a subject shorter than the pattern has no offset"},
    {"  LON  ", "  LONDON ", 1, "both sides are trimmed"},
    {"lon", "LONDON", 0, "the comparison is case-sensitive"},
    {"?????", "ABC", 1, "the subject is padded with spaces to the pattern's length, and ? takes a space"},
    {"L*D^", "LONDON", 0, "an interior star stops at the first D, so the end does not line up"},
    {"*SW1A1*", "SW1A1AA", 1, "a postcode key contains its outward part"},
    {"SW1A1", "SW1A1AA", 1, "free text SW1A1 is a prefix of the key of SW1A 1AA"},
    {"*HIGH*", "HIGHST", 1, "contains at offset 0"},
    {"*ST", "HIGHST", 1, "ends-with on the unshifted subject"},
    {"H*H*T", "HIGHST", 1, "two interior stars"},
};

INSTANTIATE_TEST_SUITE_P(Cases, LikeCompTest, ::testing::ValuesIn(kCases));

TEST(LikeComp, NullReadsAsEmptyAndArgumentsStayAsTheyWere) {
  EXPECT_EQ(LikeComp(nullptr, "ABC"), 1);
  EXPECT_EQ(LikeComp("A", nullptr), 0);
  EXPECT_EQ(LikeComp("*", nullptr), 1);
  // Both texts carry outer spaces, which the comparison trims. The checks after the call show that
  // the trimming leaves the caller's buffers as they were.
  char pattern[] = " L*D ";
  char subject[] = " LONDON ";
  EXPECT_EQ(LikeComp(pattern, subject), 1);
  EXPECT_STREQ(pattern, " L*D ");
  EXPECT_STREQ(subject, " LONDON ");
}

TEST(LikeComp, LongTextsAreCutNotOverrun) {
  std::string longSubject(400, 'A');
  std::string longPattern(400, 'A');
  EXPECT_EQ(LikeComp(longPattern.c_str(), longSubject.c_str()), 1);
  std::string stars(300, '*');
  EXPECT_EQ(LikeComp(stars.c_str(), "ABC"), 1);
  // 130 rounds give 260 characters, so the length comes from many short wildcard pieces; the
  // pattern after it is 252 characters, nearly all one literal run.
  std::string mixed;
  for (int i = 0; i < 130; ++i) mixed += "?*";
  EXPECT_EQ(LikeComp(mixed.c_str(), longSubject.c_str()), 0);
  std::string contains = "*" + std::string(250, 'B') + "*";
  EXPECT_EQ(LikeComp(contains.c_str(), longSubject.c_str()), 0);
}

}  // namespace
