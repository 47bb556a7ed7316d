// The card table writer: the stored bytes, the groups it refuses, the CSV
// source and its errors, and the reference table.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "card_table.h"
#include "support/test_support.h"

namespace {

using qevbuild::CardTypeGroup;

// Uses EXPECT because gtest's ASSERT macros return without a value and do not compile in a
// function that returns one. After a refusal the caller still gets bytes to compare, so a second
// failure may follow the first.
std::vector<uint8_t> encodeOk(const std::vector<CardTypeGroup> &groups) {
  std::vector<uint8_t> bytes;
  std::string error;
  EXPECT_TRUE(qevbuild::encodeCardTable(groups, &bytes, &error)) << error;
  return bytes;
}

// Bytes worked out by hand: little-endian, no padding.
TEST(EncodeCardTable, Bytes) {
  // Each list ends in -1 at the width of its items: two bytes after the lengths, four after the
  // ranges, and two at the end of the table, where the next card type would stand. The groups take
  // 10 and 20 bytes, so the table has 32.
  const std::vector<uint8_t> bytes = encodeOk({{12, {0}, {}}, {2, {13, 16}, {{400000, 499999}}}});
  const std::vector<uint8_t> expected = {
      0x0C, 0x00,              // card type 12
      0x00, 0x00, 0xFF, 0xFF,  // length 0, end of lengths
      0xFF, 0xFF, 0xFF, 0xFF,  // no range: end of ranges
      0x02, 0x00,              // card type 2
      0x0D, 0x00, 0x10, 0x00, 0xFF, 0xFF,  // lengths 13, 16, end
      0x80, 0x1A, 0x06, 0x00,  // 400000
      0x1F, 0xA1, 0x07, 0x00,  // 499999
      0xFF, 0xFF, 0xFF, 0xFF,  // end of ranges
      0xFF, 0xFF,              // end of the table
  };
  EXPECT_EQ(bytes, expected);
}

// Nine lengths are the most a group may hold; the refusal cases below try ten. The ranges are out
// of order and overlap, and the encoder has to accept them as they are.
TEST(EncodeCardTable, NineLengthsAndRangesInOrder) {
  const std::vector<uint8_t> bytes =
      encodeOk({{12, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {{5, 6}, {0, 999999}, {3, 3}}}});
  // Card type 2, nine lengths 18, their end 2, three ranges of 8, their end 4, end of the table 2:
  // 52 bytes.
  ASSERT_EQ(bytes.size(), 2u + 9 * 2 + 2 + 3 * 8 + 4 + 2);
  // The lengths start at byte 2, so the ninth is at 2 + 8 * 2 = 18. The ranges start at 22 after
  // the end word, and the third is at 22 + 2 * 8 = 38.
  EXPECT_EQ(bytes[2], 1);
  EXPECT_EQ(bytes[18], 9);
  EXPECT_EQ(bytes[22], 5);   // the first range as given, not sorted
  EXPECT_EQ(bytes[38], 3);
}

// The message is looked for anywhere in the error, so a case can leave out the wording around it.
struct RefusalCase {
  const char *why;
  std::vector<CardTypeGroup> groups;
  const char *message;  // a part of the error
};

// Shown by the test runner when a case fails.
std::ostream &operator<<(std::ostream &os, const RefusalCase &c) { return os << c.why; }

class EncodeRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(EncodeRefusal, Refused) {
  const RefusalCase &c = GetParam();
  // Filled beforehand so that a refused table can be seen to leave the caller's bytes alone,
  // rather than clear them or leave half a table.
  std::vector<uint8_t> bytes = {1, 2, 3};
  std::string error;
  EXPECT_FALSE(qevbuild::encodeCardTable(c.groups, &bytes, &error)) << c.why;
  EXPECT_NE(error.find(c.message), std::string::npos) << c.why << ": " << error;
  EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 3})) << "nothing is written on failure";
}

// Where the fault lies in a second group, a valid group of card type 12 goes first, since
// otherwise the rule for the first group would be the one broken. Messages count groups from 1.
// Card types stop at 32767 because they are stored as signed 16-bit words: 32768 would read back
// as negative.
INSTANTIATE_TEST_SUITE_P(
    Cases, EncodeRefusal,
    ::testing::Values(
        RefusalCase{"no groups", {}, "must start with a group of card type 12"},
        RefusalCase{"first group Visa", {{2, {16}, {{400000, 499999}}}}, "group 1 (card type 2): the first group"},
        RefusalCase{"ten lengths", {{12, {0}, {}}, {2, {10, 11, 12, 13, 14, 15, 16, 17, 18, 19}, {}}},
                    "group 2 (card type 2): 10 lengths; a group holds at most nine"},
        RefusalCase{"From above To", {{12, {0}, {}}, {3, {15}, {{349999, 340000}}}},
                    "group 2 (card type 3): range 349999-340000 has From above To"},
        RefusalCase{"card type 0", {{12, {0}, {}}, {0, {16}, {}}}, "card type 0 is not 1 to 32767"},
        RefusalCase{"card type -1 would end the table", {{12, {0}, {}}, {-1, {16}, {}}}, "card type -1 is not"},
        RefusalCase{"card type 32768", {{12, {0}, {}}, {32768, {16}, {}}}, "card type 32768 is not"},
        RefusalCase{"no length", {{12, {}, {}}}, "no permitted length"},
        RefusalCase{"length -1 would end the lengths", {{12, {-1}, {}}}, "length -1 is not 0 to 30"},
        RefusalCase{"length 31 can never match", {{12, {31}, {}}}, "length 31 is not 0 to 30"},
        RefusalCase{"From -1 would end the ranges", {{12, {0}, {{-1, 5}}}}, "outside 0 to 999999"},
        RefusalCase{"To of seven digits", {{12, {0}, {{0, 1000000}}}}, "outside 0 to 999999"}));

// CSV.

std::vector<CardTypeGroup> parseOk(const std::string &text) {
  // The parser gets the text itself; "t.csv" is just the name it puts in front of its errors.
  std::vector<CardTypeGroup> groups;
  std::string error;
  EXPECT_TRUE(qevbuild::parseCardTableCsv(text, "t.csv", &groups, &error)) << error;
  return groups;
}

// A row joins the group before it when both its card type and its lengths are the same. The eight
// rows here make six groups: the two rows of type 6 join, type 8 splits where its lengths change,
// and the last row of type 6 does not go back to the earlier group.
TEST(ParseCardTableCsv, RowsFormGroups) {
  const std::vector<CardTypeGroup> g = parseOk(
      "CardType,Lengths,From,To\n"
      "12,0,,\n"
      "6,16,402600,402699\n"
      "6,16,417500,417500\n"
      "8,12;13;19,675900,675999\n"
      "8,16;18;19,490300,490399\n"
      "8,16;18;19,490500,490599\n"
      "2,13;16,400000,499999\n"
      "6,16,450800,450899\n");
  ASSERT_EQ(g.size(), 6u);
  EXPECT_EQ(g[0].cardType, 12);
  EXPECT_EQ(g[0].lengths, std::vector<int32_t>{0});
  EXPECT_TRUE(g[0].ranges.empty());
  EXPECT_EQ(g[1].cardType, 6);
  ASSERT_EQ(g[1].ranges.size(), 2u);
  EXPECT_EQ(g[1].ranges[1].from, 417500);
  EXPECT_EQ(g[2].lengths, (std::vector<int32_t>{12, 13, 19}));
  EXPECT_EQ(g[3].cardType, 8) << "new lengths start a new group";
  EXPECT_EQ(g[3].ranges.size(), 2u);
  EXPECT_EQ(g[4].cardType, 2);
  EXPECT_EQ(g[4].ranges[0].to, 499999);
  EXPECT_EQ(g[5].cardType, 6) << "a type met again later is a group of its own, scanned after the others";
}

// One text holds the forms a spreadsheet may export: a byte-order mark, CRLF, a blank line, spaces
// around fields and around the lengths in a list, a comma and doubled quotes inside a quoted note,
// and a last line without a line end. The Note column may be there or not, and its text does not
// reach the groups.
TEST(ParseCardTableCsv, NoteColumnQuotesSpacesLineEndsAndBom) {
  const std::vector<CardTypeGroup> g = parseOk(
      "\xEF\xBB\xBF"
      "CardType,Lengths,From,To,Note\r\n"
      "12, 0 ,,,\"Charities Aid Foundation, no range\"\r\n"
      "\r\n"
      "  2 , 13 ; 16 , 400000 , 499999 , \"Visa \"\"broad\"\"\"\r\n"
      "\"3\",\"15\",\"340000\",\"349999\",Amex");
  ASSERT_EQ(g.size(), 3u);
  EXPECT_EQ(g[1].lengths, (std::vector<int32_t>{13, 16}));
  EXPECT_EQ(g[1].ranges[0].from, 400000);
  EXPECT_EQ(g[2].cardType, 3);
  EXPECT_EQ(g[2].ranges[0].to, 349999);
}

// Ties the two halves together: a group read from CSV has to give the same bytes as one written
// out in code, so the byte layout tested above holds for the CSV path too.
TEST(ParseCardTableCsv, EncodesAsTheGroupsDo) {
  const std::vector<CardTypeGroup> g = parseOk("CardType,Lengths,From,To\n12,0,,\n2,13;16,400000,499999\n");
  EXPECT_EQ(encodeOk(g), encodeOk({{12, {0}, {}}, {2, {13, 16}, {{400000, 499999}}}}));
}

// The place must open the error; the message may stand anywhere in it.
struct CsvErrorCase {
  const char *why;
  const char *text;
  const char *where;    // file:line:column
  const char *message;  // a part of the rule
};

// Shown by the test runner when a case fails.
std::ostream &operator<<(std::ostream &os, const CsvErrorCase &c) { return os << c.why; }

class CsvError : public ::testing::TestWithParam<CsvErrorCase> {};

TEST_P(CsvError, NamesLineColumnAndRule) {
  const CsvErrorCase &c = GetParam();
  // A marker that the parser must leave in place. A parser that cleared or filled the list before
  // it found the fault would change the count of 1.
  std::vector<CardTypeGroup> groups = {{1, {1}, {}}};
  std::string error;
  EXPECT_FALSE(qevbuild::parseCardTableCsv(c.text, "t.csv", &groups, &error)) << c.why;
  // The added ": " closes the column number, so that t.csv:3:1 does not also match an error at
  // column 12.
  EXPECT_EQ(error.rfind(std::string(c.where) + ": ", 0), 0u) << c.why << ": " << error;
  EXPECT_NE(error.find(c.message), std::string::npos) << c.why << ": " << error;
  EXPECT_EQ(groups.size(), 1u) << "nothing is written on failure";
}

#define HDR "CardType,Lengths,From,To\n"

INSTANTIATE_TEST_SUITE_P(
    Cases, CsvError,
    ::testing::Values(
        CsvErrorCase{"empty file", "", "t.csv:1:1", "no header row"},
        CsvErrorCase{"header only", HDR, "t.csv:2:1", "no card-type groups"},
        CsvErrorCase{"wrong header name", "CardType,Length,From,To\n12,0,,\n", "t.csv:1:2", "column 2 is \"Length\""},
        CsvErrorCase{"header with three columns", "CardType,Lengths,From\n", "t.csv:1:1", "header row must be"},
        CsvErrorCase{"header with an unknown fifth column", "CardType,Lengths,From,To,Name\n", "t.csv:1:5",
                     "column 5 is \"Name\""},
        CsvErrorCase{"first group not 12", HDR "2,16,400000,499999\n", "t.csv:2:1", "it must be 12"},
        CsvErrorCase{"too few fields", HDR "12,0,\n", "t.csv:2:1", "3 fields; the header names 4"},
        CsvErrorCase{"too many fields", HDR "12,0,,,x\n", "t.csv:2:1", "5 fields; the header names 4"},
        CsvErrorCase{"card type not a number", HDR "12,0,,\nVisa,16,400000,499999\n", "t.csv:3:1",
                     "CardType \"Visa\" is not a whole number"},
        CsvErrorCase{"card type 0", HDR "12,0,,\n0,16,400000,499999\n", "t.csv:3:1", "from 1 to 32767"},
        CsvErrorCase{"card type negative", HDR "12,0,,\n-1,16,400000,499999\n", "t.csv:3:1", "CardType \"-1\""},
        CsvErrorCase{"card type 32768", HDR "12,0,,\n32768,16,1,2\n", "t.csv:3:1", "from 1 to 32767"},
        CsvErrorCase{"empty lengths", HDR "12,,,\n", "t.csv:2:2", "length 1 is empty"},
        CsvErrorCase{"an empty length between two", HDR "12,0,,\n2,13;;16,400000,499999\n", "t.csv:3:2",
                     "length 2 is empty"},
        CsvErrorCase{"a length that is not a number", HDR "12,0,,\n2,13;x6,400000,499999\n", "t.csv:3:2",
                     "length 2, \"x6\","},
        CsvErrorCase{"length 31", HDR "12,0,,\n2,16;31,400000,499999\n", "t.csv:3:2", "from 0 to 30"},
        CsvErrorCase{"ten lengths", HDR "12,0,,\n8,10;11;12;13;14;15;16;17;18;19,1,2\n",
                     "t.csv:3:2", "more than nine lengths"},
        CsvErrorCase{"From above To", HDR "12,0,,\n3,15,349999,340000\n", "t.csv:3:3",
                     "From 349999 is above To 340000"},
        CsvErrorCase{"From without To", HDR "12,0,1,\n", "t.csv:2:4", "both be given, or both be empty"},
        CsvErrorCase{"To without From", HDR "12,0,,5\n", "t.csv:2:3", "both be given, or both be empty"},
        CsvErrorCase{"From of seven digits", HDR "12,0,1000000,1000001\n", "t.csv:2:3", "From \"1000000\""},
        CsvErrorCase{"To not a number", HDR "12,0,1,2x\n", "t.csv:2:4", "To \"2x\""},
        CsvErrorCase{"From with a sign", HDR "12,0,+1,2\n", "t.csv:2:3", "From \"+1\""},
        CsvErrorCase{"unterminated quote", HDR "12,0,,\n2,\"16,400000,499999\n", "t.csv:3:2", "malformed CSV"},
        CsvErrorCase{"text after a closing quote", HDR "12,\"0\"x,,\n", "t.csv:2:2", "malformed CSV"},
        CsvErrorCase{"the line number counts blank lines", HDR "\n\n12,0,,\n\n9,16,5,4\n", "t.csv:6:3",
                     "above To"}));

TEST(ReadCardTableCsv, MissingFileNamesThePath) {
  std::vector<CardTypeGroup> groups;
  std::string error;
  // A file that cannot be opened has no line or column, so the path is followed directly by the
  // reason.
  EXPECT_FALSE(qevbuild::readCardTableCsv("/nonexistent/ranges.csv", &groups, &error));
  EXPECT_EQ(error.rfind("/nonexistent/ranges.csv: cannot be read", 0), 0u) << error;
}

TEST(ReadCardTableCsv, ErrorsNameTheFile) {
  qevtest::TempDir dir;
  const std::string path = dir.file("bad.csv");
  const std::string text = "CardType,Lengths,From,To\n12,0,,\n2,16,5,4\n";
  qevtest::writeBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
  std::vector<CardTypeGroup> groups;
  std::string error;
  EXPECT_FALSE(qevbuild::readCardTableCsv(path, &groups, &error));
  // The full path takes the place of the bare name; the fault is on the third line, where From 5
  // is above To 4.
  EXPECT_EQ(error.rfind(path + ":3:3: ", 0), 0u) << error;
}

// Joined without a separator, so referenceDir() has to end in one.
std::string referenceCsv() { return qevtest::referenceDir() + "cards/ranges.csv"; }

TEST(ReferenceCardTable, ReadsAndEncodes) {
  std::vector<CardTypeGroup> groups;
  std::string error;
  ASSERT_TRUE(qevbuild::readCardTableCsv(referenceCsv(), &groups, &error)) << error;
  ASSERT_FALSE(groups.empty());
  EXPECT_EQ(groups[0].cardType, 12);
  EXPECT_TRUE(groups[0].ranges.empty()) << "no public range is known for the Charities Aid Foundation card";
  size_t ranges = 0;
  bool broadVisa = false;
  for (const CardTypeGroup &g : groups) {
    ranges += g.ranges.size();
    EXPECT_GE(g.cardType, 1);
    // Narrower than the encoder's limit of 32767: a card type above 13 in the reference file fails
    // here although it could be stored.
    EXPECT_LE(g.cardType, 13);
    for (const qevbuild::CardRange &r : g.ranges)
      if (g.cardType == 2 && r.from == 400000 && r.to == 499999) broadVisa = true;
  }
  // An exact count, so adding or removing a row with a range in cards/ranges.csv means changing
  // this number as well.
  EXPECT_EQ(ranges, 49u) << "one range a row, the Charities Aid Foundation row has none";
  EXPECT_TRUE(broadVisa);
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(qevbuild::encodeCardTable(groups, &bytes, &error)) << error;
}

TEST(CardTablePlacement, PointsTheHeaderAtTheTable) {
  qevbuild::DatasetSource s;
  s.branches = {qevtest::sampleBranch(401276)};
  s.tables.push_back(qevbuild::cardTablePlacement(encodeOk({{12, {0}, {}}})));
  const qevbuild::DatasetImage image = qevtest::build(s);
  ASSERT_EQ(image.tablePositions.size(), 1u);
  const size_t offset = image.tablePositions[0];
  // The header keeps the position at byte 99, which is not a multiple of four; the shifts put it
  // together low byte first, whatever the byte order of the machine.
  const int32_t position = static_cast<int32_t>(image.bacsi[99] | (image.bacsi[100] << 8) |
                                                (image.bacsi[101] << 16) | (image.bacsi[102] << 24));
  EXPECT_EQ(position, static_cast<int32_t>(offset) + 1) << "a byte position counted from 1";
  // The low byte of the first card type, which shows that the position leads to the start of the
  // table.
  EXPECT_EQ(image.bacsi[offset], 12);
}

}  // namespace
