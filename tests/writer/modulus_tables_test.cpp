// The weight and substitution tables from their published text: parsing,
// errors with their place, and the stored bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dataset_writer.h"
#include "modulus_tables.h"

namespace {

// Runs the published text of the weight and substitution tables through their parsers, and rows
// built by hand through the encoders, comparing fields, error texts and exact bytes. A last test
// puts both tables into a data set, builds it and reads the header back from the finished image.
// Parsing, encoding and placing are tested apart, so a failure points at one stage.
const char *const kTwoRows =
    "010004 016715 MOD11    0    0    0    0    0    0    8    7    6    5    4    3    2    1\n"
    "202700 203239 DBLAL    2    1    2    1    2    1    2    1    2    1    2    1    2   -1   6\n";

TEST(WeightTableText, ReadsRowsWithAndWithoutExceptionCodes) {
  std::vector<qevbuild::WeightRow> rows;
  std::string error;
  ASSERT_TRUE(qevbuild::parseWeightTable(kTwoRows, "valacdos.txt", &rows, &error)) << error;
  ASSERT_EQ(rows.size(), 2u);
  // The leading zero is only padding: 010004 is read as decimal 10004, not as octal.
  EXPECT_EQ(rows[0].sortCodeFrom, 10004);
  EXPECT_EQ(rows[0].sortCodeTo, 16715);
  // The check is stored as a number: MOD11 becomes 1 and DBLAL becomes 2.
  EXPECT_EQ(rows[0].algorithm, 1);
  EXPECT_EQ(rows[0].weights[6], 8);
  // A row of 17 fields has no exception code, which is stored as 0.
  EXPECT_EQ(rows[0].exceptionCode, 0);
  EXPECT_EQ(rows[1].algorithm, 2);
  EXPECT_EQ(rows[1].weights[13], -1);
  EXPECT_EQ(rows[1].exceptionCode, 6);
}

// The same two rows are parsed with both kinds of line end and must agree. The exception code is
// the last field of its line, so it is the one a leftover carriage return would spoil.
TEST(WeightTableText, AcceptsCrLfAndBlankLines) {
  std::string crlf;
  for (const char *p = kTwoRows; *p; ++p) {
    if (*p == '\n') crlf += '\r';
    crlf += *p;
  }
  // Adds an empty line in front and, at the end, an empty line and one holding only spaces; none
  // of them may become a row or an error.
  crlf = "\r\n" + crlf + "\r\n  \r\n";
  std::vector<qevbuild::WeightRow> lf, dos;
  std::string error;
  ASSERT_TRUE(qevbuild::parseWeightTable(kTwoRows, "a", &lf, &error)) << error;
  ASSERT_TRUE(qevbuild::parseWeightTable(crlf, "b", &dos, &error)) << error;
  ASSERT_EQ(dos.size(), lf.size());
  EXPECT_EQ(dos[1].exceptionCode, 6);
  EXPECT_EQ(dos[0].weights, lf[0].weights);
}

struct BadLine {
  const char *text;
  const char *error;
};

class WeightTableErrors : public ::testing::TestWithParam<BadLine> {};

// One bad line is enough to fail the parse, and the message must match in full, place included.
TEST_P(WeightTableErrors, NameFileLineColumnAndRule) {
  std::vector<qevbuild::WeightRow> rows;
  std::string error;
  EXPECT_FALSE(qevbuild::parseWeightTable(GetParam().text, "valacdos.txt", &rows, &error));
  EXPECT_EQ(error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WeightTableErrors,
    ::testing::Values(
        BadLine{"010004 016715 MOD11 0 0 0 0 0 0 8 7 6 5 4 3 2\n",
                "valacdos.txt:1:1: 16 fields; a row has sort code from, sort code to, the check, fourteen weights "
                "and an optional exception code"},
        BadLine{"\n01004 016715 MOD11 0 0 0 0 0 0 8 7 6 5 4 3 2 1\n",
                "valacdos.txt:2:1: sort code from \"01004\" is not six digits"},
        BadLine{"010004 01671X MOD11 0 0 0 0 0 0 8 7 6 5 4 3 2 1\n",
                "valacdos.txt:1:8: sort code to \"01671X\" is not six digits"},
        BadLine{"016715 010004 MOD11 0 0 0 0 0 0 8 7 6 5 4 3 2 1\n",
                "valacdos.txt:1:1: sort code from 016715 is above sort code to 010004"},
        BadLine{"010004 016715 MOD12 0 0 0 0 0 0 8 7 6 5 4 3 2 1\n",
                "valacdos.txt:1:15: check \"MOD12\" is not MOD10, MOD11 or DBLAL"},
        BadLine{"010004 016715 MOD11 0 0 0 0 0 0 8 7 6 5 4 3 2 x\n",
                "valacdos.txt:1:47: weight 14 \"x\" is not a whole number from -32768 to 32767"},
        BadLine{"010004 016715 MOD11 0 0 0 0 0 0 8 7 6 5 4 3 2 40000\n",
                "valacdos.txt:1:47: weight 14 \"40000\" is not a whole number from -32768 to 32767"},
        BadLine{"010004 016715 MOD11 0 0 0 0 0 0 8 7 6 5 4 3 2 1 -3\n",
                "valacdos.txt:1:49: exception code \"-3\" is not a whole number from 0 to 32767"}));

// Exactly two fields make a row, so a third is refused, not ignored. A tab separates fields as a
// space does and counts as one column, which puts the second field at 8.
TEST(SubstitutionTableText, ReadsPairsAndRefusesOthers) {
  std::vector<qevbuild::SubstitutionRow> rows;
  std::string error;
  ASSERT_TRUE(qevbuild::parseSubstitutionTable("938173 938017\r\n938289 938068\r\n", "s", &rows, &error)) << error;
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].sortCodeFrom, 938289);
  EXPECT_EQ(rows[1].sortCodeTo, 938068);
  EXPECT_FALSE(qevbuild::parseSubstitutionTable("938173 938017 1\n", "scsubtab.txt", &rows, &error));
  EXPECT_EQ(error, "scsubtab.txt:1:1: 3 fields; a row has a sort code and the sort code that replaces it");
  EXPECT_FALSE(qevbuild::parseSubstitutionTable("938173\t93801\n", "scsubtab.txt", &rows, &error));
  EXPECT_EQ(error, "scsubtab.txt:1:8: substitute sort code \"93801\" is not six digits");
}

TEST(WeightTableBytes, OneRowAndTheRowAfterIt) {
  qevbuild::WeightRow r;
  r.sortCodeFrom = 10004;  // 0x2714
  r.sortCodeTo = 16715;    // 0x414B
  r.algorithm = 2;
  r.weights = {2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, -1};
  r.exceptionCode = 6;
  const std::vector<uint8_t> bytes = qevbuild::encodeWeightTable({r});
  // A row takes 39 bytes, low byte first: two sort codes of 4 bytes, the check in 1, fourteen
  // weights of 2 bytes and the exception code in 2. The weight -1 becomes 0xFF 0xFF.
  const std::vector<uint8_t> expected = {
      0x14, 0x27, 0, 0, 0x4B, 0x41, 0, 0, 2,
      2, 0, 1, 0, 2, 0, 1, 0, 2, 0, 1, 0, 2, 0, 1, 0, 2, 0, 1, 0, 2, 0, 1, 0, 2, 0, 0xFF, 0xFF,
      6, 0,
      // from 0x7FFFFFFF above to 0x80000000: matches nothing
      0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0x80, 0,
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
      0, 0};
  EXPECT_EQ(bytes, expected);
}

TEST(SubstitutionTableBytes, TheRowAfterRepeatsTheFirstPair) {
  const std::vector<uint8_t> bytes = qevbuild::encodeSubstitutionTable({{938173, 938017}, {1, 2}});
  // Each pair is two 4-byte numbers, low byte first: 938173 is 0x0E50BD, stored as 0xBD, 0x50,
  // 0x0E, 0. Rows keep the order they were given in.
  const std::vector<uint8_t> expected = {0xBD, 0x50, 0x0E, 0, 0x21, 0x50, 0x0E, 0, 1, 0, 0, 0, 2, 0, 0, 0,
                                         0xBD, 0x50, 0x0E, 0, 0x21, 0x50, 0x0E, 0};
  EXPECT_EQ(bytes, expected);
  const std::vector<uint8_t> empty = qevbuild::encodeSubstitutionTable({});
  // With no first pair to repeat, the closing row holds the lowest 32-bit number twice.
  EXPECT_EQ(empty, (std::vector<uint8_t>{0, 0, 0, 0x80, 0, 0, 0, 0x80}));
}

// The header names a table by slot, not by byte: slots are as long as one row and count from 1. A
// table must therefore start on a multiple of its row length, 39 or 8 bytes; one at byte 78 would
// be slot 78 / 39 + 1 = 3.
TEST(ModulusPlacement, HeaderGetsSlotsAndCounts) {
  qevbuild::DatasetSource source;
  qevbuild::WeightRow r;
  r.sortCodeFrom = r.sortCodeTo = 400000;
  qevbuild::addWeightTable(&source, {r, r, r});
  qevbuild::addSubstitutionTable(&source, {{1, 2}});
  qevbuild::DatasetImage image;
  std::string error;
  ASSERT_TRUE(qevbuild::buildDataset(source, &image, &error)) << error;
  // The top byte is made unsigned before the shift, since shifting it as an int could run into the
  // sign bit.
  auto headerLong = [&](size_t at) {
    return static_cast<int32_t>(image.bacsi[at] | image.bacsi[at + 1] << 8 | image.bacsi[at + 2] << 16 |
                                static_cast<uint32_t>(image.bacsi[at + 3]) << 24);
  };
  ASSERT_EQ(image.tablePositions.size(), 2u);
  EXPECT_EQ(image.tablePositions[0] % 39, 0u);
  EXPECT_EQ(headerLong(qevbuild::kValidationCodeStart), static_cast<int32_t>(image.tablePositions[0] / 39 + 1));
  // Three rows were given and three are counted: the closing row that the encoder adds is left
  // out.
  EXPECT_EQ(headerLong(qevbuild::kValidationCodeRecs), 3);
  EXPECT_EQ(image.tablePositions[1] % 8, 0u);
  EXPECT_EQ(headerLong(qevbuild::kValidationRedirectStart), static_cast<int32_t>(image.tablePositions[1] / 8 + 1));
  EXPECT_EQ(headerLong(qevbuild::kValidationRedirectRecs), 1);
}

}  // namespace
