// Comparison keys of names, whole-word replacement, compass letters and the
// field filters.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "qevbank.h"
#include "text/names.h"
#include "text/primitives.h"

namespace {

// Checks how names are turned into comparison keys, and the steps usable on their own: whole-word
// replacement, spelling out a compass letter and filtering fields. The exported functions take no
// buffer size, so their tests supply buffers of the library's own limits; the versions in
// namespace qev take a size and are tested with short ones. This constant fills buffers
// beforehand, and bytes past the permitted end must still hold it afterwards.
constexpr char kCanary = 0x5A;

// One source with its two keys. They differ only where the source has wildcard characters, which
// the plain key drops.
struct KeyCase {
  const char *source;
  const char *plain;
  const char *wild;  // null: the same as the plain key
  const char *why;
};

class NamesKeyTable : public ::testing::TestWithParam<KeyCase> {};

TEST_P(NamesKeyTable, BuildsPlainAndWildcardKeys) {
  const KeyCase &c = GetParam();
  // Settles the null shorthand once, so the comparisons below can use the wildcard text directly.
  const std::string wild = c.wild ? c.wild : c.plain;
  char src[300];
  std::strcpy(src, c.source);
  char dest[qev::kKeySize];

  MakeCompare(src, dest);
  EXPECT_STREQ(dest, c.plain) << "[" << c.source << "] " << c.why;
  MakeWildCompare(src, dest);
  EXPECT_EQ(std::string(dest), wild) << "[" << c.source << "] " << c.why;
  // The wildcard key from the call before is still in dest. Overwriting it makes sure the next
  // check sees what MakeCompareTruc itself wrote.
  std::strcpy(dest, "junk");
  // MakeCompareTruc builds the wildcard key, not the plain one, and returns its length.
  EXPECT_EQ(MakeCompareTruc(src, dest), static_cast<long>(wild.size())) << c.source;
  EXPECT_EQ(std::string(dest), wild) << c.source;
  // The same src feeds all the calls in this test, so a builder that altered it would also spoil
  // the later ones.
  EXPECT_STREQ(src, c.source) << "the source is never changed";

  // The engine's own builders agree with the exported ones.
  EXPECT_EQ(qev::makeCompare(src, dest, sizeof dest), std::strlen(c.plain));
  EXPECT_STREQ(dest, c.plain);
  // The return value is the key length without the terminator, as strlen would give it.
  EXPECT_EQ(qev::makeWildCompare(src, dest, sizeof dest), wild.size());
  EXPECT_EQ(std::string(dest), wild);
}

// Doubled letters merge before the spaces go: HILL LANE becomes HIL and LANE, then HILLANE. The
// order of steps shows in THE N WALES: the compass step looks at the start and finds THE, so N is
// still a bare letter when THE is removed. A final LTD or PLC is cut only at the very end, so a
// full stop after it keeps it in the key.
INSTANTIATE_TEST_SUITE_P(
    Examples, NamesKeyTable,
    ::testing::Values(
        KeyCase{"The Royal Bank of Scotland plc", "ROYALBANKOFSCOTLAND", nullptr, "leading THE, trailing PLC"},
        KeyCase{"BARCLAYS BANK PLC", "BARCLAYSBANK", nullptr, "trailing PLC"},
        KeyCase{"LLOYDS TSB BANK PLC", "LOYDSTSBBANK", nullptr, "LL merged, B across a space kept"},
        KeyCase{"COOPERATIVE BANK LIMITED", "COPERATIVEBANK", nullptr, "LIMITED becomes LTD and is cut"},
        KeyCase{"BANK OF THE WEST", "BANKOFWEST", nullptr, "inner THE"},
        KeyCase{"N WALES", "NORTHWALES", nullptr, "compass letter"},
        KeyCase{"n wales", "NORTHWALES", nullptr, "compass letter, lower case"},
        KeyCase{"$N WALES", "NORTHWALES", nullptr, "compass letter after $"},
        KeyCase{"S WALES LIMITED", "SOUTHWALES", nullptr, "compass and LIMITED"},
        KeyCase{"THE N WALES", "NWALES", nullptr, "THE goes after the compass step"},
        KeyCase{"SAINT ALBANS", "STALBANS", nullptr, "leading SAINT"},
        KeyCase{"ST. ALBANS", "STALBANS", nullptr, "full stop dropped"},
        KeyCase{"MARKS & SPENCER", "MARKSANDSPENCER", nullptr, "& as a word"},
        KeyCase{"JOHN LEWIS + PARTNERS", "JOHNLEWISANDPARTNERS", nullptr, "+ as a word"},
        KeyCase{"A+B", "AB", nullptr, "+ not a separate word"},
        KeyCase{"HILL LANE", "HILLANE", nullptr, "L repeated across a space counts twice"},
        KeyCase{"ABBEY NATIONAL", "ABEYNATIONAL", nullptr, "doubled letter"},
        KeyCase{"AAA", "A", nullptr, "run of one letter"},
        KeyCase{"A A A", "AAA", nullptr, "spaces break runs"},
        KeyCase{"1122 AAA", "1122A", nullptr, "digits never merge"},
        KeyCase{"WEST BANK LTD.", "WESTBANKLTD", nullptr, "LTD before a full stop stays"},
        KeyCase{"X SAINT, Y", "XSTY", nullptr, "comma form of an inner word"},
        KeyCase{"THE", "THE", nullptr, "the word alone"},
        KeyCase{"THE BANK", "BANK", nullptr, "leading THE"},
        KeyCase{"LTD", "LTD", nullptr, "not longer than three"},
        KeyCase{"XLTD", "X", nullptr, "trailing LTD not a word"},
        KeyCase{"HSBC*", "HSBC", "HSBC*", "wildcard kept only in the wildcard key"},
        KeyCase{"LON?ON", "LONON", "LON?ON", "wildcard between letters"}));

// Punctuation does not break a run of letters but a space does, so A-B-B gives AB. A wildcard
// breaks the run only in the key that keeps it: A*A stays A*A there and becomes A in the plain
// key. A compass letter is expanded even before THE, so N THE X passes through NORTH THE X to
// NORTHX.
INSTANTIATE_TEST_SUITE_P(
    Edges, NamesKeyTable,
    ::testing::Values(
        KeyCase{"", "", nullptr, "empty source"},
        KeyCase{"     ", "", nullptr, "blank source"},
        KeyCase{"S", "S", nullptr, "a compass letter alone is not expanded"},
        KeyCase{"N THE X", "NORTHX", nullptr, "compass first, then the inner THE"},
        KeyCase{"PLC", "PLC", nullptr, "PLC alone"},
        KeyCase{"BANK PLC.", "BANKPLC", nullptr, "PLC before a full stop stays"},
        KeyCase{"SAINT, MARY", "SAINTMARY", nullptr, "comma form needs a space before"},
        KeyCase{"A & & B", "AANDANDB", nullptr, "each & is a word"},
        KeyCase{"  the bank  ", "BANK", nullptr, "trimmed and upper-cased first"},
        KeyCase{"BANK OF THE", "BANKOF", nullptr, "trailing THE"},
        KeyCase{"THE THE THE", "THE", nullptr, "leading THE removed, then the word alone"},
        KeyCase{"SAINT", "SAINT", nullptr, "the word alone"},
        KeyCase{"ST JOHN'S LTD", "STJOHNS", nullptr, "apostrophe dropped, LTD cut"},
        KeyCase{"A-B-B", "AB", nullptr, "letter repeated across punctuation counts once"},
        KeyCase{"E 1#2^", "EAST12", "EAST1#2^", "wildcards are not letters"},
        KeyCase{"**??", "", "**??", "wildcards never merge"},
        KeyCase{"A*A", "A", "A*A", "a wildcard breaks a letter run"},
        KeyCase{"caf\xe9 royal", "CAFROYAL", nullptr, "bytes of 128 and above dropped"},
        KeyCase{"\xff\xfe", "", nullptr, "no key characters at all"}));

// A null source is treated as empty text and still clears the destination; a null destination
// yields a length of 0.
TEST(NamesKeys, NullSourceGivesEmptyKey) {
  char dest[8] = "junk";
  MakeCompare(nullptr, dest);
  EXPECT_STREQ(dest, "");
  std::strcpy(dest, "junk");
  EXPECT_EQ(MakeCompareTruc(nullptr, dest), 0);
  EXPECT_STREQ(dest, "");
  EXPECT_EQ(qev::makeCompare("BANK", nullptr, 10), 0u);
}

// The key may be written over its own source, so the builders must not rely on the source once
// they start to write. MakeCompareTruc still returns the full length, 6 for LON?ON.
TEST(NamesKeys, DestinationMayBeTheSource) {
  char buf[qev::kKeySize] = "The Royal Bank of Scotland plc";
  MakeCompare(buf, buf);
  EXPECT_STREQ(buf, "ROYALBANKOFSCOTLAND");
  std::strcpy(buf, "LON?ON");
  EXPECT_EQ(MakeCompareTruc(buf, buf), 6);
  EXPECT_STREQ(buf, "LON?ON");
}

TEST(NamesKeys, ShortDestinationIsCutAndTerminated) {
  char dest[8];
  std::memset(dest, kCanary, sizeof dest);
  // The size includes the terminator, so 5 leaves room for four characters. The result counts what
  // was written, 4, not the nine characters of the whole key.
  EXPECT_EQ(qev::makeCompare("ROYAL BANK", dest, 5), 4u);
  EXPECT_STREQ(dest, "ROYA");
  for (size_t i = 5; i < sizeof dest; ++i) EXPECT_EQ(dest[i], kCanary) << i;
  // A size of 1 has room for the terminator alone.
  EXPECT_EQ(qev::makeCompareTruc("ROYAL BANK", dest, 1), 0);
  EXPECT_STREQ(dest, "");
  dest[0] = kCanary;
  // With size 0 not even a terminator may be written, so the byte set just before must survive.
  EXPECT_EQ(qev::makeWildCompare("ROYAL BANK", dest, 0), 0u);
  EXPECT_EQ(dest[0], kCanary);
}

// Half of the characters read are letters, and the spaces between them keep the equal letters from
// merging. Without the limit the 400 characters would give 200 letters.
TEST(NamesKeys, OnlyTheFirst254SourceCharactersAreRead) {
  // "A " repeated: 127 letters in the first 254 characters.
  std::string src;
  while (src.size() < 400) src += "A ";
  char dest[qev::kKeySize];
  MakeCompare(src.c_str(), dest);
  EXPECT_EQ(std::string(dest), std::string(127, 'A'));
}

TEST(NamesKeys, ExpansionsAreCutAtTheWorkingBuffer) {
  // Every & becomes AND: the phrase grows past 255 characters and is cut.
  std::string src = "&";
  while (src.size() + 2 <= qev::kKeySourceMax) src += " &";
  // The extra 16 bytes lie beyond the size that MakeCompare may fill and are checked at the end.
  char dest[qev::kKeySize + 16];
  std::memset(dest, kCanary, sizeof dest);
  MakeCompare(src.c_str(), dest);
  const std::string key(dest);
  ASSERT_LE(key.size(), qev::kKeySize - 1);
  // 255 characters of "AND AND ...": 64 words, the last one whole.
  std::string expected;
  // Each word and its space take four characters: 63 of them make 252, and the 64th word fills the
  // remaining 3. The spaces are then dropped, which leaves 192 letters in the key.
  for (int i = 0; i < 64; ++i) expected += "AND";
  EXPECT_EQ(key, expected);
  for (size_t i = qev::kKeySize; i < sizeof dest; ++i) EXPECT_EQ(dest[i], kCanary) << i;
}

// A phrase, the word to look for, what to put in its place, and the whole phrase expected
// afterwards.
struct WordCase {
  const char *phrase;
  const char *word;
  const char *replacement;
  const char *expected;
  const char *why;
};

class NamesReplaceWordTable : public ::testing::TestWithParam<WordCase> {};

TEST_P(NamesReplaceWordTable, ReplacesWholeWords) {
  const WordCase &c = GetParam();
  // replaceWord is told no size and may lengthen the phrase, so the buffer must have the full
  // kTextBuffer bytes however short the case is.
  char buf[qev::kTextBuffer];
  std::strcpy(buf, c.phrase);
  replaceWord(buf, c.word, c.replacement);
  EXPECT_STREQ(buf, c.expected) << "[" << c.phrase << "] " << c.why;
}

// Only the word goes, not the spaces around it, so removing an inner THE leaves two spaces and THE
// THE THE leaves just its two separators. One space can close one match and open the next, which
// is why both ampersands in A & & B are replaced. A phrase that is nothing but the word stays,
// even with a space before it.
INSTANTIATE_TEST_SUITE_P(
    Cases, NamesReplaceWordTable,
    ::testing::Values(
        WordCase{"THE", "THE", "", "THE", "the word alone is not changed"},
        WordCase{"the bank", "THE", "", " BANK", "leading word; the space stays"},
        WordCase{"BANK OF THE WEST", "THE", "", "BANK OF  WEST", "inner word, spaces stay"},
        WordCase{"A & & B", "&", "AND", "A AND AND B", "adjacent words share a space"},
        WordCase{"X SAINT, Y", "SAINT", "ST", "X ST  Y", "the comma goes with the word"},
        WordCase{"SAINT, MARY", "SAINT", "ST", "SAINT, MARY", "comma form needs a space before"},
        WordCase{"bank limited", "limited", "ltd", "BANK LTD", "all three upper-cased"},
        WordCase{"A+B", "+", "AND", "A+B", "not a separate word"},
        WordCase{"abc", "X", "Y", "ABC", "upper-cased though nothing is replaced"},
        WordCase{" THE", "THE", "", " THE", "space and the word alone"},
        WordCase{"THE THE THE", "THE", "", "  ", "leading, inner and trailing"},
        WordCase{"THEATRE THE", "THE", "X", "THEATRE X", "only whole words"},
        WordCase{"ABC", "", "X", "ABC", "an empty word replaces nothing"},
        WordCase{"A B", "B", "", "A ", "trailing word removed"}));

TEST(NamesReplaceWord, NullArguments) {
  replaceWord(nullptr, "A", "B");
  char buf[16] = "a b c";
  // A null word replaces nothing, but the phrase is still upper-cased.
  replaceWord(buf, nullptr, "X");
  EXPECT_STREQ(buf, "A B C");
  // A null replacement acts as an empty one: B goes and its two spaces remain.
  replaceWord(buf, "B", nullptr);
  EXPECT_STREQ(buf, "A  C");
}

// The full result, A AND B AND C, has 13 characters. A capacity of 12 keeps the first 11 and a
// terminator, and the bytes from index 12 on must be unchanged.
TEST(NamesReplaceWord, GrowthIsCutAtTheCapacity) {
  char buf[16];
  std::memset(buf, kCanary, sizeof buf);
  std::strcpy(buf, "A & B & C");
  qev::replaceWord(buf, 12, "&", "AND");
  EXPECT_STREQ(buf, "A AND B AND");
  for (size_t i = 12; i < sizeof buf; ++i) EXPECT_EQ(buf[i], kCanary) << i;
}

// The phrase ends up with 249 characters, of which 125 are ampersands. Fully replaced it would
// need 499, so the cut at 255 is certain to be reached.
TEST(NamesReplaceWord, ExportedGrowthStopsAt255Characters) {
  std::string phrase = "&";
  while (phrase.size() + 2 <= 250) phrase += " &";
  char buf[qev::kTextBuffer + 16];
  std::memset(buf, kCanary, sizeof buf);
  std::strcpy(buf, phrase.c_str());
  replaceWord(buf, "&", "AND");
  EXPECT_EQ(std::strlen(buf), qev::kTextBuffer - 1);
  EXPECT_EQ(std::string(buf, 8), "AND AND ");
  for (size_t i = qev::kTextBuffer; i < sizeof buf; ++i) EXPECT_EQ(buf[i], kCanary) << i;
}

struct CardinalCase {
  const char *input;
  const char *expected;
};

class NamesCardinalTable : public ::testing::TestWithParam<CardinalCase> {};

// qevCardinal works in place and returns nothing, so the buffer is the only result to check.
TEST_P(NamesCardinalTable, SpellsOutALeadingCompassLetter) {
  const CardinalCase &c = GetParam();
  char buf[qev::kTextBuffer];
  std::strcpy(buf, c.input);
  qevCardinal(buf);
  EXPECT_STREQ(buf, c.expected) << "[" << c.input << "]";
}

// The letter must come first, or right after a leading $, and a space must follow it. Trimming is
// done before that test, so N with only a space behind it becomes a lone N and is not spelled out.
// The rest of the text keeps its case: n wales gives NORTH wales. A text of fewer than two
// characters is not even trimmed.
INSTANTIATE_TEST_SUITE_P(Cases, NamesCardinalTable,
                         ::testing::Values(CardinalCase{"N WALES", "NORTH WALES"},
                                           CardinalCase{"n wales", "NORTH wales"},
                                           CardinalCase{"e x", "EAST x"},
                                           CardinalCase{"W 1", "WEST 1"},
                                           CardinalCase{"s y", "SOUTH y"},
                                           CardinalCase{"$N WALES", "$NORTH WALES"},
                                           CardinalCase{"  S X  ", "SOUTH X"},  // trimmed first
                                           CardinalCase{"N ", "N"},  // trimmed: no following space
                                           CardinalCase{"S", "S"},
                                           CardinalCase{" ", " "},  // fewer than 2: untouched
                                           CardinalCase{"NX WALES", "NX WALES"},
                                           CardinalCase{"Q X", "Q X"},
                                           CardinalCase{"$S", "$S"},
                                           CardinalCase{"$ N X", "$ N X"},
                                           CardinalCase{"X N Y", "X N Y"}));

TEST(NamesCardinal, NullAndCapacity) {
  qevCardinal(nullptr);
  char buf[12];
  std::memset(buf, kCanary, sizeof buf);
  std::strcpy(buf, "S X");
  // SOUTH X needs eight bytes with its terminator; six hold just SOUTH.
  qev::qevCardinal(buf, 6);
  EXPECT_STREQ(buf, "SOUTH");
  for (size_t i = 6; i < sizeof buf; ++i) EXPECT_EQ(buf[i], kCanary) << i;
}

using Filter = void (*)(char *, char *);

struct FilterCase {
  const char *name;
  Filter op;
  const char *input;
  const char *expected;
  // The filters also change their source, so its text after the call is part of the expected
  // result.
  const char *sourceAfter;
};

class NamesFilterTable : public ::testing::TestWithParam<FilterCase> {};

// Each case runs twice: with separate buffers, where both are checked, and with the source as its
// own destination, where the filtered text must win over the merely tidied source.
TEST_P(NamesFilterTable, FiltersAndRewritesTheSource) {
  const FilterCase &c = GetParam();
  char src[300];
  char dest[300];
  std::strcpy(src, c.input);
  std::strcpy(dest, "junk");
  c.op(src, dest);
  EXPECT_STREQ(dest, c.expected) << c.name << " of [" << c.input << "]";
  EXPECT_STREQ(src, c.sourceAfter) << c.name << " of [" << c.input << "]";
  // Writing over the source gives the same result.
  std::strcpy(src, c.input);
  c.op(src, src);
  EXPECT_STREQ(src, c.expected) << c.name << " in place";
}

// noSpace only trims its source, while the other three also upper-case it. The text filters trim
// their result again: dropping 12 from 12 HIGH ST 4B would leave a space in front. Inner spaces
// are not merged, so dropping the ampersand from O'NEIL  & CO leaves three in a row. The high
// bytes show that only ASCII letters and digits pass.
INSTANTIATE_TEST_SUITE_P(
    Cases, NamesFilterTable,
    ::testing::Values(
        FilterCase{"onlyDigit", onlyDigit, "1a 2-3", "123", "1A 2-3"},
        FilterCase{"onlyDigit", onlyDigit, "  abc  ", "", "ABC"},
        FilterCase{"onlyDigit", onlyDigit, "0\xb9" "1", "01", "0\xb9" "1"},
        FilterCase{"onlyDigit", onlyDigit, "", "", ""},
        FilterCase{"noSpace", noSpace, "ab c d", "abcd", "ab c d"},
        FilterCase{"noSpace", noSpace, "  a  b  ", "ab", "a  b"},
        FilterCase{"noSpace", noSpace, "0121 496\t0000", "0121496\t0000", "0121 496\t0000"},
        FilterCase{"onlyTextNoDigit", onlyTextNoDigit, " 12 high st 4b ", "HIGH ST B", "12 HIGH ST 4B"},
        FilterCase{"onlyTextNoDigit", onlyTextNoDigit, "o'neil  & co", "ONEIL   CO", "O'NEIL  & CO"},
        FilterCase{"onlyTextNoDigit", onlyTextNoDigit, "caf\xe9", "CAF", "CAF\xe9"},
        FilterCase{"onlyAlphaNumeric", onlyAlphaNumeric, "flat 2, 10 high st.", "FLAT 2 10 HIGH ST",
                   "FLAT 2, 10 HIGH ST."},
        FilterCase{"onlyAlphaNumeric", onlyAlphaNumeric, "-- sw1a 1aa --", "SW1A 1AA", "-- SW1A 1AA --"},
        FilterCase{"onlyAlphaNumeric", onlyAlphaNumeric, "caf\xe9 1", "CAF 1", "CAF\xe9 1"}));

// A missing source still produces an empty destination. In the reverse case there is nowhere to
// write the result, but the change to the source takes place all the same.
TEST(NamesFilters, NullSourceGivesEmpty) {
  char dest[8] = "junk";
  onlyDigit(nullptr, dest);
  EXPECT_STREQ(dest, "");
  std::strcpy(dest, "junk");
  noSpace(nullptr, dest);
  EXPECT_STREQ(dest, "");
  char src[8] = " a1 ";
  onlyAlphaNumeric(src, nullptr);  // the source is still trimmed and upper-cased
  EXPECT_STREQ(src, "A1");
}

TEST(NamesFilters, ShortDestinationIsCutAndTerminated) {
  char src[32] = "flat 2, 10 high st.";
  char dest[8];
  std::memset(dest, kCanary, sizeof dest);
  // The size of 4 counts the terminator, so three characters of the filtered text remain.
  qev::onlyAlphaNumeric(src, dest, 4);
  EXPECT_STREQ(dest, "FLA");
  for (size_t i = 4; i < sizeof dest; ++i) EXPECT_EQ(dest[i], kCanary) << i;
  std::strcpy(src, "12345678");
  qev::onlyDigit(src, dest, 3);
  EXPECT_STREQ(dest, "12");
}

// All 400 digits pass the filter, so only the fixed limit of the exported function shortens the
// result. The source needs 401 bytes for its terminator.
TEST(NamesFilters, ExportedResultIsAtMost255Characters) {
  std::string digits(400, '7');
  char src[401];
  std::strcpy(src, digits.c_str());
  char dest[qev::kTextBuffer + 16];
  std::memset(dest, kCanary, sizeof dest);
  onlyDigit(src, dest);
  EXPECT_EQ(std::strlen(dest), qev::kTextBuffer - 1);
  for (size_t i = qev::kTextBuffer; i < sizeof dest; ++i) EXPECT_EQ(dest[i], kCanary) << i;
}

}  // namespace
