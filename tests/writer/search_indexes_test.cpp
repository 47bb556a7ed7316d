// The writer's search tables: where they are placed, what their rows hold,
// and the harmless rows that close them.
#include "search_indexes.h"

#include <gtest/gtest.h>

#include "format/codec.h"
#include "format/reader.h"
#include "support/test_support.h"

namespace {

using qevbuild::DatasetImage;
using qevbuild::DatasetSource;

// Does the same as at32. The separate name tells the reader that the offset is a fixed place in
// the header and not one worked out from a slot.
int32_t headerLong(const DatasetImage &image, size_t offset) { return qev::le32(&image.bacsi[offset]); }
int32_t at32(const DatasetImage &image, size_t offset) { return qev::le32(&image.bacsi[offset]); }
int16_t at16(const DatasetImage &image, size_t offset) { return qev::le16(&image.bacsi[offset]); }
// Slots are counted from 1 at the start of the file, not of the table, so slot 1 is byte 0 and
// slot 5 is byte 24. The pointers in the header and in the rows use the same count. A pointer to
// 12-byte rows needs slot12, where slot 3 is byte 24.
size_t slot6(int64_t slot) { return static_cast<size_t>((slot - 1) * 6); }
size_t slot12(int64_t slot) { return static_cast<size_t>((slot - 1) * 12); }

// `s` is taken by value because addSearchTables appends its tables to it, and the caller's source
// should stay as it was.
DatasetImage buildWithSearch(DatasetSource s, const std::vector<qevbuild::PostcodeAlias> &aliases = {},
                             const std::vector<qevbuild::SortCodeRedirect> &redirects = {}) {
  std::string error;
  EXPECT_TRUE(qevbuild::addSearchTables(s, aliases, redirects, &error)) << error;
  return qevtest::build(s);
}

TEST(SearchIndexes, HeaderPointersNameThePlacedTables) {
  DatasetSource s;
  s.branches = {qevtest::sampleBranch(400001)};
  s.branches[0].bankBIC = "NEXBGB2L";
  // Tables before the search tables move them and change their alignment.
  qevbuild::PlacedTable odd;
  // Seven bytes with no header pointer, then 117 bytes in rows of 39: together 124, a multiple of
  // neither 6 nor 12. The search tables can meet their slots only if the writer aligns them.
  odd.bytes.assign(7, 0xAB);
  s.tables.push_back(odd);
  qevbuild::PlacedTable rows39;
  rows39.bytes.assign(39 * 3, 0xCD);
  rows39.pointers.push_back({qevbuild::kValidationCodeStart, 39});
  s.tables.push_back(rows39);
  std::string error;
  ASSERT_TRUE(qevbuild::addSearchTables(s, {{"LS1 6HD", "LS2 7EE"}}, {{400001, 400002}}, &error)) << error;
  // The two tables above and eight search tables. Their positions are used by index below, in the
  // order they were added: postcode 2, branch 3, bank 4, town 5, dialling code 6, BIC 7, alias 8
  // and redirect 9.
  ASSERT_EQ(s.tables.size(), 10u);
  const DatasetImage image = qevtest::build(s);
  const std::vector<size_t> &at = image.tablePositions;
  EXPECT_EQ(headerLong(image, qevbuild::kPCodeIndex), static_cast<int32_t>(at[2] / 6 + 1));
  EXPECT_EQ(headerLong(image, qevbuild::kBranchIndex), static_cast<int32_t>(at[3] / 6 + 1));
  EXPECT_EQ(headerLong(image, qevbuild::kBankIndex), static_cast<int32_t>(at[4] / 6 + 1));
  EXPECT_EQ(headerLong(image, qevbuild::kTownIndex), static_cast<int32_t>(at[5] / 6 + 1));
  EXPECT_EQ(headerLong(image, qevbuild::kSTDIndex), static_cast<int32_t>(at[6] / 6 + 1));
  // The BIC directory is the one counted in 12-byte slots, so its position must divide by 12
  // exactly or the pointer would name a place between two rows.
  EXPECT_EQ(headerLong(image, qevbuild::kBICIndex), static_cast<int32_t>(at[7] / 12 + 1));
  EXPECT_EQ(at[7] % 12, 0u);
  EXPECT_EQ(headerLong(image, qevbuild::kRedirectIndex), static_cast<int32_t>(at[9] / 6 + 1));
  // Each directory here has one row: its last slot.
  EXPECT_EQ(headerLong(image, qevbuild::kPCodeIndexEnd), headerLong(image, qevbuild::kPCodeIndex) + 1);
  // The BIC directory has no dummy slot before its first row, so with one row its start and end
  // are equal, where the others end one slot further on.
  EXPECT_EQ(headerLong(image, qevbuild::kBICIndexEnd), headerLong(image, qevbuild::kBICIndex));
  EXPECT_EQ(headerLong(image, qevbuild::kRedirectIndexEnd), headerLong(image, qevbuild::kRedirectIndex) + 1);
  // The first-letter row of A lies at the alias table's first 12-byte slot.
  const int32_t alias = headerLong(image, qevbuild::kAliasPcodeIndex);
  // The pointer is biased so that adding a letter's code less 67 finds its row. 'A' is 65, which
  // gives alias - 2, counted from 0. The table itself may start up to 11 bytes earlier, as the
  // next two checks allow.
  EXPECT_EQ((alias - 2) * 6 % 12, 0);
  EXPECT_GE(static_cast<size_t>((alias - 2) * 6), at[8]);
  EXPECT_LT(static_cast<size_t>((alias - 2) * 6), at[8] + 12);
}

TEST(SearchIndexes, APostcodeDirectoryByteForByte) {
  DatasetSource s;
  s.branches = {qevtest::sampleBranch(400001)};  // postcode LS1 6HD, record 2
  const DatasetImage image = buildWithSearch(s);
  const int32_t first = headerLong(image, qevbuild::kPCodeIndex);
  ASSERT_EQ(headerLong(image, qevbuild::kPCodeIndexEnd), first + 1);
  // The header names a dummy slot, and the rows begin after it. Here slot first + 1 is the row,
  // first + 2 the trailing row and first + 3 the first run. A row is two key bytes and the
  // four-byte slot of its first run.
  const size_t row = slot6(first + 1);
  EXPECT_EQ(image.bacsi[row], 'L');
  EXPECT_EQ(image.bacsi[row + 1], 'S');
  const int32_t run = at32(image, row + 2);
  EXPECT_EQ(run, first + 3) << "the runs follow the dummy slot, the row and the trailing row";
  // The trailing row: a key after every key, and the end of the runs.
  EXPECT_EQ(image.bacsi[row + 6], 0xFF);
  EXPECT_EQ(image.bacsi[row + 7], 0xFF);
  // A row's runs end where the next row's begin, so the last real row needs this one to close it.
  EXPECT_EQ(at32(image, row + 8), run + 1);
  // A run is a four-byte first record and a two-byte count. Branch records are numbered from 2, so
  // the only branch is record 2.
  EXPECT_EQ(at32(image, slot6(run)), 2);
  EXPECT_EQ(at16(image, slot6(run) + 4), 1);
  // The closing run row: record 0, no records.
  EXPECT_EQ(at32(image, slot6(run + 1)), 0);
  EXPECT_EQ(at16(image, slot6(run + 1) + 4), 0);
}

TEST(SearchIndexes, RecordsAreFiledUnderEveryTestedFieldInSortedRecordOrder) {
  DatasetSource s;
  // The three names of this branch begin with three different keys, and it must be found under
  // each. It is given first but has the higher sort code, so it becomes record 3.
  qevbuild::BranchRecord a = qevtest::sampleBranch(500001, "MARKET SQUARE");
  a.branchName2 = "HIGH STREET";
  a.shortBranchTitle = "ZEBRA CROSSING";
  qevbuild::BranchRecord b = qevtest::sampleBranch(400001, "MARKET PLACE");
  s.branches = {a, b};  // sorted: b is record 2, a record 3
  const DatasetImage image = buildWithSearch(s);
  const int32_t first = headerLong(image, qevbuild::kBranchIndex);
  const int32_t last = headerLong(image, qevbuild::kBranchIndexEnd);
  std::vector<std::pair<std::string, std::vector<int32_t>>> rows;
  for (int32_t slot = first + 1; slot <= last; ++slot) {
    const size_t row = slot6(slot);
    // The key takes three bytes, which leaves three for the run's slot: the high byte, then the
    // low 16 bits. The cast keeps a low part above 32767 from turning negative: high 1 and low
    // 32768 must give 98304.
    const int32_t start = image.bacsi[row + 3] * 65536 + static_cast<uint16_t>(at16(image, row + 4));
    const size_t next = slot6(slot + 1);
    // For the last row, the next one is the trailing row, so no special case is needed.
    const int32_t end = image.bacsi[next + 3] * 65536 + static_cast<uint16_t>(at16(image, next + 4));
    std::vector<int32_t> recs;
    for (int32_t r = start; r < end; ++r)
      for (int16_t k = 0; k < at16(image, slot6(r) + 4); ++k) recs.push_back(at32(image, slot6(r)) + k);
    // Runs are spread out into single records first, so the test holds whether records 2 and 3 are
    // stored as one run of two or two runs of one.
    rows.push_back({std::string(reinterpret_cast<const char *>(&image.bacsi[row]), 3), recs});
  }
  const std::vector<std::pair<std::string, std::vector<int32_t>>> expected = {
      {"HIG", {3}}, {"MAR", {2, 3}}, {"ZEB", {3}}};
  EXPECT_EQ(rows, expected);
}

TEST(SearchIndexes, TheDiallingCodeDirectoryHoldsCodesAsNumbers) {
  DatasetSource s;
  qevbuild::BranchRecord a = qevtest::sampleBranch(400001), b = qevtest::sampleBranch(400002),
                         c = qevtest::sampleBranch(400003);
  a.stdCode = 161;
  b.stdCode = 20;
  // The key drops the sign, so this code is filed as 353. The rows must come out in the order of
  // the numbers, 20, 161 and 353, whatever the order of the branches.
  c.stdCode = -353;  // written without a leading zero
  s.branches = {a, b, c};
  const DatasetImage image = buildWithSearch(s);
  const int32_t first = headerLong(image, qevbuild::kSTDIndex);
  ASSERT_EQ(headerLong(image, qevbuild::kSTDIndexEnd), first + 3);
  EXPECT_EQ(at16(image, slot6(first + 1)), 20);
  EXPECT_EQ(at16(image, slot6(first + 2)), 161);
  EXPECT_EQ(at16(image, slot6(first + 3)), 353);
}

TEST(SearchIndexes, TheBICDirectoryStartsAtItsHeaderSlot) {
  DatasetSource s;
  qevbuild::BranchRecord a = qevtest::sampleBranch(400001), b = qevtest::sampleBranch(400002);
  a.bankBIC = "NEXBGB2L";
  b.bankBIC = "ABCDGB21";
  s.branches = {a, b};
  const DatasetImage image = buildWithSearch(s);
  const int32_t first = headerLong(image, qevbuild::kBICIndex);
  ASSERT_EQ(headerLong(image, qevbuild::kBICIndexEnd), first + 1);
  char key[qev::kUncrushMax];
  // Six packed bytes unpack to the eight characters of a BIC.
  qev::uncrush(&image.bacsi[slot12(first)], key, 6);
  EXPECT_STREQ(key, "ABCDGB21");
  qev::uncrush(&image.bacsi[slot12(first + 1)], key, 6);
  EXPECT_STREQ(key, "NEXBGB2L");
  qev::uncrush(&image.bacsi[slot12(first + 2)], key, 6);
  EXPECT_STREQ(key, "________") << "the trailing row sorts after every BIC";
  // The run's slot follows the six key bytes and counts in slots of 6, although the row itself is
  // found in slots of 12.
  const int32_t run = at32(image, slot12(first) + 6);
  // ABCDGB21 sorts first but belongs to the second branch, hence record 3.
  EXPECT_EQ(at32(image, slot6(run)), 3);
  // Each BIC has one run, so the trailing row must point two past the first.
  EXPECT_EQ(at32(image, slot12(first + 2) + 6), run + 2);
}

TEST(SearchIndexes, TheAliasTableWithItsFirstLetterRows) {
  DatasetSource s;
  s.branches = {qevtest::sampleBranch(400001)};
  const DatasetImage image =
      buildWithSearch(s, {{"ls1 6hd", "ls2 7ee"}, {"CR0 1AA", "CR0 2BB"}, {"LS1 1AA", "LS9 9ZZ"}});
  const int32_t index = headerLong(image, qevbuild::kAliasPcodeIndex);
  const int32_t end = headerLong(image, qevbuild::kAliasPcodeIndexEnd);
  // Turns a letter into its row with the same bias of 67 as above, then skips the two bytes before
  // the row's pointer. That pointer counts in 12-byte slots, as oldAt expects.
  auto letterPointer = [&](char c) { return at32(image, static_cast<size_t>((index + c - 67) * 6) + 2); };
  auto oldAt = [&](int32_t slot) {
    char text[qev::kUncrushMax];
    qev::uncrush(&image.bacsi[slot12(slot)], text, 6);
    return std::string(text);
  };
  // No alias begins with A, so its pointer names the first row at or after that letter, which is
  // the row of CR0 1AA.
  const int32_t firstRow = letterPointer('A');
  EXPECT_EQ(end, firstRow + 2);
  EXPECT_EQ(letterPointer('C'), firstRow);
  EXPECT_EQ(oldAt(firstRow), "CR0 1AA");
  EXPECT_EQ(letterPointer('D'), firstRow + 1) << "a letter without aliases points at the next row";
  EXPECT_EQ(letterPointer('L'), firstRow + 1);
  EXPECT_EQ(oldAt(firstRow + 1), "LS1 1AA");
  EXPECT_EQ(oldAt(firstRow + 2), "LS1 6HD") << "old postcodes are stored in their cleaned written form";
  EXPECT_EQ(letterPointer('M'), firstRow + 3);
  EXPECT_EQ(letterPointer('Z'), firstRow + 3);
  EXPECT_EQ(oldAt(firstRow + 3), "________") << "the closing row sorts after every postcode";
  char text[qev::kUncrushMax];
  // The replacement takes the second six bytes of the row. It was given in lower case and is
  // stored in capitals too.
  qev::uncrush(&image.bacsi[slot12(firstRow + 2) + 6], text, 6);
  EXPECT_STREQ(text, "LS2 7EE");
}

TEST(SearchIndexes, RedirectGroupsAreSortedAndKeepTheirTargetOrder) {
  DatasetSource s;
  s.branches = {qevtest::sampleBranch(400001)};
  // A sort code is split into its first four digits, the key of a group, and its last two, kept
  // with each target: 401277 is 4012 and 77. Three of the four redirects share group 4012.
  const DatasetImage image = buildWithSearch(s, {}, {{401277, 300000}, {123456, 77}, {401200, 555555}, {401277, 111111}});
  const int32_t first = headerLong(image, qevbuild::kRedirectIndex);
  ASSERT_EQ(headerLong(image, qevbuild::kRedirectIndexEnd), first + 2);
  EXPECT_EQ(at16(image, slot6(first + 1)), 1234);
  EXPECT_EQ(at16(image, slot6(first + 2)), 4012);
  const int32_t targets = at32(image, slot6(first + 1) + 2);
  EXPECT_EQ(at32(image, slot6(first + 2) + 2), targets + 1);
  EXPECT_EQ(at32(image, slot6(first + 3) + 2), targets + 4) << "the trailing row ends the last group";
  // Within group 4012 the targets stay in the order given, not sorted by the last two digits, and
  // 401277 keeps both of its targets.
  const std::vector<std::pair<int16_t, int32_t>> expected = {{56, 77}, {77, 300000}, {0, 555555}, {77, 111111}};
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(at16(image, slot6(targets + static_cast<int32_t>(i))), expected[i].first) << i;
    EXPECT_EQ(at32(image, slot6(targets + static_cast<int32_t>(i)) + 2), expected[i].second) << i;
  }
}

TEST(SearchIndexes, EmptyTablesStillCloseWithTheirRows) {
  DatasetSource s;
  const DatasetImage image = buildWithSearch(s);
  // With no rows the end is the dummy slot itself, so a loop from start + 1 to end does nothing.
  // The BIC directory has no dummy slot, so its end must lie one before its start to mean the
  // same.
  EXPECT_EQ(headerLong(image, qevbuild::kPCodeIndexEnd), headerLong(image, qevbuild::kPCodeIndex));
  EXPECT_EQ(headerLong(image, qevbuild::kBICIndexEnd), headerLong(image, qevbuild::kBICIndex) - 1);
  EXPECT_EQ(headerLong(image, qevbuild::kRedirectIndexEnd), headerLong(image, qevbuild::kRedirectIndex));
}

struct RefusedCase {
  std::vector<qevbuild::PostcodeAlias> aliases;
  std::vector<qevbuild::SortCodeRedirect> redirects;
  // Cases about aliases or redirects pass 113, which is accepted, so that the refusal can only
  // come from what they test.
  int32_t stdCode;
  const char *why;
};

class SearchIndexesRefuse : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(SearchIndexesRefuse, WhatCannotBeStored) {
  DatasetSource s;
  qevbuild::BranchRecord b = qevtest::sampleBranch(400001);
  b.stdCode = GetParam().stdCode;
  s.branches = {b};
  // The count is taken before the call because a refusal must leave the source unchanged, with no
  // half-built set of tables in it.
  const size_t before = s.tables.size();
  std::string error;
  EXPECT_FALSE(qevbuild::addSearchTables(s, GetParam().aliases, GetParam().redirects, &error)) << GetParam().why;
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(s.tables.size(), before) << "nothing is added";
}

// 40000 is over 32767, the largest signed 16-bit number, which is how the key is stored. Two
// replacements for one postcode are refused, whereas a sort code may have several redirect
// targets. 1234567 has seven digits, one too many.
INSTANTIATE_TEST_SUITE_P(
    Cases, SearchIndexesRefuse,
    ::testing::Values(RefusedCase{{}, {}, 40000, "a dialling code beyond 16 bits"},
                      RefusedCase{{{"LS1 6HD", ""}}, {}, 113, "an empty replacement"},
                      RefusedCase{{{"1S1 6HD", "LS1 6HD"}}, {}, 113, "a replaced postcode without a first letter"},
                      RefusedCase{{{"LS1 6HD", "LS2 1AA"}, {"LS1 6HD", "LS3 1AA"}}, {}, 113, "two replacements"},
                      RefusedCase{{}, {{1234567, 1}}, 113, "a redirect that is not a sort code"}));

}  // namespace
