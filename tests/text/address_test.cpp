// Street clean-up and the brand capitals of bank and branch names.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "qevbank.h"

namespace {

// One row of the street table; the third text is printed when the row fails, to say which rule
// broke.
struct StreetCase {
  const char *input;
  const char *expected;
  const char *why;
};

// Runs CleanupStreet on a field with room for the text to grow.
std::string cleanedStreet(const char *input) {
  // The buffer is one byte longer than the field and filled with Z. The bytes after the copied
  // text are therefore not zero beforehand, so the padding check passes only if CleanupStreet
  // wrote the NULs, and the last Z shows that it stopped at the field's end.
  constexpr int kField = 100;
  char buf[kField + 1];
  std::memset(buf, 'Z', sizeof buf);
  std::strcpy(buf, input);
  EXPECT_EQ(CleanupStreet(buf, kField), buf);
  for (size_t i = std::strlen(buf); i < kField; ++i) EXPECT_EQ(buf[i], '\0') << "NUL-padded at " << i;
  EXPECT_EQ(buf[kField], 'Z') << "nothing written past the field";
  return std::string(buf, strnlen(buf, kField));
}

class CleanupStreetTable : public ::testing::TestWithParam<StreetCase> {};

TEST_P(CleanupStreetTable, WritesOutAbbreviations) {
  const StreetCase &c = GetParam();
  EXPECT_EQ(cleanedStreet(c.input), c.expected) << c.why;
}

// The rows fix where in the line an abbreviation counts. ST is written out only after the first
// word, so ST JOHNS ST becomes ST JOHNS STREET. A compass letter counts only as the last word, so
// in HIGH ST N E the N stays and the E becomes EAST. AV is written out even as the first word,
// while AVE is not.
INSTANTIATE_TEST_SUITE_P(
    Examples, CleanupStreetTable,
    ::testing::Values(StreetCase{"1 HIGH ST", "1 HIGH STREET", "ST after the first word"},
                      StreetCase{"ST. JOHNS RD", "ST JOHNS ROAD", "ST. at the start loses its full stop"},
                      StreetCase{"SAINT MARYS AV N", "ST MARYS AVENUE NORTH", "SAINT becomes ST; N is the last word"},
                      StreetCase{"ST JOHNS ST", "ST JOHNS STREET", "ST as the first word stays"},
                      StreetCase{"N ST", "N STREET", "a compass letter that is not last stays"},
                      StreetCase{"HIGH ST N E", "HIGH STREET N EAST", "only the last compass letter"},
                      StreetCase{"AV ROYALE", "AVENUE ROYALE", "AV applies to the first word"},
                      StreetCase{"AVE MARIA AVE", "AVE MARIA AVENUE", "AVE does not apply to the first word"},
                      StreetCase{"(HIGH ST)", "HIGH STREET", "brackets around the line go"},
                      StreetCase{"'the green'", "THE GREEN", "quotes go, the line is upper-cased"},
                      StreetCase{"N", "NORTH", "the first word is also the last"}));

// These rows depend on the order of the steps: upper-casing and the removal of punctuation come
// before the table is applied. In "st. john's rd." the last word first becomes RD, without its
// stop, and only then matches and turns into ROAD.
INSTANTIATE_TEST_SUITE_P(
    Edges, CleanupStreetTable,
    ::testing::Values(StreetCase{"ST.", "ST", "the full stop goes in the clean-up, before the ST. rule"},
                      StreetCase{"ST.JOHNS", "ST JOHNS", "ST. glued to the next word"},
                      StreetCase{"st. john's rd.", "ST JOHN'S ROAD", "inner apostrophe stays, final stop goes"},
                      StreetCase{"  HIGH   ST  ", "HIGH STREET", "runs of spaces become one"},
                      StreetCase{"SAINT ANDREWS SQ", "ST ANDREWS SQUARE", "SAINT and a later row"},
                      StreetCase{"SAINTS WAY", "SAINTS WAY", "SAINT must be a word of its own"},
                      StreetCase{"LA ST", "LA STREET", "LA does not apply to the first word"},
                      StreetCase{"HIGH LA", "HIGH LANE", "LA after the first word"},
                      StreetCase{"RD", "ROAD", "later rows apply to the first word"},
                      StreetCase{"E", "EAST", "E alone"},
                      StreetCase{"S ST", "S STREET", "S not last"},
                      StreetCase{"HIGH ST W", "HIGH STREET WEST", "W last"},
                      StreetCase{"INDUST EST", "INDUSTRIAL ESTATE", "the longest abbreviation"},
                      StreetCase{"1 VDCT", "1 VIADUCT", "the last row"},
                      StreetCase{"THE CRES", "THE CRESCENT", "CRES before CR"},
                      StreetCase{"THE TERR", "THE TERRACE", "TERR"},
                      StreetCase{"STREET", "STREET", "a full form is not an abbreviation"},
                      StreetCase{"HIGH Rd", "HIGH ROAD", "upper-cased before the table"},
                      StreetCase{"", "", "empty"},
                      StreetCase{"...", "", "punctuation only"}));

// The seven characters "high st" grow to the eleven of HIGH STREET. Without the cut, the four
// extra ones would overwrite ", lo" in the text that follows the field.
TEST(CleanupStreet, OnlyTheFieldIsCleanedAndWrittenBack) {
  char buf[32] = "high st, london";
  CleanupStreet(buf, 7);
  // HIGH STREET cut to the seven characters of the field, no terminator.
  EXPECT_STREQ(buf, "HIGH ST, london");
}

TEST(CleanupStreet, ShorterResultIsNulPaddedToTheField) {
  char buf[32];
  std::memset(buf, 'Z', sizeof buf);
  // The thirteen bytes are the twelve of the text and its terminator. The result is thirteen
  // characters long, so positions 13 to 19 must be padding and position 20 is the first byte
  // outside the field.
  std::memcpy(buf, "  1 HIGH ST.", 13);
  CleanupStreet(buf, 20);
  EXPECT_STREQ(buf, "1 HIGH STREET");
  for (int i = 13; i < 20; ++i) EXPECT_EQ(buf[i], '\0') << i;
  EXPECT_EQ(buf[20], 'Z');
}

// A field of no length is left as it is, without even a terminator being written, and a null
// buffer is handed back as null.
TEST(CleanupStreet, EmptyOrNegativeFieldChangesNothing) {
  char buf[16] = "high st";
  CleanupStreet(buf, 0);
  EXPECT_STREQ(buf, "high st");
  CleanupStreet(buf, -5);
  EXPECT_STREQ(buf, "high st");
  EXPECT_EQ(CleanupStreet(nullptr, 10), nullptr);
}

// The size passed is far beyond the 400-byte buffer, so only the function's own limit keeps it in
// bounds. Index 253 is the last one cleaned.
TEST(CleanupStreet, WideFieldIsCutAt254) {
  char buf[400];
  std::memset(buf, 'a', sizeof buf - 1);
  buf[sizeof buf - 1] = '\0';
  CleanupStreet(buf, 100000);
  EXPECT_EQ(buf[0], 'A');
  EXPECT_EQ(buf[253], 'A');
  EXPECT_EQ(buf[254], 'a');  // beyond the field: untouched
}

// The first ST stays as it is because it is the first word, while each RD after it gains two
// characters.
TEST(CleanupStreet, GrowingTextIsCutAtTheField) {
  // 254 characters whose words all grow: ST RD RD ... becomes ST ROAD ROAD ...
  std::string in = "ST";
  while (in.size() + 3 <= 254) in += " RD";
  std::string full = "ST";
  // The input holds 84 words RD, 2 + 84 * 3 = 254 characters, so the uncut result would be 2 + 84
  // * 5 = 422.
  for (size_t i = 2; i < in.size(); i += 3) full += " ROAD";
  char buf[300];
  std::memset(buf, 'Z', sizeof buf);
  std::memcpy(buf, in.c_str(), in.size() + 1);
  // The field is exactly as long as the input, which leaves no room for growth.
  CleanupStreet(buf, static_cast<int>(in.size()));
  EXPECT_EQ(std::string(buf, in.size()), full.substr(0, in.size()));
  EXPECT_EQ(buf[in.size()], '\0');  // the input's own terminator, beyond the field
}

struct CapCase {
  const char *input;
  const char *expected;
  const char *why;
};

class LocalCapitaliseTable : public ::testing::TestWithParam<CapCase> {};

TEST_P(LocalCapitaliseTable, WholeTextWindow) {
  const CapCase &c = GetParam();
  char buf[300] = {};
  std::strcpy(buf, c.input);
  // The window ends at the last character, so the terminator lies outside it; the empty row passes
  // a window of 0.
  localCapitalise(buf, static_cast<long>(std::strlen(c.input)));
  EXPECT_STREQ(buf, c.expected) << c.why;
}

// The expected texts are those of display capitalisation with the brand words raised on top: HSBC
// comes out as Hsbc from Capitalise, but as HSBC here. A brand is raised once, and only as a whole
// word, so in IOMEGA BANK OF IOM the search passes over the start of IOMEGA and raises the last
// word.
INSTANTIATE_TEST_SUITE_P(
    Examples, LocalCapitaliseTable,
    ::testing::Values(CapCase{"HSBC BANK", "HSBC Bank", "HSBC"},
                      CapCase{"LLOYDS TSB", "Lloyds TSB", "TSB anywhere, not only at the start"},
                      CapCase{"ALLIED IRISH BANK AIB", "Allied Irish Bank AIB", "AIB"},
                      CapCase{"RBSI LTD", "RBSI Ltd", "RBSI"},
                      CapCase{"BANK OF IOM", "Bank of IOM", "IOM"},
                      CapCase{"DATA CPU", "Data CPU", "a final Cpu"},
                      CapCase{"CPU HOUSE", "Cpu House", "Cpu not at the end stays"},
                      CapCase{"HSBC HSBC", "HSBC Hsbc", "only the first occurrence"},
                      CapCase{"TSB TSB", "TSB TSB", "the general rule fixes the first, this one the second"},
                      CapCase{"MAIB", "Maib", "case-sensitive: aib is not Aib"},
                      CapCase{"IOMEGA BANK", "Iomega Bank", "Iom inside a word stays"},
                      CapCase{"IOMEGA BANK OF IOM", "Iomega Bank of IOM", "the first Iom that is a word"},
                      CapCase{"AIBHE TSBX HSBCO RBSIE", "Aibhe Tsbx Hsbco Rbsie", "no brand inside a word"},
                      CapCase{"BANK (IOM)", "Bank (IOM)", "punctuation bounds a word"},
                      CapCase{"", "", "empty"}));

// With a window of 2 only "CP" is seen and becomes "Cp", and the U keeps its case because it lies
// outside. With 3 the whole word is in view and ends the text, so it is raised to CPU again.
TEST(LocalCapitalise, ShortWindowSkipsTheCpuRule) {
  char buf[8] = "CPU";
  localCapitalise(buf, 2);
  EXPECT_STREQ(buf, "CpU");
  // The first call changed the buffer, so the text is put back before the second window is tried.
  std::strcpy(buf, "CPU");
  localCapitalise(buf, 3);
  EXPECT_STREQ(buf, "CPU");
}

TEST(LocalCapitalise, FieldWithoutTerminatorIsNotReadPast) {
  // A fixed field that its text fills, followed by more text.
  char buf[20];
  std::memcpy(buf, "HSBC BANK", 9);
  // The second text starts right after the K with no NUL between them, so the window length is the
  // only thing that marks the end of the first. Its own terminator is there for the string
  // comparison below.
  std::memcpy(buf + 9, "Tsb\0", 4);
  localCapitalise(buf, 9);
  EXPECT_EQ(std::string(buf, 9), "HSBC Bank");
  EXPECT_STREQ(buf + 9, "Tsb");  // outside the window: untouched
}

TEST(LocalCapitalise, NullAndWideWindow) {
  localCapitalise(nullptr, 5);
  char buf[400];
  std::memset(buf, 'A', sizeof buf - 1);
  buf[sizeof buf - 1] = '\0';
  // The window is cut to 255 characters, one more than the 254 of CleanupStreet: index 254 is
  // still made small and index 255 is not.
  localCapitalise(buf, 100000);
  EXPECT_EQ(buf[0], 'A');
  EXPECT_EQ(buf[254], 'a');
  EXPECT_EQ(buf[255], 'A');
}

}  // namespace
