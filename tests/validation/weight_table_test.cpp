// The modulus weight table: which row a sort code finds, the row the count
// leaves over, second rows, and tables whose header lies.
#include <climits>

#include "core/engine_state.h"
#include "state/registry.h"
#include "validation_fixtures.h"

namespace {

using valtest::weightRow;

const std::vector<int16_t> kMod11Weights = {0, 0, 0, 0, 0, 0, 8, 7, 6, 5, 4, 3, 2, 1};
const std::vector<int16_t> kAlternate = {2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1};

// Five rows: a range, a single sort code, a pair of rows for one range, and
// a row with a negative weight.
std::vector<qevbuild::WeightRow> exampleRows() {
  return {
      weightRow(100000, 100099, 1, kMod11Weights),
      weightRow(200000, 200000, 0, kAlternate),
      weightRow(300000, 300099, 1, kMod11Weights, 2),
      weightRow(300000, 300099, 2, kAlternate, 9),
      weightRow(400000, 400099, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, -1}, 1),
  };
}

struct Found {
  long row = -99;
  long algorithm = -99;
  int32_t weights[14];
  long exception = -99;
  Found() {
    for (int32_t &w : weights) w = -99;
  }
};

Found lookup(long startPos, const char *sortCode, const tlsType *S) {
  Found f;
  f.row = qev::getAlgorithm(startPos, sortCode, &f.algorithm, f.weights, &f.exception, S);
  return f;
}

class WeightTable : public valtest::ValidationTest {
 protected:
  void SetUp() override {
    valtest::ValidationTest::SetUp();
    qevbuild::DatasetSource source = valtest::baseSource();
    qevbuild::addWeightTable(&source, exampleRows());
    image = qevtest::build(source);
    S = valtest::installPatched(image, dir);
    ASSERT_NE(S, nullptr);
    start = qev::currentDataset(S)->validationCodeStart;
    ASSERT_GT(start, 0);
  }
  // Reinstalls the image with header longs changed.
  void reinstallWith(size_t offset, int32_t value) {
    valtest::patchLong(&image, offset, value);
    S = valtest::installPatched(image, dir);
  }
  qevtest::TempDir dir;
  qevbuild::DatasetImage image;
  tlsType *S = nullptr;
  long start = 0;
};

TEST_F(WeightTable, HeaderCountsTheRowsAndPointsAtTheFirst) {
  EXPECT_EQ(qev::currentDataset(S)->validationCodeRecs, 5);
  EXPECT_EQ(static_cast<size_t>(start - 1) * 39, image.tablePositions[0]);
}

TEST_F(WeightTable, FindsTheRowOfARangeWithItsFields) {
  const Found f = lookup(0, "100050", S);
  EXPECT_EQ(f.row, start);
  EXPECT_EQ(f.algorithm, 1);
  for (int i = 0; i < 14; ++i) EXPECT_EQ(f.weights[i], kMod11Weights[i]) << i;
  EXPECT_EQ(f.exception, 0);
}

TEST_F(WeightTable, RangeEndsAreInclusive) {
  EXPECT_EQ(lookup(0, "100000", S).row, start);
  EXPECT_EQ(lookup(0, "100099", S).row, start);
  EXPECT_EQ(lookup(0, "100100", S).row, -2);
  EXPECT_EQ(lookup(0, "099999", S).row, -2);
}

TEST_F(WeightTable, SingleSortCodeRangeMatchesOnlyItself) {
  EXPECT_EQ(lookup(0, "200000", S).row, start + 1);
  EXPECT_EQ(lookup(0, "199999", S).row, -2);
  EXPECT_EQ(lookup(0, "200001", S).row, -2);
}

TEST_F(WeightTable, NoRowLeavesTheOutputsUntouched) {
  const Found f = lookup(0, "150000", S);
  EXPECT_EQ(f.row, -2);
  EXPECT_EQ(f.algorithm, -99);
  EXPECT_EQ(f.weights[0], -99);
  EXPECT_EQ(f.weights[13], -99);
  EXPECT_EQ(f.exception, -99);
}

TEST_F(WeightTable, SecondRowComesFromTheNextStart) {
  const Found first = lookup(0, "300050", S);
  ASSERT_EQ(first.row, start + 2);
  EXPECT_EQ(first.algorithm, 1);
  EXPECT_EQ(first.exception, 2);
  const Found second = lookup(first.row + 1, "300050", S);
  ASSERT_EQ(second.row, start + 3);
  EXPECT_EQ(second.algorithm, 2);
  EXPECT_EQ(second.exception, 9);
  for (int i = 0; i < 14; ++i) EXPECT_EQ(second.weights[i], kAlternate[i]) << i;
  EXPECT_EQ(lookup(second.row + 1, "300050", S).row, -2);
}

TEST_F(WeightTable, StartPosAfterTheRowSkipsIt) {
  EXPECT_EQ(lookup(start + 1, "100050", S).row, -2);
  EXPECT_EQ(lookup(start + 1, "200000", S).row, start + 1);
}

TEST_F(WeightTable, StartPosBeyondTheLastRowFindsNothing) {
  EXPECT_EQ(lookup(start + 6, "400050", S).row, -2);
  EXPECT_EQ(lookup(LONG_MAX, "400050", S).row, -2);
  EXPECT_EQ(lookup(-1, "400050", S).row, -2);
}

TEST_F(WeightTable, WeightsAndExceptionKeepTheirSigns) {
  const Found f = lookup(0, "400000", S);
  ASSERT_EQ(f.row, start + 4);
  EXPECT_EQ(f.weights[12], 13);
  EXPECT_EQ(f.weights[13], -1);
  EXPECT_EQ(f.exception, 1);
}

TEST_F(WeightTable, SortCodeIsReadAsItsLeadingNumber) {
  EXPECT_EQ(lookup(0, "100050 and more", S).row, start);
  EXPECT_EQ(lookup(0, "  100050", S).row, start);
  EXPECT_EQ(lookup(0, "10-00-50", S).row, -2);  // reads 10
  EXPECT_EQ(lookup(0, "", S).row, -2);
  EXPECT_EQ(lookup(0, nullptr, S).row, -2);
  EXPECT_EQ(lookup(0, "99999999999999999999999", S).row, -2);
}

// The row numbered start + count is examined too: with the count one short,
// the last row still matches; with it two short, that row is gone.
TEST_F(WeightTable, TheRowPastTheCountIsExamined) {
  reinstallWith(qevbuild::kValidationCodeRecs, 4);
  EXPECT_EQ(lookup(0, "400050", S).row, start + 4);
  reinstallWith(qevbuild::kValidationCodeRecs, 3);
  EXPECT_EQ(lookup(0, "400050", S).row, -2);
  EXPECT_EQ(lookup(0, "300050", S).row, start + 2);
  EXPECT_EQ(lookup(start + 3, "300050", S).row, start + 3);
}

// The writer's row after the last one matches no sort code, whatever the
// scan reads it as.
TEST_F(WeightTable, TheWritersRowPastTheCountMatchesNothing) {
  for (const char *sc : {"0", "-1", "2147483647", "-2147483648", "999999", "000000"})
    EXPECT_EQ(lookup(start + 5, sc, S).row, -2) << sc;
}

TEST_F(WeightTable, ZeroCountStillExaminesTheFirstRow) {
  reinstallWith(qevbuild::kValidationCodeRecs, 0);
  EXPECT_EQ(lookup(0, "100050", S).row, start);
  EXPECT_EQ(lookup(0, "200000", S).row, -2);
}

TEST_F(WeightTable, NegativeCountExaminesNothing) {
  reinstallWith(qevbuild::kValidationCodeRecs, -1);
  EXPECT_EQ(lookup(0, "100050", S).row, -2);
}

TEST_F(WeightTable, AStartPosBeforeTheTableReadsFromThere) {
  // The header now names the third row as the first: rows before it are
  // still reached by an explicit start.
  reinstallWith(qevbuild::kValidationCodeStart, static_cast<int32_t>(start + 2));
  EXPECT_EQ(lookup(0, "100050", S).row, -2);
  EXPECT_EQ(lookup(start, "100050", S).row, start);
  EXPECT_EQ(lookup(0, "300050", S).row, start + 2);
}

// Corrupt headers: every answer is "no row" or a real row, and the scan
// ends.
struct CorruptCase {
  int32_t startSlot;  // 0: keep
  int32_t count;
  const char *sortCode;
  long expected;  // row relative to the real start, or -2
  const char *why;
};

class CorruptWeightHeader : public WeightTable, public ::testing::WithParamInterface<CorruptCase> {};

TEST_P(CorruptWeightHeader, AnswersWithoutRunningAway) {
  const CorruptCase &c = GetParam();
  valtest::patchLong(&image, qevbuild::kValidationCodeRecs, c.count);
  if (c.startSlot) valtest::patchLong(&image, qevbuild::kValidationCodeStart, c.startSlot);
  S = valtest::installPatched(image, dir);
  const long got = lookup(0, c.sortCode, S).row;
  if (c.expected == -2)
    EXPECT_EQ(got, -2) << c.why;
  else
    EXPECT_EQ(got, start + c.expected) << c.why;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CorruptWeightHeader,
    ::testing::Values(
        CorruptCase{0, 2000000000, "400050", 4, "a count of billions still finds a real row"},
        CorruptCase{0, 2000000000, "555555", -2, "a count of billions ends at the file's end"},
        CorruptCase{0, INT32_MAX, "555555", -2, "start plus count past 32 bits"},
        CorruptCase{-5, 10, "100050", -2, "a negative start"},
        CorruptCase{INT32_MAX, 10, "100050", -2, "a start past the end of the file"},
        CorruptCase{INT32_MAX, INT32_MAX, "100050", -2, "both at their largest"},
        CorruptCase{INT32_MIN, INT32_MAX, "100050", -2, "the most negative start"}));

// The bytes after the table (five rows and the writer's row that matches
// nothing; the extension area's unused first entry follows) are never rows,
// whatever the count or an explicit start claims.
TEST_F(WeightTable, ACountPastTheTableNeverReadsWhatFollowsAsRows) {
  const size_t after = static_cast<size_t>(start - 1 + 6) * 39;
  ASSERT_EQ(static_cast<int64_t>(after) + 1, valtest::headerLong(image, image.bacsi.size() - qevbuild::kTailBytes));
  valtest::patchLong(&image, after, 777000);
  valtest::patchLong(&image, after + 4, 777999);
  for (int32_t count : {5, 6, 1000, 2000000000, INT32_MAX}) {
    reinstallWith(qevbuild::kValidationCodeRecs, count);
    EXPECT_EQ(lookup(0, "777500", S).row, -2) << count;
    EXPECT_EQ(lookup(start + 6, "777500", S).row, -2) << count;
    EXPECT_EQ(lookup(0, "400050", S).row, start + 4) << count;
  }
}

TEST_F(WeightTable, ATableCutByTheEndOfTheFileEndsThere) {
  // Format 1000 has no tail, so the table is the last thing in the file;
  // drop its last row and a half and claim many rows.
  qevbuild::DatasetSource source = valtest::baseSource();
  source.formatVersion = 1000;
  qevbuild::addWeightTable(&source, exampleRows());
  qevbuild::DatasetImage cut = qevtest::build(source);
  cut.bacsi.resize(cut.bacsi.size() - 39 - 39 / 2);
  valtest::patchLong(&cut, qevbuild::kValidationCodeRecs, 1000);
  qevtest::TempDir other;
  S = valtest::installPatched(cut, other);
  const long first = qev::currentDataset(S)->validationCodeStart;
  EXPECT_EQ(lookup(0, "300050", S).row, first + 2);
  EXPECT_EQ(lookup(first + 3, "300050", S).row, first + 3);
  EXPECT_EQ(lookup(0, "400050", S).row, -2);  // the half row is not read
}

TEST_F(WeightTable, NoDataSetFindsNothing) {
  closeData();
  EXPECT_EQ(lookup(0, "100050", S).row, -2);
  EXPECT_EQ(lookup(0, "100050", nullptr).row, -2);
}

// The decoded table follows the data set: a same-sized data set with a
// different row, put in the same folder, answers from its own rows, after
// a reopen and after a reset of the whole engine.
TEST_F(WeightTable, AReplacedDataSetIsNotAnsweredFromTheOldRows) {
  EXPECT_EQ(lookup(0, "300050", S).algorithm, 1);
  std::vector<qevbuild::WeightRow> rows = exampleRows();
  rows[2].algorithm = 0;
  qevbuild::DatasetSource source = valtest::baseSource();
  qevbuild::addWeightTable(&source, rows);
  const qevbuild::DatasetImage changed = qevtest::build(source);
  ASSERT_EQ(changed.bacsi.size(), image.bacsi.size());
  S = valtest::installPatched(changed, dir);
  EXPECT_EQ(lookup(0, "300050", S).algorithm, 0);

  qev::resetEngineState();
  S = valtest::installPatched(image, dir);
  EXPECT_EQ(lookup(0, "300050", S).algorithm, 1);
  qev::resetEngineState();
  S = valtest::installPatched(changed, dir);
  EXPECT_EQ(lookup(0, "300050", S).algorithm, 0);
}

TEST_F(WeightTable, OverlappingRangesTakeTheFirstInFileOrder) {
  qevbuild::DatasetSource source = valtest::baseSource();
  qevbuild::addWeightTable(&source, {weightRow(500000, 500999, 0, kAlternate, 11),
                                     weightRow(500100, 500199, 1, kAlternate, 12),
                                     weightRow(500000, 500099, 2, kAlternate, 13),
                                     weightRow(500150, 500150, 1, kAlternate, 14)});
  qevtest::TempDir other;
  S = valtest::install(source, other);
  const long first = qev::currentDataset(S)->validationCodeStart;
  EXPECT_EQ(lookup(0, "500150", S).exception, 11);
  EXPECT_EQ(lookup(first + 1, "500150", S).exception, 12);
  EXPECT_EQ(lookup(first + 2, "500150", S).row, first + 3);
  EXPECT_EQ(lookup(first + 1, "500050", S).row, first + 2);
  EXPECT_EQ(lookup(first + 1, "500500", S).row, -2);
}

// Heavily overlapping ranges, where the index gives way to a walk, answer
// the same as a straight scan would.
TEST_F(WeightTable, ManyNestedRangesAnswerInFileOrder) {
  std::vector<qevbuild::WeightRow> rows;
  for (int i = 0; i < 300; ++i) rows.push_back(weightRow(600000 + i, 600999 - i, 1, kAlternate, static_cast<int16_t>(i)));
  qevbuild::DatasetSource source = valtest::baseSource();
  qevbuild::addWeightTable(&source, rows);
  qevtest::TempDir other;
  S = valtest::install(source, other);
  const long first = qev::currentDataset(S)->validationCodeStart;
  for (int v : {600000, 600150, 600299, 600500, 600700, 600999}) {
    long from = first;
    for (int i = 0; i < 300; ++i) {
      const bool holds = 600000 + i <= v && v <= 600999 - i;
      if (!holds) continue;
      const Found f = lookup(from, std::to_string(v).c_str(), S);
      ASSERT_EQ(f.row, first + i) << v;
      EXPECT_EQ(f.exception, i);
      from = f.row + 1;
    }
    EXPECT_EQ(lookup(from, std::to_string(v).c_str(), S).row, -2) << v;
  }
}

// Ranges reaching outside six digits, and values outside them.
TEST_F(WeightTable, RangesBeyondSixDigitsAndNegativeOnes) {
  qevbuild::DatasetSource source = valtest::baseSource();
  qevbuild::addWeightTable(&source, {weightRow(-5, 5, 0, kAlternate, 1), weightRow(999990, 1000010, 0, kAlternate, 2),
                                     weightRow(INT32_MIN, -100, 0, kAlternate, 3),
                                     weightRow(2000000000, INT32_MAX, 0, kAlternate, 4)});
  qevtest::TempDir other;
  S = valtest::install(source, other);
  struct {
    const char *sc;
    long exception;
  } cases[] = {{"-3", 1},        {"0", 1},          {"5", 1},       {"6", -99},         {"999989", -99},
               {"999990", 2},    {"999999", 2},     {"1000000", 2}, {"1000010", 2},     {"1000011", -99},
               {"-100", 3},      {"-99", -99},      {"-2147483648", 3}, {"-99999999999", -99},
               {"2147483647", 4}, {"2147483648", -99}};
  for (const auto &c : cases) EXPECT_EQ(lookup(0, c.sc, S).exception, c.exception) << c.sc;
}

// A table too large to keep is read from the file, with the same answers.
TEST_F(WeightTable, ATableTooLargeToKeepAnswersTheSame) {
  std::vector<qevbuild::WeightRow> rows;
  const int count = static_cast<int>(qev::kMaxCachedRows) + 10;
  for (int i = 0; i < count; ++i) rows.push_back(weightRow(100000 + i, 100000 + i, 1, kAlternate, static_cast<int16_t>(i % 100)));
  rows.push_back(weightRow(100005, 100005, 2, kAlternate, 77));  // a second row, far behind the first
  qevbuild::DatasetSource source = valtest::baseSource();
  qevbuild::addWeightTable(&source, rows);
  qevtest::TempDir other;
  S = valtest::install(source, other);
  const long first = qev::currentDataset(S)->validationCodeStart;
  EXPECT_EQ(lookup(0, "100000", S).row, first);
  const Found f = lookup(0, "100005", S);
  EXPECT_EQ(f.row, first + 5);
  EXPECT_EQ(f.exception, 5);
  const Found second = lookup(f.row + 1, "100005", S);
  EXPECT_EQ(second.row, first + count);
  EXPECT_EQ(second.exception, 77);
  EXPECT_EQ(lookup(0, std::to_string(100000 + count - 1).c_str(), S).row, first + count - 1);
  EXPECT_EQ(lookup(0, std::to_string(100000 + count).c_str(), S).row, -2);
  EXPECT_EQ(lookup(0, "099999", S).row, -2);
}

// Algorithm codes are unsigned bytes, passed on as they are.
TEST_F(WeightTable, AlgorithmCodesPassThrough) {
  qevbuild::DatasetSource source = valtest::baseSource();
  qevbuild::addWeightTable(&source, {weightRow(700000, 700000, 21, kAlternate), weightRow(700001, 700001, 200, kAlternate)});
  qevtest::TempDir other;
  S = valtest::install(source, other);
  EXPECT_EQ(lookup(0, "700000", S).algorithm, 21);
  EXPECT_EQ(lookup(0, "700001", S).algorithm, 200);
}

// The published table, compiled.
class PublishedWeightTable : public valtest::PublishedWeightsTest {
 protected:
  void SetUp() override {
    PublishedWeightsTest::SetUp();
    if (HasFatalFailure()) return;
    start = qev::currentDataset(S)->validationCodeStart;
  }
  long start = 0;
};

TEST_F(PublishedWeightTable, FirstAndLastRowsAreReachable) {
  const Found first = lookup(0, "010004", S);
  EXPECT_EQ(first.row, start);
  EXPECT_EQ(first.algorithm, 1);
  EXPECT_EQ(qev::currentDataset(S)->validationCodeRecs, 1172);
}

TEST_F(PublishedWeightTable, TwoCheckSortCodeHasTwoConsecutiveRows) {
  const Found first = lookup(0, "202959", S);
  ASSERT_GT(first.row, 0);
  const Found second = lookup(first.row + 1, "202959", S);
  EXPECT_EQ(second.row, first.row + 1);
  EXPECT_NE(first.algorithm, second.algorithm);
  EXPECT_EQ(lookup(second.row + 1, "202959", S).row, -2);
}

TEST_F(PublishedWeightTable, ExceptionCodesComeThrough) {
  EXPECT_EQ(lookup(0, "938063", S).exception, 5);
  EXPECT_EQ(lookup(0, "089999", S).algorithm, 0);
  EXPECT_EQ(lookup(0, "999999", S).row, -2);
}

}  // namespace
