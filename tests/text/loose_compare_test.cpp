// The loose comparisons of names: without punctuation and spaces, and within
// one edit.
#include <gtest/gtest.h>

#include <string>

#include "qevbank.h"

namespace {

// Checks two ways of comparing names that tolerate small differences in spelling.
// compareCharacters gives an ordering once punctuation and spaces are left out, so its tests look
// at the sign. compareApprox gives 0 for names at most one edit apart and -1 otherwise, so its
// tests look at the exact value. Both tables share one case type, and each case is also run with
// its arguments swapped.
struct CompareCase {
  const char *a;
  const char *b;
  int sign;  // of compareCharacters, or the result of compareApprox
  const char *why;
};

// Reduces a result to -1, 0 or 1, because only the direction of compareCharacters is relied on,
// not its size.
int sign(int v) { return (v > 0) - (v < 0); }

class CompareCharactersTable : public ::testing::TestWithParam<CompareCase> {};

TEST_P(CompareCharactersTable, IgnoresPunctuationAndSpaces) {
  const CompareCase &c = GetParam();
  EXPECT_EQ(sign(compareCharacters(c.a, c.b)), c.sign) << c.why;
  // An ordering must reverse when its arguments do; otherwise sorting by it would be inconsistent.
  EXPECT_EQ(sign(compareCharacters(c.b, c.a)), -c.sign) << c.why << " (swapped)";
}

// Only letters and digits take part here, compared by character code: a is 97 and A is 65, so abc
// sorts after ABC.
INSTANTIATE_TEST_SUITE_P(
    Cases, CompareCharactersTable,
    ::testing::Values(CompareCase{"O'NEIL", "ONEIL", 0, "punctuation goes"},
                      CompareCase{"A B C", "ABC", 0, "spaces go"},
                      CompareCase{"ST. JOHN", "ST JOHN", 0, "both"},
                      CompareCase{"ABC", "ABD", -1, "a plain difference"},
                      CompareCase{"AB", "ABC", -1, "a prefix sorts first"},
                      CompareCase{"abc", "ABC", 1, "case counts"},
                      CompareCase{"CAF\xC9", "CAF", 0, "bytes of 128 and above count as punctuation"},
                      CompareCase{"", "...", 0, "nothing left on either side"}));

// Null and a text of nothing but punctuation both reduce to no characters and compare equal.
TEST(CompareCharacters, NullCountsAsEmpty) {
  EXPECT_EQ(compareCharacters(nullptr, " - "), 0);
  EXPECT_LT(compareCharacters(nullptr, "A"), 0);
}

class CompareApproxTable : public ::testing::TestWithParam<CompareCase> {};

TEST_P(CompareApproxTable, OneEditApart) {
  const CompareCase &c = GetParam();
  EXPECT_EQ(compareApprox(c.a, c.b), c.sign) << c.why;
  // The expected value is not negated here: -1 means too far apart and says nothing about order.
  EXPECT_EQ(compareApprox(c.b, c.a), c.sign) << c.why << " (swapped)";
}

// Punctuation is compared as a space, not dropped. O'NEIL thus has six characters against five and
// uses up the one permitted edit, while AB-C and AB-D still have theirs for the last letter.
INSTANTIATE_TEST_SUITE_P(
    Examples, CompareApproxTable,
    ::testing::Values(CompareCase{"SMITH", "SMYTH", 0, "one changed character"},
                      CompareCase{"SMITH", "SMIITH", 0, "one extra character"},
                      CompareCase{"SMITH", "SMTIH", 0, "two neighbours swapped"},
                      CompareCase{"SMITH", "SIMTH", 0, "swapped near the start"},
                      CompareCase{"SMITH", "SMI", -1, "lengths two apart"},
                      CompareCase{"O'NEIL", "ONEIL", 0, "the apostrophe is an extra space"},
                      CompareCase{"AB-C", "AB-D", 0, "one changed character after punctuation"}));

// One edit is a changed, an added or a missing character, or two neighbours swapped. SMITHX and
// SMITHYZ differ by one in length, yet dropping Y leaves Z against X, a second edit. ABC and CBA
// differ in two places that are not adjacent.
INSTANTIATE_TEST_SUITE_P(
    Edges, CompareApproxTable,
    ::testing::Values(CompareCase{"A-B", "A B", 0, "punctuation against a space: equal at once"},
                      CompareCase{"SMITH", "SMITH", 0, "equal"},
                      CompareCase{"SMITH", "SMITHS", 0, "one extra at the end"},
                      CompareCase{"SMITH", "XSMITH", 0, "one extra at the start"},
                      CompareCase{"SMITH", "MSITH", 0, "swapped at the start"},
                      CompareCase{"SMITH", "SMIHT", 0, "swapped at the end"},
                      CompareCase{"SMITH", "SMITX", 0, "changed at the end"},
                      CompareCase{"SMITH", "SMXXH", -1, "two changes"},
                      CompareCase{"SMITH", "JONES", -1, "different"},
                      CompareCase{"SMITH", "smith", -1, "case counts"},
                      CompareCase{"ABC", "CBA", -1, "not neighbours"},
                      CompareCase{"AB", "BA", 0, "two characters swapped"},
                      CompareCase{"A", "B", 0, "one character changed"},
                      CompareCase{"", "A", 0, "empty and one character"},
                      CompareCase{"", "AB", -1, "empty and two characters"},
                      CompareCase{"SMITH", "SMITHSON", -1, "three extra"},
                      CompareCase{"SMITHX", "SMITHYZ", -1, "same length difference, two edits"}));

TEST(CompareApprox, LongInputsAreCutAt255) {
  std::string a(300, 'A'), b(300, 'A');
  b[280] = 'X';
  b[290] = 'Y';
  EXPECT_EQ(compareApprox(a.c_str(), b.c_str()), 0);  // the differences are past the cut
  // These two changes lie inside the first 255 characters, so they count and exceed the single
  // edit allowed.
  b[10] = 'X';
  b[20] = 'Y';
  EXPECT_EQ(compareApprox(a.c_str(), b.c_str()), -1);
  // Null is treated as empty text: one edit away from A, two from AB.
  EXPECT_EQ(compareApprox(nullptr, "A"), 0);
  EXPECT_EQ(compareApprox(nullptr, "AB"), -1);
}

}  // namespace
