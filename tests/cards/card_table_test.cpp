// Finding the card table: no data set, no table, a table that does not start
// with card type 12, and positions that lie outside the file.  Corrupt
// tables: no end word, cut short, too many lengths.  The decoded table kept
// per data set gives the same answers as the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>

#include "card_fixtures.h"
#include "format/reader.h"
#include "state/registry.h"

namespace {

using cardtest::CardTest;
using cardtest::RawTable;
using cardtest::withCheckDigit;

constexpr char kVisa[] = "4111111111111111";
constexpr char kMastercard[] = "5555555555554444";

// Every way of asking gives -4 when the table cannot be used.
void expectNoTable(const char *why) {
  EXPECT_EQ(ValidateCard(2, kVisa, ""), -4) << why;
  EXPECT_EQ(ValidateCard(130, kVisa, ""), -4) << why;
  EXPECT_EQ(ValidateCard(2, kVisa, "13/15"), -4) << why << ": the table is found before the expiry is read";
  EXPECT_EQ(ValidateCard(2, "4111111111111112", ""), -4) << why;
  EXPECT_EQ(ValidateCard(2, "", ""), -4) << why;
  EXPECT_EQ(ValidCard(kVisa, "", 0), -4) << why;
}

TEST_F(CardTest, NoDataSet) {
  qevtest::TempDir empty;
  SetDataPath(empty.path().c_str());
  expectNoTable("no data files");
  EXPECT_EQ(qev::dataBlocked, 1);
  // Once the files are in place the next call loads them.
  cardtest::install(cardtest::sourceWith(cardtest::encode(cardtest::exampleGroups())), empty);
  EXPECT_EQ(ValidateCard(2, kVisa, ""), 2);
  EXPECT_EQ(qev::dataBlocked, 0);
}

TEST_F(CardTest, BlockedAfterTheFilesGo) {
  qevtest::TempDir dir;
  cardtest::install(cardtest::sourceWith(cardtest::encode(cardtest::exampleGroups())), dir);
  ASSERT_EQ(ValidateCard(2, kVisa, ""), 2);
  std::remove(dir.file("bacs.qev").c_str());
  closeData();
  EXPECT_EQ(ValidateCard(2, kVisa, ""), -4);
  cardtest::install(cardtest::sourceWith(cardtest::encode(cardtest::exampleGroups())), dir);
  EXPECT_EQ(ValidateCard(2, kVisa, ""), 2);
}

// A data set whose header points at a table in a given way.
struct PlacementCase {
  const char *why;
  std::function<qevbuild::DatasetSource()> source;
  long expected;  // ValidateCard(2, kVisa, "")
};

// Shown by the test runner when a case fails.
std::ostream &operator<<(std::ostream &os, const PlacementCase &c) { return os << c.why; }

qevbuild::DatasetSource pointingAt(int32_t position, const std::vector<uint8_t> &table = {}) {
  qevbuild::DatasetSource s = cardtest::sourceWith(table);
  if (!table.empty()) s.tables.back().pointers.clear();
  s.header.set(qevbuild::kValidationBINRanges, position);
  return s;
}

std::vector<uint8_t> exampleTable() { return cardtest::encode(cardtest::exampleGroups()); }

class PlacementTable : public CardTest, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(PlacementTable, Result) {
  const PlacementCase &c = GetParam();
  qevtest::TempDir dir;
  cardtest::install(c.source(), dir);
  if (c.expected == -4)
    expectNoTable(c.why);
  else
    EXPECT_EQ(ValidateCard(2, kVisa, ""), c.expected) << c.why;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlacementTable,
    ::testing::Values(
        PlacementCase{"the table placed by the writer", [] { return cardtest::sourceWith(exampleTable()); }, 2},
        PlacementCase{"no table: position 0", [] { return pointingAt(0); }, -4},
        PlacementCase{"position 99 is no table", [] { return pointingAt(99); }, -4},
        PlacementCase{"a negative position", [] { return pointingAt(-5); }, -4},
        PlacementCase{"INT32_MIN", [] { return pointingAt(INT32_MIN); }, -4},
        PlacementCase{"position 100 reads its own header bytes, 100, not 12", [] { return pointingAt(100); }, -4},
        PlacementCase{"position past the end of the file", [] { return pointingAt(50000000); }, -4},
        PlacementCase{"INT32_MAX", [] { return pointingAt(INT32_MAX); }, -4},
        PlacementCase{"INT32_MAX - 1", [] { return pointingAt(INT32_MAX - 1); }, -4},
        PlacementCase{"one byte before the table: the first word is not 12",
                      [] {
                        qevbuild::DatasetSource s = cardtest::sourceWith(exampleTable());
                        s.tables.back().pointers.clear();
                        // The table is the first one after the direct index.
                        s.header.set(qevbuild::kValidationBINRanges, static_cast<int32_t>(qevbuild::kDirectIndexBytes));
                        return s;
                      },
                      -4},
        PlacementCase{"a table that starts with Visa instead of 12",
                      [] {
                        return cardtest::sourceWith(
                            RawTable().group(2, {16}, {{400000, 499999}}).group(12, {0}, {}).end().bytes);
                      },
                      -4},
        PlacementCase{"a table that starts with the end word",
                      [] { return cardtest::sourceWith(RawTable().end().bytes); }, -4},
        PlacementCase{"a table whose first word is 12 in its high byte",
                      [] { return cardtest::sourceWith(RawTable().u16(12 << 8).u16(0).u16(-1).u32(-1).end().bytes); },
                      -4},
        PlacementCase{"format 1000: the table runs to the end of the file",
                      [] { return cardtest::sourceWith(exampleTable(), 1000); }, 2}));

// The table is the last thing in "bacsi.qev" (format 1000 has no tail), so
// whatever the table lacks lies past the end of the file.
struct CorruptCase {
  const char *why;
  std::vector<uint8_t> table;
  std::string number;
  long revision;
  long expected;
};

// Shown by the test runner when a case fails.
std::ostream &operator<<(std::ostream &os, const CorruptCase &c) { return os << c.why; }

class CorruptTable : public CardTest, public ::testing::WithParamInterface<CorruptCase> {};

TEST_P(CorruptTable, AnswersWithoutLeavingTheFile) {
  const CorruptCase &c = GetParam();
  qevtest::TempDir dir;
  cardtest::install(cardtest::sourceWith(c.table, 1000), dir);
  for (int call = 0; call < 2; ++call)
    EXPECT_EQ(ValidateCard(c.revision, c.number.c_str(), ""), c.expected) << c.why << ", call " << call + 1;
}

RawTable cafAndVisa() { return RawTable().group(12, {0}, {}).group(2, {16}, {{400000, 499999}}); }

RawTable tenLengths(int32_t type, std::pair<int32_t, int32_t> range) {
  return RawTable().u16(type).u16(12).u16(13).u16(14).u16(15).u16(16).u16(17).u16(18).u16(19).u16(20).u16(21)
      .u16(-1).u32(range.first).u32(range.second).u32(-1);
}

std::vector<uint8_t> concat(std::vector<uint8_t> a, const std::vector<uint8_t> &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CorruptTable,
    ::testing::Values(
        CorruptCase{"no end word: a range before the end still matches", cafAndVisa().bytes, kVisa, 2, 2},
        CorruptCase{"no end word: a BIN in no range", cafAndVisa().bytes, kMastercard, 2, -20},
        CorruptCase{"only the first word", RawTable().u16(12).bytes, kVisa, 2, -20},
        CorruptCase{"cut inside the lengths", RawTable().u16(12).u16(0).u16(-1).u32(-1).u16(2).u16(16).bytes, kVisa,
                    2, -20},
        CorruptCase{"lengths never end", concat(RawTable().u16(12).bytes, std::vector<uint8_t>(4000, 0)), kVisa, 130,
                    -20},
        CorruptCase{"cut after a From", cafAndVisa().u16(1).u16(16).u16(-1).u32(510000).bytes, kMastercard, 2, -20},
        CorruptCase{"cut inside a To", concat(RawTable().u16(12).u16(0).u16(-1).u32(400000).bytes, {0x10, 0x27}),
                    kVisa, 2, -20},
        CorruptCase{"cut after a range: earlier ranges still count",
                    RawTable().u16(12).u16(16).u16(-1).u32(510000).u32(559999).u32(400000).u32(499999).bytes, kVisa, 2,
                    12},
        CorruptCase{"ranges never end: all zero pairs", concat(RawTable().u16(12).u16(0).u16(-1).bytes,
                                                               std::vector<uint8_t>(8000, 0)),
                    kVisa, 2, -20},
        CorruptCase{"ranges never end: zero pairs hold the empty number",
                    concat(RawTable().u16(12).u16(0).u16(-1).bytes, std::vector<uint8_t>(8000, 0)), "", 2, 12},
        CorruptCase{"a group with ten lengths ends the scan", concat(RawTable().group(12, {0}, {}).bytes,
                                                                    concat(tenLengths(9, {600000, 699999}).bytes,
                                                                           cafAndVisa().end().bytes)),
                    kVisa, 2, -20},
        CorruptCase{"a group with ten lengths: its own range is not searched",
                    concat(RawTable().group(12, {0}, {}).bytes, tenLengths(2, {400000, 499999}).end().bytes), kVisa,
                    130, -20},
        CorruptCase{"a group with ten lengths after the match changes nothing",
                    concat(cafAndVisa().bytes, tenLengths(1, {510000, 559999}).end().bytes), kVisa, 2, 2},
        CorruptCase{"an end word between groups hides the later ones",
                    RawTable().group(12, {0}, {}).end().group(2, {16}, {{400000, 499999}}).end().bytes, kVisa, 2, -20},
        CorruptCase{"a range with From above To never matches",
                    RawTable().group(12, {0}, {{499999, 400000}}).group(2, {16}, {{400000, 499999}}).end().bytes, kVisa,
                    2, 2},
        CorruptCase{"a negative range holds a negative BIN",
                    RawTable().group(12, {0}, {}).group(7, {0}, {{-50000, -40000}}).end().bytes, "-41111", 130, 7},
        CorruptCase{"a card type of 0 is handed back as it stands",
                    RawTable().group(12, {0}, {}).group(0, {16}, {{400000, 499999}}).end().bytes, kVisa, 2, 0},
        CorruptCase{"a stored length of -2 fits no number",
                    RawTable().group(12, {0}, {}).group(2, {-2}, {{400000, 499999}}).end().bytes, kVisa, 2, -18}));

TEST_F(CardTest, CorruptTablesAreMetThroughTheReader) {
  qevtest::TempDir dir;
  cardtest::install(cardtest::sourceWith(cafAndVisa().bytes, 1000), dir);
  const qevtest::ReadFaults reads;
  EXPECT_EQ(ValidateCard(2, kMastercard, ""), -20);
  EXPECT_GT(reads.refused(), 0u);
}

TEST_F(CardTest, AWellFormedTableIsReadInsideTheFile) {
  qevtest::TempDir dir;
  cardtest::install(cardtest::sourceWith(exampleTable(), 1000), dir);
  const qevtest::ReadFaults reads;
  EXPECT_EQ(ValidateCard(2, kMastercard, ""), 1);
  EXPECT_EQ(ValidateCard(2, withCheckDigit("100000000000000").c_str(), ""), -20);
  EXPECT_EQ(reads.refused(), 0u);
}

// A table far larger than the decoded copy the engine keeps is scanned from
// the file, with the same answers.
TEST_F(CardTest, LargeTableIsScannedFromTheFile) {
  RawTable t = RawTable().u16(12).u16(0).u16(-1);
  const int32_t pairs = static_cast<int32_t>(qev::kCardTableCacheBytes / 8) + 1000;
  for (int32_t i = 0; i < pairs; ++i) t.u32(1000000 + i).u32(1000000 + i);  // beyond every BIN
  t.u32(400000).u32(499999).u32(-1);
  t.group(1, {16}, {{510000, 559999}}).end();
  qevtest::TempDir dir;
  cardtest::install(cardtest::sourceWith(t.bytes), dir);
  const unsigned long before = qev::cardTableDecodes();
  for (int call = 0; call < 3; ++call) {
    EXPECT_EQ(ValidateCard(2, kVisa, ""), 12);
    EXPECT_EQ(ValidateCard(2, kMastercard, ""), 1);
    EXPECT_EQ(ValidateCard(2, withCheckDigit("600000000000000").c_str(), ""), -20);
  }
  EXPECT_EQ(qev::cardTableDecodes(), before + 1) << "the size is learnt once";
}

TEST_F(CardTest, TableIsDecodedOncePerDataSet) {
  qevtest::TempDir dir;
  cardtest::install(cardtest::sourceWith(exampleTable()), dir);
  const unsigned long before = qev::cardTableDecodes();
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(ValidateCard(2, kVisa, ""), 2);
    EXPECT_EQ(ValidateCard(2, kMastercard, ""), 1);
  }
  EXPECT_EQ(qev::cardTableDecodes(), before + 1);
  // A reopened data set is decoded again.
  closeData();
  EXPECT_EQ(ValidateCard(2, kVisa, ""), 2);
  EXPECT_EQ(qev::cardTableDecodes(), before + 2);
}

// The two tables differ only in the code of the Visa group.
std::vector<uint8_t> visaCoded(int32_t code) {
  return cardtest::encode({{12, {0}, {}}, {code, {16}, {{400000, 499999}}}});
}

TEST_F(CardTest, ReplacedFilesAreReadAgain) {
  qevtest::TempDir dir;
  cardtest::install(cardtest::sourceWith(visaCoded(2)), dir);
  ASSERT_EQ(ValidateCard(2, kVisa, ""), 2);
  closeData();
  cardtest::install(cardtest::sourceWith(visaCoded(5)), dir);
  EXPECT_EQ(ValidateCard(2, kVisa, ""), 5);
}

// Even when the new files get the same identity stamp as the old ones (the
// stamp counter wraps), the kept table is not used for different bytes.
TEST_F(CardTest, ReplacedFilesWithTheSameStampAreReadAgain) {
  qevtest::TempDir dir;
  cardtest::install(cardtest::sourceWith(visaCoded(2)), dir);
  ASSERT_EQ(ValidateCard(2, kVisa, ""), 2);
  const uint32_t stamp = qev::dataset[qev::defaultSet].uniqueId;
  const long counter = qev::idCounter;
  closeData();
  cardtest::install(cardtest::sourceWith(visaCoded(5)), dir);
  qev::idCounter = counter - 1;  // the next open takes the same stamp
  EXPECT_EQ(ValidateCard(2, kVisa, ""), 5);
  ASSERT_EQ(qev::dataset[qev::defaultSet].uniqueId, stamp);
}

// Two data sets answer from their own tables.
TEST_F(CardTest, EachDataSetAnswersFromItsOwnTable) {
  qevtest::TempDir a, b;
  cardtest::install(cardtest::sourceWith(visaCoded(2)), a);
  ASSERT_EQ(ValidateCard(2, kVisa, ""), 2);
  qevtest::writeImage(qevtest::build(cardtest::sourceWith(visaCoded(7))), b);
  const long slot = qev::vqLoadDataset("other", b.path().c_str(), 0);
  ASSERT_GE(slot, 0);
  transaction = 1;  // keep the engine state on the data set it is attached to
  qev::UNIXtls.curDataset = slot;
  std::snprintf(qev::UNIXtls.datasetName, sizeof qev::UNIXtls.datasetName, "other");
  qev::UNIXtls.datasetId = qev::dataset[slot].uniqueId;
  EXPECT_EQ(ValidateCard(2, kVisa, ""), 7);
  transaction = 0;
  EXPECT_EQ(ValidateCard(2, kVisa, ""), 2);
}

}  // namespace

// The kept table against a file whose bytes change under the same handle,
// size, position and stamp: the answers follow the bytes.
TEST_F(CardTest, KeptTableFollowsTheBytesOfTheFile) {
  std::vector<uint8_t> buffer(300, 0);
  const std::vector<uint8_t> visa2 = visaCoded(2), visa5 = visaCoded(5);
  std::copy(visa2.begin(), visa2.end(), buffer.begin() + 200);
  qevDataFile file = qev::dataFileOver(buffer.data(), buffer.size());
  datasetType set;
  std::memset(&set, 0, sizeof set);
  set.bacsiHandle = &file;
  set.uniqueId = 7;
  set.validationBINRanges = 201;
  qev::CardGroup group;
  ASSERT_TRUE(qev::cardTablePresent(&set));
  ASSERT_TRUE(qev::findCardRange(&set, 411111, &group));
  EXPECT_EQ(group.cardType, 2);
  const unsigned long decodes = qev::cardTableDecodes();
  ASSERT_TRUE(qev::findCardRange(&set, 411111, &group));
  EXPECT_EQ(qev::cardTableDecodes(), decodes) << "unchanged bytes are answered from the kept table";
  std::copy(visa5.begin(), visa5.end(), buffer.begin() + 200);
  ASSERT_TRUE(qev::findCardRange(&set, 411111, &group));
  EXPECT_EQ(group.cardType, 5);
  // A range cut off by a change of the end word.
  buffer[200 + visa5.size() - 6] = 0x00;  // the end of the Visa ranges is no longer -1
  EXPECT_FALSE(qev::findCardRange(&set, 510000, &group));
  ASSERT_TRUE(qev::findCardRange(&set, 411111, &group));
  EXPECT_EQ(group.cardType, 5);
}

TEST(FindCardRange, NoDataSetOrNoTable) {
  qev::CardGroup group;
  EXPECT_FALSE(qev::cardTablePresent(nullptr));
  EXPECT_FALSE(qev::findCardRange(nullptr, 411111, &group));
  datasetType set;
  std::memset(&set, 0, sizeof set);
  set.validationBINRanges = 500;  // and no file
  EXPECT_FALSE(qev::cardTablePresent(&set));
  EXPECT_FALSE(qev::findCardRange(&set, 411111, &group));
}
