// The card table kept in the snapshot as elementary intervals against the
// scan of the file in its order, on tables of overlapping, nested, empty and
// extreme ranges; and the word-at-a-time readings of a number and an expiry
// date against plain ones.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "card_fixtures.h"
#include "state/registry.h"
#include "tuning.h"

namespace {

using cardtest::CardTest;
using cardtest::RawTable;

// A table of `groups` groups after the first (card type 12, no range), each
// with a few ranges drawn around a few centres, so that they overlap, nest
// and repeat; some empty (from above to), some at the ends of the 32 bits.
RawTable randomTable(std::mt19937 &gen, int groups, std::set<int64_t> *edges) {
  RawTable t;
  t.group(12, {0}, {});
  const int32_t centres[] = {0, 999, 1000, 400000, 411111, 499999, 564193, 999999, 1000000, -5000};
  for (int g = 0; g < groups; ++g) {
    std::vector<std::pair<int32_t, int32_t>> ranges;
    const int count = static_cast<int>(gen() % 4);
    for (int r = 0; r < count; ++r) {
      const int32_t centre = centres[gen() % (sizeof centres / sizeof centres[0])];
      int32_t from = centre + static_cast<int32_t>(gen() % 3000) - 1500;
      int32_t to = from + static_cast<int32_t>(gen() % 4000) - 200;  // now and then below from: empty
      if (gen() % 20 == 0) from = INT32_MIN;
      if (gen() % 20 == 0) to = INT32_MAX;
      ranges.emplace_back(from, to);
      for (int64_t e : {int64_t{from} - 1, int64_t{from}, int64_t{from} + 1, int64_t{to} - 1, int64_t{to},
                        int64_t{to} + 1})
        edges->insert(e);
    }
    t.group(1 + static_cast<int32_t>(gen() % 13), {static_cast<int32_t>(gen() % 3) * 8}, ranges);
  }
  return t.end();
}

TEST_F(CardTest, KeptIntervalsAnswerAsTheScanOfTheFile) {
  std::mt19937 gen(5);
  for (int table = 0; table < 40; ++table) {
    std::set<int64_t> bins;
    const RawTable t = randomTable(gen, 1 + table % 12, &bins);
    for (int64_t b : {int64_t{INT32_MIN}, int64_t{INT32_MAX}, int64_t{-1}, int64_t{0}, int64_t{999999},
                      int64_t{1000000}, int64_t{-99999}})
      bins.insert(b);
    for (int i = 0; i < 300; ++i) bins.insert(static_cast<int64_t>(gen() % 1100000) - 50000);
    for (int64_t thousand = 0; thousand <= 1000000; thousand += 1000) bins.insert(thousand);

    qevtest::TempDir dir;
    cardtest::install(cardtest::sourceWith(t.bytes), dir);
    ASSERT_EQ(ValidateCard(130, "0", ""), ValidateCard(130, "0", ""));  // opens the data set
    const datasetType *set = &qev::dataset[qev::defaultSet];
    const qev::CardTable *kept = qev::keptCardTable(set);
    ASSERT_NE(kept, nullptr) << "table " << table;
    for (int64_t wide : bins) {
      if (wide < INT32_MIN || wide > INT32_MAX) continue;
      const int32_t bin = static_cast<int32_t>(wide);
      qev::tuning.cardIntervals = false;
      qev::CardGroup scanned;
      const bool found = qev::findCardRange(set, bin, &scanned);
      qev::tuning.cardIntervals = true;
      const qev::CardGroup *group = qev::keptCardGroup(kept, bin);
      ASSERT_EQ(group != nullptr, found) << "table " << table << " BIN " << bin;
      if (!found) continue;
      EXPECT_EQ(group->cardType, scanned.cardType) << "table " << table << " BIN " << bin;
      ASSERT_EQ(group->lengthCount, scanned.lengthCount) << "table " << table << " BIN " << bin;
      for (int l = 0; l < group->lengthCount; ++l) EXPECT_EQ(group->lengths[l], scanned.lengths[l]);
    }
    closeData();
  }
}

// The same through ValidateCard, on the reference table: every answer is the
// same with the kept intervals and with the scan of the file.
TEST_F(CardTest, ReferenceTableAnswersAsTheScan) {
  qevbuild::DatasetSource source = cardtest::sourceWith({});
  qevtest::addReferenceCardTable(&source);
  qevtest::TempDir dir;
  cardtest::install(source, dir);
  std::mt19937 gen(17);
  for (int i = 0; i < 3000; ++i) {
    // A BIN anywhere, then digits to a length from 12 to 19, the check digit
    // right or wrong.
    char body[24];
    const int length = 12 + static_cast<int>(gen() % 8);
    std::snprintf(body, sizeof body, "%06u", static_cast<unsigned>(gen() % 1000000));
    std::string n = body;
    while (static_cast<int>(n.size()) < length - 1) n += static_cast<char>('0' + gen() % 10);
    n = gen() % 2 ? cardtest::withCheckDigit(n) : cardtest::withWrongCheckDigit(n);
    for (long revision : {2L, 130L}) {
      qev::tuning.cardIntervals = false;
      const long scanned = ValidateCard(revision, n.c_str(), "");
      qev::tuning.cardIntervals = true;
      EXPECT_EQ(ValidateCard(revision, n.c_str(), ""), scanned) << n << " revision " << revision;
    }
  }
}

// The check digit read eight digits a word against a plain reading, for
// every length a number may have and a non-digit at every place.
TEST(LuhnWords, AgreeWithThePlainSum) {
  auto plain = [](const std::string &s) {
    int sum = 0;
    for (size_t i = 0; i < s.size(); ++i) {
      if (s[i] < '0' || s[i] > '9') return 0L;
      int d = s[i] - '0';
      if ((s.size() - 1 - i) % 2 == 1) d = d * 2 > 9 ? d * 2 - 9 : d * 2;
      sum += d;
    }
    return sum % 10 == 0 ? 1L : 0L;
  };
  std::mt19937 gen(3);
  int passing = 0;
  for (int length = 0; length <= 40; ++length) {
    for (int trial = 0; trial < 60; ++trial) {
      std::string n;
      for (int i = 0; i < length; ++i) n += static_cast<char>('0' + gen() % 10);
      if (trial % 2 && length > 0) n = cardtest::withCheckDigit(n.substr(0, n.size() - 1));
      if (trial % 7 == 0 && length > 0) n[gen() % n.size()] = "/: a\xB9"[gen() % 5];
      EXPECT_EQ(qev::luhnCheck(n.c_str()), plain(n)) << n;
      passing += plain(n) == 1;
    }
  }
  EXPECT_GT(passing, 500);
}

// Every MM/YY from 00/00 to 99/99 as ValidateCard reads it (the usual form at
// once) and as the expiry rules read it.
TEST_F(CardTest, EveryTwoDigitExpiryAsTheRules) {
  qevtest::TempDir dir;
  cardtest::install(cardtest::sourceWith(cardtest::encode(cardtest::exampleGroups())), dir);
  for (int month = 0; month < 100; ++month)
    for (int year = 0; year < 100; ++year) {
      char expiry[8];
      std::snprintf(expiry, sizeof expiry, "%02d/%02d", month, year);
      const long rule = qev::checkExpiry(expiry, {cardtest::kExampleToday.year, cardtest::kExampleToday.month});
      EXPECT_EQ(ValidateCard(2, "4111111111111111", expiry), rule == QEV_OK ? 2 : rule) << expiry;
    }
}

}  // namespace
