// The building-society CSV: columns, errors with their place, and the
// stored rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "building_society_table.h"
#include "crush_writer.h"

namespace {

const std::string kHeader =
    "SortCodeFrom,SortCodeTo,Account1,Account2,Account3,Account4,Account5,Name,RollNumberRule,Debits,FundsApplied\n";

TEST(BuildingSocietyCsv, ReadsEveryColumn) {
  // The first row writes a sort code with dashes and ends in CRLF; the second uses plain digits
  // and LF and leaves its accounts and name empty.
  const std::string text = kHeader +
                           "12-34-00,123499,87654321,00000000,1234,,,Fenland Example Building Society,22,D,3/4\r\n"
                           "200000,200000,,,,,,,0,N,4\n";
  std::vector<qevbuild::BuildingSocietyRow> rows;
  std::string error;
  ASSERT_TRUE(qevbuild::parseBuildingSocietyCsv(text, "bs.csv", &rows, &error)) << error;
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].sortCodeFrom, 123400);
  EXPECT_EQ(rows[0].sortCodeTo, 123499);
  // Account 00000000 reads as -1, which keeps it apart from the 0 that an empty field leaves. A
  // short number such as 1234 is taken as it stands.
  EXPECT_EQ(rows[0].accountNumber, (std::array<int32_t, 5>{87654321, -1, 1234, 0, 0}));
  EXPECT_EQ(rows[0].name, "Fenland Example Building Society");
  EXPECT_EQ(rows[0].rollNumber, 22);
  // The letters and fractions become small codes: D is 2 and N is 0, while 3/4 is 1 and 4 is 2.
  EXPECT_EQ(rows[0].debits, 2);
  EXPECT_EQ(rows[0].applied, 1);
  EXPECT_EQ(rows[1].name, "");
  EXPECT_EQ(rows[1].debits, 0);
  EXPECT_EQ(rows[1].applied, 2);
}

// The row is appended to kHeader. The error is the whole message, compared for equality, so a
// change of wording has to be made here too.
struct BadRow {
  std::string row;
  const char *error;
};

class BuildingSocietyCsvErrors : public ::testing::TestWithParam<BadRow> {};

TEST_P(BuildingSocietyCsvErrors, NameFileLineColumnAndRule) {
  std::vector<qevbuild::BuildingSocietyRow> rows;
  std::string error;
  EXPECT_FALSE(qevbuild::parseBuildingSocietyCsv(kHeader + GetParam().row, "bs.csv", &rows, &error));
  EXPECT_EQ(error, GetParam().error);
}

// Columns count from 1, so Account1 is column 3. A wrong number of fields belongs to no single
// column and is reported at column 1. Characters of a name are counted in bytes: the two-byte
// letter after "Caf" fails at its first byte, 0xC3 or 195, as character 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, BuildingSocietyCsvErrors,
    ::testing::Values(
        BadRow{"12345,123499,,,,,,X,0,N,3\n", "bs.csv:2:1: SortCodeFrom \"12345\" is not a sort code (six digits or 12-34-56)"},
        BadRow{"123499,123400,,,,,,X,0,N,3\n", "bs.csv:2:1: SortCodeFrom \"123499\" is above SortCodeTo 123400"},
        BadRow{"123400,123499,123456789,,,,,X,0,N,3\n",
               "bs.csv:2:3: Account1 \"123456789\" is not an account number of up to eight digits"},
        BadRow{"123400,123499,,1234,,,,X,0,N,3\n",
               "bs.csv:2:4: Account2 \"1234\" follows an empty account; list the accounts from Account1 on"},
        BadRow{"123400,123499,,,,,,Caf\xC3\xA9 Society,0,N,3\n",
               "bs.csv:2:8: Name \"Caf\xC3\xA9 Society\" cannot be stored: character 4 (byte 195) cannot be stored: "
               "only space, punctuation, digits and letters"},
        BadRow{"123400,123499,,,,,," + std::string(71, 'A') + ",0,N,3\n",
               "bs.csv:2:8: Name \"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\" cannot be "
               "stored: text of 71 characters is longer than the field's 70"},
        BadRow{"123400,123499,,,,,,X,29,N,3\n", "bs.csv:2:9: RollNumberRule \"29\" is not a roll-number rule from 0 to 28"},
        BadRow{"123400,123499,,,,,,X,0,Q,3\n", "bs.csv:2:10: Debits \"Q\" is not N, Y, D or O"},
        BadRow{"123400,123499,,,,,,X,0,N,1\n", "bs.csv:2:11: FundsApplied \"1\" is not 3, 3/4 or 4"},
        BadRow{"123400,123499,,,,,,X,0,N\n", "bs.csv:2:1: 10 fields; the header names 11"}));

TEST(BuildingSocietyCsv, RefusesAnotherHeader) {
  std::vector<qevbuild::BuildingSocietyRow> rows;
  std::string error;
  EXPECT_FALSE(qevbuild::parseBuildingSocietyCsv("SortCode,SortCodeTo\n", "bs.csv", &rows, &error));
  // A result of 0 from rfind with start 0 means that the error begins with this text; the rest is
  // left open.
  EXPECT_EQ(error.rfind("bs.csv:1:1: header row must be SortCodeFrom,SortCodeTo,", 0), 0u) << error;
  EXPECT_FALSE(qevbuild::parseBuildingSocietyCsv("", "bs.csv", &rows, &error));
  EXPECT_EQ(error.rfind("bs.csv:1:1: no header row", 0), 0u) << error;
}

TEST(BuildingSocietyBytes, RowLayoutAndTheRowAfter) {
  qevbuild::BuildingSocietyRow r;
  r.sortCodeFrom = 123400;  // 0x01E208
  r.sortCodeTo = 123499;    // 0x01E26B
  r.accountNumber = {87654321, -1, 0, 0, 0};
  r.name = "ABC";
  r.rollNumber = 22;
  r.debits = 3;
  r.applied = 1;
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(qevbuild::encodeBuildingSocietyTable({r}, &bytes, &error)) << error;
  // A row takes 84 bytes: 28 of numbers, 53 of packed name and 3 codes. One row gives 168 because
  // a closing row follows, whose range runs from 0x7FFFFFFF to 0x80000000 (negative), so no sort
  // code lies in it.
  ASSERT_EQ(bytes.size(), 168u);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 16),
            (std::vector<uint8_t>{0x08, 0xE2, 0x01, 0, 0x6B, 0xE2, 0x01, 0, 0xB1, 0x7F, 0x39, 0x05, 0xFF, 0xFF, 0xFF,
                                  0xFF}));
  // "ABC" packed: A=33, B=34, C=35 -> 0xA1 0x38 0x02.
  EXPECT_EQ(bytes[28], 0xA1);
  // Six bits a character, the first in the lowest bits: 33 + 34 * 64 + 35 * 4096 = 0x0238A1,
  // stored low byte first.
  EXPECT_EQ(bytes[29], 0x38);
  EXPECT_EQ(bytes[30], 0x02);
  EXPECT_EQ(bytes[31], 0);
  EXPECT_EQ(bytes[81], 22);
  EXPECT_EQ(bytes[82], 3);
  EXPECT_EQ(bytes[83], 1);
  // The row after: from above to.
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 84, bytes.begin() + 92),
            (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0x80}));
}

}  // namespace
