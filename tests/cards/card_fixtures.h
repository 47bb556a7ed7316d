// Shared pieces of the card tests: data sets with a card table, raw table
// bytes for corrupt cases, an independent check-digit helper and a fixed date.
#ifndef QEV_TESTS_CARD_FIXTURES_H
#define QEV_TESTS_CARD_FIXTURES_H

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "card_table.h"
#include "cards/card_table.h"
#include "cards/cards.h"
#include "qevbank.h"
#include "support/platform_tables.h"
#include "support/test_support.h"

namespace cardtest {

// Appends the Luhn check digit to `body` (computed here, not by the engine).
inline std::string withCheckDigit(const std::string &body) {
  int sum = 0;
  // With the check digit appended, the last digit of the body is doubled.
  for (size_t i = 0; i < body.size(); ++i) {
    int d = body[body.size() - 1 - i] - '0';
    if (i % 2 == 0) d = d * 2 > 9 ? d * 2 - 9 : d * 2;
    sum += d;
  }
  return body + static_cast<char>('0' + (10 - sum % 10) % 10);
}

// The same number with its check digit made wrong.
inline std::string withWrongCheckDigit(const std::string &body) {
  std::string n = withCheckDigit(body);
  n.back() = static_cast<char>('0' + (n.back() - '0' + 1) % 10);
  return n;
}

// Little-endian table bytes written by hand, for tables the writer refuses.
struct RawTable {
  std::vector<uint8_t> bytes;
  RawTable &u16(int32_t v) {
    bytes.push_back(static_cast<uint8_t>(v));
    bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> 8));
    return *this;
  }
  RawTable &u32(int32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
    return *this;
  }
  // A group: type, lengths, the -1 after them, ranges, the -1 after them.
  RawTable &group(int32_t type, std::vector<int32_t> lengths, std::vector<std::pair<int32_t, int32_t>> ranges) {
    u16(type);
    for (int32_t l : lengths) u16(l);
    u16(-1);
    for (const auto &r : ranges) u32(r.first).u32(r.second);
    return u32(-1);
  }
  RawTable &end() { return u16(-1); }
};

inline std::vector<uint8_t> encode(const std::vector<qevbuild::CardTypeGroup> &groups) {
  std::vector<uint8_t> bytes;
  std::string error;
  EXPECT_TRUE(qevbuild::encodeCardTable(groups, &bytes, &error)) << error;
  return bytes;
}

// A data set with one branch and, when `table` is non-empty, the table.
// Format 1000 has no tail, so a table placed last runs to the end of the file.
inline qevbuild::DatasetSource sourceWith(const std::vector<uint8_t> &table, int32_t version = 2000) {
  qevbuild::DatasetSource s;
  s.formatVersion = version;
  s.branches = {qevtest::sampleBranch(401276)};
  if (!table.empty()) s.tables.push_back(qevbuild::cardTablePlacement(table));
  return s;
}

// Writes `source` into `dir` and points the engine at it.
inline void install(const qevbuild::DatasetSource &source, const qevtest::TempDir &dir) {
  qevtest::writeImage(qevtest::build(source), dir);
  SetDataPath(dir.path().c_str());
}

// 15 June 2013, the date of the expiry examples.
constexpr qev::LocalDate kExampleToday = {2013, 6, 15};

// An engine at its load state (no data set open) and the date fixed.
class CardTest : public qevtest::EngineTest {
 protected:
  void SetUp() override {
    qevtest::EngineTest::SetUp();
    today_.emplace(kExampleToday);
  }
  void TearDown() override {
    today_.reset();
    qevtest::EngineTest::TearDown();
  }
  std::optional<qevtest::FixedToday> today_;  // reset: the clock's own date
};

// The groups most tests run on.  Visa (2) permits 13 and 16 and holds every
// BIN that begins with 4; no group holds small numbers.
inline std::vector<qevbuild::CardTypeGroup> exampleGroups() {
  return {
      {12, {0}, {}},                                     // Charities Aid Foundation, no range
      {5, {16}, {{446200, 446299}}},                     // Visa Debit, before Visa
      {8, {16, 18, 19}, {{564182, 564199}}},             // UK Maestro
      {2, {13, 16}, {{400000, 499999}}},                 // Visa
      {13, {13}, {{446200, 446299}}},                    // behind Visa Debit: never reached
      {1, {16}, {{510000, 559999}}},                     // Mastercard
      {3, {15}, {{340000, 349999}, {370000, 379999}}},   // American Express
      {9, {0}, {{600000, 699999}, {560000, 599999}}},    // International Maestro, any length
      {11, {16}, {{352800, 358999}}},                    // JCB
  };
}

}  // namespace cardtest

#endif
