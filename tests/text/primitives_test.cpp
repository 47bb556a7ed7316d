// Trimming, case, removal, first word and address-line clean-up.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "qevbank.h"

namespace {

using Op = char *(*)(char *);

// Functions of the same signature share one table. The name is there for the failure message,
// since a function pointer would not tell which one failed.
struct TextCase {
  const char *name;
  Op op;
  const char *input;
  const char *expected;
};

class InPlaceTable : public ::testing::TestWithParam<TextCase> {};

TEST_P(InPlaceTable, Rewrites) {
  const TextCase &c = GetParam();
  char buf[300];
  std::strcpy(buf, c.input);
  // Each function edits the caller's buffer and returns that same pointer, so calls can be nested.
  // None may return a pointer to the first non-blank character instead.
  EXPECT_EQ(c.op(buf), buf);
  EXPECT_STREQ(buf, c.expected) << c.name << " of [" << c.input << "]";
}

// RemovePunctuation puts one blank for each character it removes and does not close the gaps, so
// the length stays: "O'NEIL & CO." has 12 characters before and after. It blanks bytes such as
// \xe9, while ToUpper leaves them as they are.
INSTANTIATE_TEST_SUITE_P(
    Cases, InPlaceTable,
    ::testing::Values(TextCase{"Trim", Trim, "  HIGH ST  ", "HIGH ST"},
                      TextCase{"Trim", Trim, "     ", ""},
                      TextCase{"Trim", Trim, "", ""},
                      TextCase{"Trim", Trim, "\tA B\t", "\tA B\t"},  // only spaces are trimmed
                      TextCase{"LTrim", LTrim, "  A  ", "A  "},
                      TextCase{"RTrim", RTrim, "  A  ", "  A"},
                      TextCase{"RTrim", RTrim, "   ", ""},
                      TextCase{"ToUpper", ToUpper, "abc xyz 09_", "ABC XYZ 09_"},
                      TextCase{"ToUpper", ToUpper, "caf\xe9\xff", "CAF\xe9\xff"},
                      TextCase{"RemoveSpaces", RemoveSpaces, " A B  C ", "ABC"},
                      TextCase{"RemovePunctuation", RemovePunctuation, "A-B", "A B"},
                      TextCase{"RemovePunctuation", RemovePunctuation, "O'NEIL & CO.", "O NEIL   CO "},
                      TextCase{"RemovePunctuation", RemovePunctuation, "\xe9t\xe9", " t "}));

TEST(ToUpper, NullIsReturned) { EXPECT_EQ(ToUpper(nullptr), nullptr); }

TEST(Trim, NullIsReturned) {
  EXPECT_EQ(Trim(nullptr), nullptr);
  EXPECT_EQ(RemoveSpaces(nullptr), nullptr);
}

// The expected split of one line; `rest` has lost the blanks that separated it from the first
// word.
struct WordCase {
  const char *input;
  const char *first;
  const char *rest;
};

class FirstWordTable : public ::testing::TestWithParam<WordCase> {};

TEST_P(FirstWordTable, SplitsAtTheFirstSpace) {
  const WordCase &c = GetParam();
  char first[256], rest[256], str[256];
  std::strcpy(str, c.input);
  EXPECT_EQ(GetFirstWord(first, rest, str), first);
  EXPECT_STREQ(first, c.first);
  EXPECT_STREQ(rest, c.rest);
  // The rest may be written over the input itself.
  std::strcpy(str, c.input);
  // Here the rest is moved forward within its own buffer, so source and target overlap, and the
  // first word must be taken out before it is overwritten.
  GetFirstWord(first, str, str);
  EXPECT_STREQ(first, c.first);
  EXPECT_STREQ(str, c.rest);
}

// A leading space ends the first word at once, so "  HIGH STREET" gives an empty first word and
// the whole text as the rest. A caller that wants HIGH must trim first.
INSTANTIATE_TEST_SUITE_P(Cases, FirstWordTable,
                         ::testing::Values(WordCase{"HIGH STREET", "HIGH", "STREET"},
                                           WordCase{"HIGH", "HIGH", ""},
                                           WordCase{"  HIGH STREET", "", "HIGH STREET"},
                                           WordCase{"A   B C", "A", "B C"},
                                           WordCase{"", "", ""}));

TEST(GetFirstWord, FirstWordIsCutToItsBuffer) {
  std::string longWord(400, 'X');
  char first[256], rest[8];
  std::string input = longWord + " Y";
  GetFirstWord(first, rest, &input[0]);
  // The first-word buffer has to hold 256 bytes, 255 characters and the NUL. The 145 characters
  // cut off are dropped and do not move into the rest, which still begins after the whole word.
  EXPECT_EQ(std::strlen(first), 255u);
  EXPECT_STREQ(rest, "Y");
}

struct MatchCase {
  const char *input;
  int at;  // the character removeMatchingChar is given
  const char *expected;
};

class MatchingCharTable : public ::testing::TestWithParam<MatchCase> {};

TEST_P(MatchingCharTable, BlanksThePartner) {
  const MatchCase &c = GetParam();
  char buf[64];
  std::strcpy(buf, c.input);
  // The function gets a pointer into the line and searches onward from there. It blanks the
  // partner but leaves the character pointed at for the caller to deal with.
  removeMatchingChar(buf + c.at);
  EXPECT_STREQ(buf, c.expected) << c.input;
}

// Brackets are counted by depth: in "(A (B) C)" the one after B closes the inner pair, so the last
// one is blanked. A quote opens and closes with the same character, so the next one is the
// partner.
INSTANTIATE_TEST_SUITE_P(Cases, MatchingCharTable,
                         ::testing::Values(MatchCase{"(A (B) C)", 0, "(A (B) C "},  // nesting is followed
                                           MatchCase{"(A B", 0, "(A B"},            // no partner
                                           MatchCase{"'A' 'B'", 0, "'A  'B'"},
                                           MatchCase{"\"A\"B\"", 0, "\"A B\""},
                                           MatchCase{"[A]", 0, "[A]"},              // not an opener
                                           MatchCase{"X (A) B)", 2, "X (A  B)"}));

struct CleanupCase {
  const char *input;
  const char *expected;
};

class CleanupTable : public ::testing::TestWithParam<CleanupCase> {};

TEST_P(CleanupTable, TidiesTheLine) {
  const CleanupCase &c = GetParam();
  char buf[300];
  std::strcpy(buf, c.input);
  Cleanup(buf);
  EXPECT_STREQ(buf, c.expected) << c.input;
}

// A leading bracket or quote goes together with its partner, so "(HIGH ST)" loses both, while the
// pair in "UNIT 4 (REAR)" stays because it does not start the line. The literal with \x7f is split
// because C is a hex digit and would be read as part of the escape.
INSTANTIATE_TEST_SUITE_P(Cases, CleanupTable,
                         ::testing::Values(CleanupCase{"(HIGH ST)", "HIGH ST"},
                                           CleanupCase{"'the green'", "THE GREEN"},
                                           CleanupCase{"(A (B) C)", "A (B) C"},
                                           CleanupCase{"  --high street--  ", "HIGH STREET"},
                                           CleanupCase{"UNIT 4 (REAR)", "UNIT 4 (REAR)"},
                                           CleanupCase{"...", ""},
                                           CleanupCase{"A~B\x7f" "C", "A B C"},
                                           CleanupCase{"caf\xe9 ROW", "CAF\xe9 ROW"},
                                           CleanupCase{"", ""}));

TEST(Cleanup, LongLineIsCutNotOverrun) {
  std::string line(600, 'a');
  Cleanup(&line[0]);
  // The std::string still has size 600, so the length is measured up to the NUL that Cleanup wrote
  // after 254 characters.
  EXPECT_EQ(std::strlen(line.c_str()), 254u);
  EXPECT_EQ(line[0], 'A');
  Cleanup(nullptr);
}

}  // namespace
