// Padding, case, filters, word and field splitting, the byte shift and
// dialling codes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "qevbank.h"

namespace {

// Exercises the in-place text filters, the field splitters, recode and GetSTDCode at their edges.
// Tables of cases feed a shared body for the filters and another, checkSplit, for the three
// splitters, which have the same signature. Most bodies copy the case into a writable buffer
// first, because the functions rewrite their argument or may be given one buffer as both input and
// output. Prefilled buffers show where writing starts and stops.
TEST(Pad, FillsFromTheTerminatorToTheField) {
  char buf[12];
  std::memcpy(buf, "AB\0XYZWQRST", 12);
  EXPECT_EQ(Pad(buf, 6), buf);
  EXPECT_EQ(std::string(buf, 6), "AB    ");  // characters after the NUL too
  EXPECT_EQ(std::string(buf + 6, 5), "WQRST");  // beyond the field: untouched
}

// The text has eight characters. Fields of 4, 8 and 0 all end at or before its terminator, so
// there is nothing to fill and the text is not cut either.
TEST(Pad, TextThatFillsTheFieldIsLeftAlone) {
  char buf[12] = "ABCDEFGH";
  Pad(buf, 4);
  EXPECT_STREQ(buf, "ABCDEFGH");
  Pad(buf, 8);  // no terminator is written at sz
  EXPECT_STREQ(buf, "ABCDEFGH");
  Pad(buf, 0);
  EXPECT_STREQ(buf, "ABCDEFGH");
  EXPECT_EQ(Pad(nullptr, 4), nullptr);
}

// The array has no terminator at all, so the search for one must stop at the field size. The
// result is compared by count for the same reason.
TEST(Pad, FieldWithoutTerminatorIsNotReadPast) {
  char field[4] = {'A', 'B', 'C', 'D'};
  Pad(field, sizeof field);
  EXPECT_EQ(std::string(field, 4), "ABCD");
}

using Op = char *(*)(char *);

// The name serves only the failure messages; op decides which filter runs.
struct FilterCase {
  const char *name;
  Op op;
  const char *input;
  const char *expected;
};

class FilterTable : public ::testing::TestWithParam<FilterCase> {};

TEST_P(FilterTable, RewritesInPlace) {
  const FilterCase &c = GetParam();
  char buf[300];
  std::strcpy(buf, c.input);
  EXPECT_EQ(c.op(buf), buf);
  EXPECT_STREQ(buf, c.expected) << c.name << " of [" << c.input << "]";
  // Each filter must also hand a null pointer straight back.
  EXPECT_EQ(c.op(nullptr), nullptr) << c.name;
}

// RemoveExtraSpaces shortens a run of spaces to one but does not trim, so three spaces become one.
// RemoveLeadingNumber does trim: the digits go from 12 HIGH ST, then the space after them. A
// leading space stops the digit removal yet is itself removed. The split literal after x01 keeps
// the letter C from being read as part of the hex escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, FilterTable,
    ::testing::Values(FilterCase{"ToLower", ToLower, "ABC xyz 09_", "abc xyz 09_"},
                      FilterCase{"ToLower", ToLower, "CAF\xC9\xFF@[", "caf\xC9\xFF@["},  // only A-Z change
                      FilterCase{"RemoveExtraSpaces", RemoveExtraSpaces, "  A  B   C  ", " A B C "},
                      FilterCase{"RemoveExtraSpaces", RemoveExtraSpaces, "A B", "A B"},
                      FilterCase{"RemoveExtraSpaces", RemoveExtraSpaces, "   ", " "},
                      FilterCase{"RemoveExtraSpaces", RemoveExtraSpaces, "A\t\tB", "A\t\tB"},  // tabs are not spaces
                      FilterCase{"RemoveExtraSpaces", RemoveExtraSpaces, "", ""},
                      FilterCase{"RemoveNonPrintable", RemoveNonPrintable, "A\tB\x01" "C\x7F\x80\xFF", "A B C\x7F  "},
                      FilterCase{"RemoveNonPrintable", RemoveNonPrintable, " ~AZ09 ", " ~AZ09 "},
                      FilterCase{"RemoveLeadingNumber", RemoveLeadingNumber, "12 HIGH ST", "HIGH ST"},
                      FilterCase{"RemoveLeadingNumber", RemoveLeadingNumber, "12A HIGH ST", "A HIGH ST"},
                      FilterCase{"RemoveLeadingNumber", RemoveLeadingNumber, " 12 X", "12 X"},  // a space stops it
                      FilterCase{"RemoveLeadingNumber", RemoveLeadingNumber, "123", ""},
                      FilterCase{"RemoveLeadingNumber", RemoveLeadingNumber, "HIGH 12 ", "HIGH 12"}));

// Each removed character becomes one space, so the length stays the same. In the second text the
// space, ampersand and space turn into three spaces, and the full stop and the high byte into two
// at the end.
TEST(RemoveNonWildcardPunctuation, KeepsWildcardsAndMarkers) {
  char buf[64] = "A*B?C^D~E$F!G#H.I";
  RemoveNonWildcardPunctuation(buf);
  EXPECT_STREQ(buf, "A*B?C^D~E$F!G H I");
  std::strcpy(buf, "O'NEIL & CO.\xC9");
  RemoveNonWildcardPunctuation(buf);
  EXPECT_STREQ(buf, "O NEIL   CO  ");
  RemoveNonWildcardPunctuation(nullptr);
}

TEST(Recode, ShiftsEveryByteModulo256) {
  char buf[8] = "ABC";
  EXPECT_EQ(recode(buf, 1), buf);
  EXPECT_STREQ(buf, "BCD");
  // Adding 255 modulo 256 is the same as taking away 1, which undoes the shift above.
  recode(buf, static_cast<char>(-1));
  EXPECT_STREQ(buf, "ABC");
  // The byte FF wraps to 0 in the middle of the text. The length was taken on entry as 3, so B
  // still becomes C, while Z behind the original terminator stays.
  std::memcpy(buf, "A\xFF" "B\0Z", 5);
  recode(buf, 1);
  // Up to the terminator the text had on entry, even past a new NUL.
  EXPECT_EQ(std::string(buf, 5), std::string("B\0C\0Z", 5));
  EXPECT_EQ(recode(nullptr, 3), nullptr);
}

TEST(Recode, RoundTripsOverATableOfTexts) {
  const char *const texts[] = {"BANK OF SCOTLAND", "a", "~!@#$%^&*()_+", "caf\xC9 \xFF\x80\x7F", "0123456789"};
  for (const char *text : texts) {
    for (int inc = 1; inc < 256; ++inc) {
      char buf[64];
      std::strcpy(buf, text);
      recode(buf, static_cast<char>(inc));
      const size_t len = std::strlen(text);
      // The loop uses the length of the original text, because a shifted byte may have become a
      // terminator inside buf.
      for (size_t i = 0; i < len; ++i)
        ASSERT_EQ(static_cast<unsigned char>(buf[i]), static_cast<unsigned char>(static_cast<unsigned char>(text[i]) + inc));
      if (std::memchr(buf, 0, len)) continue;  // a byte became NUL: the text ends there
      // The two shifts add up to 256, for example 3 and 253, so every byte returns to its old
      // value.
      recode(buf, static_cast<char>(256 - inc));
      EXPECT_STREQ(buf, text) << "inc " << inc;
    }
  }
}

// For the splitters, out is the part the function is named after, or the first field, and rest is
// what remains of the input.
struct SplitCase {
  const char *input;
  const char *out;
  const char *rest;
  const char *why;
};

using SplitOp = char *(*)(char *, char *, const char *);

// Runs one splitter three times: with separate buffers, with rest over the input, and with out
// over the input. All three must agree, so a splitter may not write an output before it has
// finished with the input. The input is copied anew before each shared run, as the previous one
// overwrote it.
void checkSplit(SplitOp op, const SplitCase &c) {
  char out[256], rest[256];
  std::memset(out, 'Z', sizeof out);
  std::memset(rest, 'Z', sizeof rest);
  EXPECT_EQ(op(out, rest, c.input), out);
  EXPECT_STREQ(out, c.out) << c.why;
  EXPECT_STREQ(rest, c.rest) << c.why;
  // Either output may be the input buffer itself.
  char buf[256];
  std::strcpy(buf, c.input);
  op(out, buf, buf);
  EXPECT_STREQ(out, c.out) << c.why;
  EXPECT_STREQ(buf, c.rest) << c.why;
  std::strcpy(buf, c.input);
  op(buf, rest, buf);
  EXPECT_STREQ(buf, c.out) << c.why;
  EXPECT_STREQ(rest, c.rest) << c.why;
}

class LastWordTable : public ::testing::TestWithParam<SplitCase> {};
TEST_P(LastWordTable, Splits) { checkSplit(GetLastWord, GetParam()); }
// The split is at the last space, and the spaces before it are dropped from the rest. A trailing
// space is therefore the split point itself and gives an empty last word.
INSTANTIATE_TEST_SUITE_P(
    Cases, LastWordTable,
    ::testing::Values(SplitCase{"HIGH STREET", "STREET", "HIGH", "one space"},
                      SplitCase{"HIGH  STREET", "STREET", "HIGH", "the spaces before the last word go"},
                      SplitCase{"A B C", "C", "A B", "only the last word"},
                      SplitCase{" WORD", "WORD", "", "a leading space before the only word"},
                      SplitCase{"WORD", "WORD", "", "no space"},
                      SplitCase{"HIGH ", "", "HIGH", "a trailing space: empty last word"},
                      SplitCase{"", "", "", "empty"}));

class TrailingNumberTable : public ::testing::TestWithParam<SplitCase> {};
TEST_P(TrailingNumberTable, Splits) { checkSplit(GetTrailingNumber, GetParam()); }
// The split is after the last letter, not at a digit: A1B2 gives 2 and A1B, and 12-14 stays whole
// because it has no letter. Spaces in front of the number are skipped, those behind it kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, TrailingNumberTable,
    ::testing::Values(SplitCase{"FLAT 12", "12", "FLAT", "the number after the last letter"},
                      SplitCase{"A1B2", "2", "A1B", "after the last letter, not the first digit"},
                      SplitCase{"UNIT 5A", "", "UNIT 5A", "ends in a letter: nothing"},
                      SplitCase{"12", "12", "", "no letter at all"},
                      SplitCase{"A 12", "12", "A", "the only letter is the first character"},
                      SplitCase{"FLAT  12", "12", "FLAT", "leading spaces of the number skipped"},
                      SplitCase{"FLAT 12 ", "12 ", "FLAT", "trailing spaces kept"},
                      SplitCase{"12-14", "12-14", "", "everything after the last letter"},
                      SplitCase{"FLAT.", ".", "FLAT", "whatever follows the last letter"},
                      SplitCase{"", "", "", "empty"}));

class SplitFieldsTable : public ::testing::TestWithParam<SplitCase> {};
TEST_P(SplitFieldsTable, Splits) { checkSplit(SplitFields, GetParam()); }
// The first comma is dropped and splits the text. Only spaces directly after it are skipped;
// spaces before it stay with the first field.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitFieldsTable,
    ::testing::Values(SplitCase{"LONDON, HIGH ST", "LONDON", "HIGH ST", "leading spaces of the rest skipped"},
                      SplitCase{"A, B, C", "A", "B, C", "only the first comma"},
                      SplitCase{"A", "A", "", "no comma"},
                      SplitCase{",B", "", "B", "a leading comma"},
                      SplitCase{"A ,B", "A ", "B", "spaces before the comma stay"},
                      SplitCase{"A,   ", "A", "", "nothing after the comma"},
                      SplitCase{"", "", "", "empty"}));

TEST(Splitting, LongInputIsCutAt255) {
  std::string in(300, 'A');
  in[280] = ' ';
  in[100] = ',';
  char out[256], rest[256];
  GetLastWord(out, rest, in.c_str());  // the space at 280 is past the cut
  EXPECT_EQ(std::string(out), in.substr(0, 255));
  EXPECT_STREQ(rest, "");
  SplitFields(out, rest, in.c_str());
  EXPECT_EQ(std::string(out), in.substr(0, 100));
  // The cut text ends at index 254, so 154 characters are left after the comma at index 100.
  EXPECT_EQ(std::string(rest), in.substr(101, 154));
  // With the comma gone, the last letter within the cut is its final character. Nothing follows
  // it, and the digit at 50 lies too early to count.
  in[100] = 'A';
  in[50] = '1';
  GetTrailingNumber(out, rest, in.c_str());
  EXPECT_STREQ(out, "");
  EXPECT_EQ(std::string(rest), in.substr(0, 255));
}

// A null in any position makes the call do nothing but return its first argument.
TEST(Splitting, NullPointers) {
  char a[8] = "X", b[8] = "Y";
  EXPECT_EQ(GetLastWord(a, b, nullptr), a);
  EXPECT_EQ(GetTrailingNumber(nullptr, b, "A 1"), nullptr);
  EXPECT_EQ(SplitFields(a, nullptr, "A,B"), a);
  EXPECT_STREQ(a, "X");
  EXPECT_STREQ(b, "Y");
}

struct STDCase {
  const char *number;
  // GetSTDCode also strips the spaces from the caller's number, so the buffer is checked after the
  // call.
  const char *spaceless;
  const char *std;
  int length;
  const char *why;
};

class STDCodeTable : public ::testing::TestWithParam<STDCase> {};

TEST_P(STDCodeTable, DiallingCode) {
  const STDCase &c = GetParam();
  char number[64], std[8];
  std::strcpy(number, c.number);
  std::memset(std, 'Z', sizeof std);
  EXPECT_EQ(GetSTDCode(number, std), c.length) << c.why;
  EXPECT_STREQ(number, c.spaceless) << c.why;
  EXPECT_STREQ(std, c.std) << c.why;
  // The bytes after the code must be zero up to the sixth, not just the first of them. With 020
  // that means bytes 3, 4 and 5.
  for (size_t i = std::strlen(c.std); i < 6; ++i) EXPECT_EQ(std[i], '\0') << c.why << " byte " << i;
  EXPECT_EQ(std[6], 'Z') << "only six bytes are cleared";
}

// The length depends on the leading digits: 02 gives three, 011 or 01x1 with x above 1 gives four,
// another leading 0 gives five. 0101234 has x equal to 0, so it falls through to 01012. A number
// shorter than its code returns what it has.
INSTANTIATE_TEST_SUITE_P(
    Cases, STDCodeTable,
    ::testing::Values(STDCase{"020 7946 0000", "02079460000", "020", 3, "02: three characters"},
                      STDCase{"0113 496 0000", "01134960000", "0113", 4, "011x"},
                      STDCase{"0121 496 0000", "01214960000", "0121", 4, "01x1 with x above 1"},
                      STDCase{"01632 960000", "01632960000", "01632", 5, "otherwise five"},
                      STDCase{"0161 496 0000", "01614960000", "0161", 4, "0161"},
                      STDCase{"0101 234", "0101234", "01012", 5, "01x1 with x 0 is not a city code"},
                      STDCase{"0111", "0111", "0111", 4, "011 and a 1"},
                      STDCase{"07700 900000", "07700900000", "07700", 5, "a mobile number"},
                      STDCase{" 0 2 0 1", "0201", "020", 3, "spaces anywhere are removed"},
                      STDCase{"1234", "1234", "", 0, "no leading 0"},
                      STDCase{"", "", "", 0, "empty"},
                      STDCase{"01", "01", "01", 2, "shorter than its code: what there is"},
                      STDCase{"0", "0", "0", 1, "a single 0"},
                      STDCase{"013", "013", "013", 3, "the fourth character is past the end"}));

// Without a number the code buffer is still cleared; without a code buffer the result is just 0.
TEST(STDCode, NullPointers) {
  char std[8];
  std::memset(std, 'Z', sizeof std);
  EXPECT_EQ(GetSTDCode(nullptr, std), 0);
  EXPECT_STREQ(std, "");
  char number[8] = "020";
  EXPECT_EQ(GetSTDCode(number, nullptr), 0);
}

}  // namespace
