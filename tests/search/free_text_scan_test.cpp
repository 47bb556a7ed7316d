// Free-text scans through the search index against the plain scan, where
// the index's part in them could go wrong: the merged postings a search
// keeps in its cursor (searches stopped and resumed, repeated, interleaved
// across sessions on one thread, every switch alone), and the record texts
// the index keeps (a section a reader must refuse, values it cannot say, a
// damaged block, its share of the index).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/engine_state.h"
#include "format/reader.h"
#include "qevbank_session.h"
#include "search/candidate.h"
#include "search/candidate_rows.h"
#include "search/free_text_rows_format.h"
#include "search/search_index.h"
#include "search_fixture.h"
#include "search_index_builder.h"
#include "search_index_file.h"
#include "state/registry.h"
#include "tuning.h"

namespace qevtest {
namespace {

// Which accelerators a run has.
struct Switches {
  bool index, keptTexts, window;
  bool marks;  // the filter's values trusted by the state's mark on its request
};
constexpr Switches kPlain{false, false, false, false};
constexpr Switches kAll{true, true, true, true};
// Each part of the free-text path alone beside the index, and the filter
// alone with the mark.
constexpr Switches kParts[] = {{true, false, false, false}, {true, true, false, false}, {true, false, true, false},
                               {true, true, true, false},   {false, false, false, true}, kAll};

void setSwitches(const Switches &s) {
  qev::tuning.searchIndex = s.index;
  qev::tuning.keptCandidateTexts = s.keptTexts;
  qev::tuning.freeTextWindow = s.window;
  qev::tuning.requestSerial = s.marks;
}
std::string describe(const Switches &s) {
  return std::string("index ") + (s.index ? "on" : "off") + ", kept texts " + (s.keptTexts ? "on" : "off") +
         ", window " + (s.window ? "on" : "off") + ", marks " + (s.marks ? "on" : "off");
}

// A step of the process-wide search as a caller sees it, with the cursors.
std::string step(long result) {
  const tlsType &t = qev::UNIXtls;
  std::ostringstream out;
  out << result << " rec " << t.lastRecPos << " ret " << t.returnPos << " last "
      << std::string(t.lastSortCode, strnlen(t.lastSortCode, sizeof t.lastSortCode));
  if (result == QEV_OK) {
    BankRec b;
    std::memset(&b, 0, sizeof b);
    GetBankRecord(&b);
    out << " | " << std::string(reinterpret_cast<const char *>(&b), sizeof b);
  }
  return out.str();
}

// Runs a search for `steps` steps (all of them when negative), adding each
// to `out`.
void runSearch(SearchRec q, long flags, int steps, std::vector<std::string> *out) {
  long r = BankGetFirst(&q, &flags);
  out->push_back(step(r));
  for (int n = 1; (steps < 0 || n < steps) && (r == QEV_OK || r == QEV_SEARCH_MORE) && n < 50000; ++n) {
    r = BankGetNext();
    out->push_back(step(r));
  }
}

SearchRec textRequest(const char *text) {
  SearchRec q = fieldRequest();
  std::memcpy(q.searchText, text, strnlen(text, sizeof q.searchText - 1));
  return q;
}

const char *const kStreets[] = {"HIGH STREET", "MARKET PLACE", "STATION ROAD", "CHURCH LANE", "PARK ROAD"};
const char *const kTowns[] = {"LEEDS", "YORK", "HULL", "BRADFORD", "HARROGATE", "WAKEFIELD"};
const char *const kBanks[] = {"NORTHERN EXAMPLE BANK PLC", "ISLAND BANK", "COASTAL BUILDING SOCIETY"};

// Three thousand branches whose texts recur across many records (streets,
// towns, banks) and whose numbered texts begin one another (HIGH STREET 1,
// 10, 11, ...), so that a text is found in many records, through many
// postings lists, in several windows, and a field request spends its
// budget between them.  Some pairs share a sort code; every ninth branch
// has the BACS status I.
std::vector<qevbuild::BranchRecord> directory() {
  std::vector<qevbuild::BranchRecord> out;
  for (int i = 0; i < 3000; ++i) {
    const char *street = kStreets[(i * 7) % 5];
    const char *town = kTowns[(i / 3) % 6];
    char postcode[16];
    std::snprintf(postcode, sizeof postcode, "LS%d %d%c%c", 1 + i % 9, i % 10, 'A' + i % 20, 'B' + (i / 20) % 20);
    qevbuild::BranchRecord r = branch(200000 + (i / 2) * 7, std::string(street) + " " + std::to_string(i % 250),
                                      kBanks[i % 3], town, postcode);
    r.street = std::to_string(1 + i % 60) + " " + street;
    r.property = "UNIT " + std::to_string(i % 40);
    r.shortBranchTitle = town;
    r.fullBranchTitle = std::string(kBanks[i % 3]) + " " + town;
    r.county = i % 2 ? "WEST YORKSHIRE" : "NORTH YORKSHIRE";
    r.stdCode = 113 + (i % 4) * 1000;
    r.phone = 2400000 + i * 13;
    r.ownerBankCode = 4000 + i % 3;
    r.bacsStatus = i % 9 == 0 ? "I" : "M";
    out.push_back(r);
  }
  return out;
}

const char *const kTexts[] = {"HIGH STREET 1", "HIGH", "PARK ROAD 12", "UNIT 3", "ISLAND BANK YORK", "0113 24",
                              "01132400013", "4001", "20", "LS3", "WEST", "ZQXJ", "H?GH", "*ROAD 1*"};

class FreeTextScans : public SearchTest {
 protected:
  void SetUp() override {
    SearchTest::SetUp();
    open(directory());
    std::string error;
    ASSERT_TRUE(qevbuild::writeSearchIndex(image_.bacs, image_.bacsi, dir_.path(), &error)) << error;
  }
  void TearDown() override {
    setSwitches(kAll);
    SearchTest::TearDown();
  }

  // A scenario run from a freshly opened data set with the given switches.
  std::vector<std::string> run(const Switches &s, const std::function<void(std::vector<std::string> *)> &scenario) {
    qev::resetEngineState();
    SetDataPath(dir_.path().c_str());
    setSwitches(s);
    std::vector<std::string> out;
    scenario(&out);
    setSwitches(kAll);
    return out;
  }
  // The scenario with each set of switches gives the steps it gives without
  // any.
  void expectSameAsPlain(const std::string &what, const std::function<void(std::vector<std::string> *)> &scenario,
                         const std::vector<Switches> &runs = {kAll}) {
    const std::vector<std::string> plain = run(kPlain, scenario);
    for (const Switches &s : runs) {
      const std::vector<std::string> fast = run(s, scenario);
      ASSERT_EQ(fast.size(), plain.size()) << what << " with " << describe(s);
      for (size_t i = 0; i < plain.size(); ++i)
        ASSERT_EQ(fast[i], plain[i]) << what << " with " << describe(s) << " step " << i;
    }
  }

  const datasetType *processWideSet() const { return qev::currentDataset(&qev::UNIXtls); }
  std::string indexPath() const { return dir_.path() + "bacsx.qev"; }
  // The index of the pair with `rows` as its section of candidate texts.
  void putIndexWithRows(const std::vector<uint8_t> &rows) const {
    const std::vector<uint8_t> index = qevbuild::buildSearchIndexWith(
        image_.bacs.data(), image_.bacs.size(), image_.bacsi.data(), image_.bacsi.size(),
        {{qev::IndexSectionId::FreeTextRows, rows}});
    writeBytes(indexPath(), index);
  }
  std::vector<uint8_t> rowsSection() const {
    return qevbuild::buildFreeTextRows(image_.bacs.data(), image_.bacs.size(),
                                       qevbuild::indexPostingsOf(image_.bacs.data(), image_.bacs.size()));
  }
  // Whether the data set opens with its index in use and its record texts
  // read from it.
  bool rowsInUse() {
    qev::resetEngineState();
    SetDataPath(dir_.path().c_str());
    SearchRec q = lookupRequest("ZQXJ,X=A");
    long flags = 0;
    BankGetFirst(&q, &flags);
    return qev::hasSearchIndex(processWideSet()) && qev::candidateRowsOf(processWideSet()) != nullptr;
  }
};

// Every part of the free-text path alone, and all together, answers as the
// plain scan does, lookup strings and field requests, under every flag.
TEST_F(FreeTextScans, EveryPartAnswersAsThePlainScan) {
  ASSERT_TRUE(rowsInUse());
  const std::vector<Switches> parts(std::begin(kParts), std::end(kParts));
  for (const char *text : kTexts)
    for (long flags : {0L, 16L, 1L, 17L}) {
      const std::string lookup = std::string(text) + ",X=A";
      expectSameAsPlain(lookup + " flags " + std::to_string(flags),
                        [&](std::vector<std::string> *out) { runSearch(lookupRequest(lookup.c_str()), flags, -1, out); },
                        parts);
      expectSameAsPlain(std::string("field text ") + text + " flags " + std::to_string(flags),
                        [&](std::vector<std::string> *out) { runSearch(textRequest(text), flags, -1, out); }, parts);
    }
}

// A search stopped part of the way and another run, then the first again
// from its start, and the same search twice over without anything between:
// each step as the plain scan gives it.  The cursor a search leaves must not
// answer for the next one.
TEST_F(FreeTextScans, SearchesStoppedResumedAndRepeated) {
  struct Scenario {
    const char *first, *between;
    int stopAfter;
    bool fields;
  };
  const Scenario scenarios[] = {
      {"HIGH STREET 1", "PARK ROAD 12", 3, false}, {"HIGH", "HIGH", 40, false},   {"HIGH", "UNIT 3", 1, true},
      {"0113 24", "HIGH STREET 1", 5, true},       {"ISLAND BANK YORK", "ZQXJ", 2, false},
      {"WEST", "H?GH", 7, true},                   {"4001", "4001", 2, false},
  };
  for (const Scenario &c : scenarios) {
    const auto request = [&](const char *text) {
      return c.fields ? textRequest(text) : lookupRequest((std::string(text) + ",X=A").c_str());
    };
    expectSameAsPlain(std::string(c.first) + " stopped for " + c.between, [&](std::vector<std::string> *out) {
      runSearch(request(c.first), 0, c.stopAfter, out);
      runSearch(request(c.between), 0, -1, out);
      runSearch(request(c.first), 0, -1, out);
      runSearch(request(c.first), 0, -1, out);
      runSearch(request(c.first), 17, c.stopAfter, out);
      runSearch(request(c.first), 0, -1, out);
    });
  }
}

// The step after a budget spent: a field request walks the directory in
// stretches of a thousand failed candidates; a jump or a validation between
// its steps leaves it where it was, and a validation, which leaves a search
// of its own in the state's request, goes on from there.
TEST_F(FreeTextScans, StepsBetweenOtherCalls) {
  expectSameAsPlain("a text with calls between its steps", [&](std::vector<std::string> *out) {
    SearchRec q = textRequest("PARK ROAD 12");
    long flags = 0;
    long r = BankGetFirst(&q, &flags);
    out->push_back(step(r));
    for (int n = 0; (r == QEV_OK || r == QEV_SEARCH_MORE) && n < 5000; ++n) {
      if (n % 3 == 0) out->push_back("jump " + std::to_string(JumpToRecord(2 + n)));
      char to[16];
      if (n % 4 == 1) out->push_back("redirect " + std::to_string(GetFirstRedirect(std::strcpy(to, "200007"))));
      if (n % 7 == 5) {
        char sortCode[16], account[16];
        long type = 0;
        const long v = ValidateAccount(std::strcpy(sortCode, "200007"), std::strcpy(account, "12345678"), &type);
        out->push_back("validate " + std::to_string(v) + " " + std::to_string(type));
      }
      r = BankGetNext();
      out->push_back(step(r));
    }
  });
}

// Sessions and the process-wide state on one thread, each walking a
// free-text search of its own a step at a time in turn: each walk is what
// it is alone, and what it is without the index.
TEST_F(FreeTextScans, SessionsInterleavedOnOneThread) {
  const char *const texts[] = {"HIGH STREET 1,X=A", "HIGH,X=A", "PARK ROAD 12,X=A"};
  struct Walker {
    Walker(qev_session *s, const SearchRec &request) : session(s), q(request) {}
    qev_session *session;  // null: the process-wide state
    SearchRec q;
    long r = QEV_SEARCH_MORE;
    bool started = false;
    std::vector<std::string> steps;
    bool step() {
      if (started && r != QEV_OK && r != QEV_SEARCH_MORE) return false;
      long flags = 0;
      if (!started) {
        started = true;
        r = session ? qev_search_first(session, &q, &flags) : BankGetFirst(&q, &flags);
      } else {
        r = session ? qev_search_next(session) : BankGetNext();
      }
      BankRec b;
      std::memset(&b, 0, sizeof b);
      if (r == QEV_OK && session)
        qev_bank_record(session, &b);
      else if (r == QEV_OK)
        GetBankRecord(&b);
      steps.push_back(std::to_string(r) + " " + std::string(reinterpret_cast<const char *>(&b), sizeof b));
      return true;
    }
  };
  const auto walkAlone = [&](const char *text, const Switches &s) {
    qev::resetEngineState();
    SetDataPath(dir_.path().c_str());
    setSwitches(s);
    Walker w(nullptr, lookupRequest(text));
    while (w.step()) {
    }
    setSwitches(kAll);
    return w.steps;
  };
  std::vector<std::vector<std::string>> alone;
  for (const char *text : texts) {
    alone.push_back(walkAlone(text, kAll));
    EXPECT_EQ(alone.back(), walkAlone(text, kPlain)) << text;
  }
  qev::resetEngineState();
  SetDataPath(dir_.path().c_str());
  long opened = 0;
  qev_session *one = qev_open(dir_.path().c_str(), &opened), *two = qev_open(dir_.path().c_str(), &opened);
  ASSERT_NE(one, nullptr);
  ASSERT_NE(two, nullptr);
  Walker walkers[3] = {Walker(one, lookupRequest(texts[0])), Walker(nullptr, lookupRequest(texts[1])),
                       Walker(two, lookupRequest(texts[2]))};
  for (bool going = true; going;) {
    going = false;
    for (Walker &w : walkers) going = w.step() || going;
  }
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(walkers[i].steps, alone[i]) << texts[i];
  qev_close(one);
  qev_close(two);
}

// A section of record texts that breaks a rule of its layout is not used:
// the index stays in use for everything else, and every answer is the plain
// scan's.
TEST_F(FreeTextScans, SectionsThatBreakTheirLayoutAreRefused) {
  const std::vector<uint8_t> good = rowsSection();
  ASSERT_GT(good.size(), qev::kFreeTextRowsHeader + qev::kFreeTextSlots * qev::kFreeTextSlotBytes);
  putIndexWithRows(good);
  ASSERT_TRUE(rowsInUse()) << "the section as built";
  const auto u32 = [](const std::vector<uint8_t> &b, size_t at) { return static_cast<uint32_t>(qev::le32(&b[at])); };
  const auto put = [](std::vector<uint8_t> &b, size_t at, uint32_t v) { qev::putLe32(&b[at], static_cast<int32_t>(v)); };
  const auto slot = [](size_t s) { return qev::kFreeTextRowsHeader + s * qev::kFreeTextSlotBytes; };
  // A slot kept by a dictionary of two entries or more, and of them one a
  // byte wide; and one by id.
  const size_t none = qev::kFreeTextSlots;
  size_t byDictionary = none, narrow = none, byId = none;
  for (size_t s = 0; s < qev::kFreeTextSlots; ++s) {
    const bool dictionary = good[slot(s) + 1] == qev::kSlotByDictionary && u32(good, slot(s) + 8) >= 2;
    if (dictionary && byDictionary == none) byDictionary = s;
    if (dictionary && good[slot(s)] == 1 && narrow == none) narrow = s;
    if (good[slot(s) + 1] == qev::kSlotById && byId == none) byId = s;
  }
  ASSERT_LT(byDictionary, none);
  ASSERT_LT(narrow, none);
  ASSERT_LT(byId, none);
  const size_t dictionary = u32(good, slot(byDictionary) + 4);
  struct Case {
    const char *why;
    std::function<void(std::vector<uint8_t> &)> change;
  };
  const Case cases[] = {
      {"another format", [&](std::vector<uint8_t> &b) { put(b, 0, qev::kFreeTextRowsFormat + 1); }},
      {"another number of records", [&](std::vector<uint8_t> &b) { put(b, 4, u32(b, 4) + 1); }},
      {"another number of texts", [&](std::vector<uint8_t> &b) { put(b, 8, u32(b, 8) - 1); }},
      {"rows longer than the section holds", [&](std::vector<uint8_t> &b) { put(b, 12, u32(b, 12) + 1); }},
      {"a slot fewer", [&](std::vector<uint8_t> &b) { put(b, 16, qev::kFreeTextSlots - 1); }},
      {"rows beginning past the section", [&](std::vector<uint8_t> &b) { put(b, 20, static_cast<uint32_t>(b.size()) + 4); }},
      {"rows beginning in the descriptors", [&](std::vector<uint8_t> &b) { put(b, 20, 8); }},
      {"a slot four bytes wide", [&](std::vector<uint8_t> &b) { b[slot(byDictionary)] = 4; }},
      {"a slot by id two bytes wide", [&](std::vector<uint8_t> &b) { b[slot(byId)] = 2; }},
      {"a slot of an unknown kind", [&](std::vector<uint8_t> &b) { b[slot(byDictionary) + 1] = 7; }},
      {"a slot past the end of the row", [&](std::vector<uint8_t> &b) { b[slot(byId) + 2] = b[slot(byId) + 3] = 0xF0; }},
      {"a dictionary without entries", [&](std::vector<uint8_t> &b) { put(b, slot(byDictionary) + 8, 0); }},
      {"a dictionary past the rows", [&](std::vector<uint8_t> &b) { put(b, slot(byDictionary) + 4, u32(b, 20) - 4); }},
      {"a dictionary in the descriptors", [&](std::vector<uint8_t> &b) { put(b, slot(byDictionary) + 4, 4); }},
      {"more entries than a value can name", [&](std::vector<uint8_t> &b) { put(b, slot(narrow) + 8, 257); }},
      {"a dictionary out of order",
       [&](std::vector<uint8_t> &b) {
         const uint32_t first = u32(b, dictionary), second = u32(b, dictionary + 4);
         put(b, dictionary, second);
         put(b, dictionary + 4, first);
       }},
      {"a section cut short", [&](std::vector<uint8_t> &b) { b.resize(b.size() - 1); }},
      {"a section of its header alone", [&](std::vector<uint8_t> &b) { b.resize(qev::kFreeTextRowsHeader); }},
  };
  for (const Case &c : cases) {
    std::vector<uint8_t> bad = good;
    c.change(bad);
    putIndexWithRows(bad);
    EXPECT_FALSE(rowsInUse()) << c.why;
    EXPECT_TRUE(qev::hasSearchIndex(processWideSet())) << c.why << ": the index itself is in use";
    for (const char *text : {"HIGH STREET 1", "0113 24", "4001", "H?GH"}) {
      const std::string lookup = std::string(text) + ",X=A";
      expectSameAsPlain(std::string(c.why) + ": " + lookup,
                        [&](std::vector<std::string> *out) { runSearch(lookupRequest(lookup.c_str()), 0, -1, out); });
    }
    expectSameAsPlain(std::string(c.why) + ": N=HIGH*",
                      [&](std::vector<std::string> *out) { runSearch(lookupRequest("N=HIGH*"), 0, -1, out); });
  }
}

// Row values the index cannot say (past a dictionary, past the index's
// texts, or marked not kept) are decoded from the record: every key is the
// record's own, and the answers are the plain scan's.
TEST_F(FreeTextScans, ValuesTheIndexCannotSayAreDecoded) {
  std::vector<uint8_t> rows = rowsSection();
  const auto u32 = [&](size_t at) { return static_cast<uint32_t>(qev::le32(&rows[at])); };
  const size_t rowBytes = u32(12), rowsAt = u32(20), records = u32(4);
  // Every third record: each slot's value made one no row should hold.
  for (size_t rec = 3; rec <= records; rec += 3)
    for (size_t s = 0; s < qev::kFreeTextSlots; ++s) {
      const uint8_t *d = &rows[qev::kFreeTextRowsHeader + s * qev::kFreeTextSlotBytes];
      const uint8_t width = d[0];
      const size_t column = d[2] | d[3] << 8;
      uint32_t v = 0;
      if (d[1] == qev::kSlotById)
        v = rec % 2 ? qev::kValueNotKept : u32(8) + 5;
      else if (width > 0)
        v = (1u << (8 * width)) - 1;
      else
        continue;
      if (d[1] == qev::kSlotByDictionary && v < static_cast<uint32_t>(qev::le32(d + 8))) continue;
      for (uint8_t b = 0; b < width; ++b) rows[rowsAt + (rec - 1) * rowBytes + column + b] = static_cast<uint8_t>(v >> (8 * b));
    }
  putIndexWithRows(rows);
  ASSERT_TRUE(rowsInUse());
  const datasetType *set = processWideSet();
  for (long rec = 2; rec <= static_cast<long>(records); ++rec) {
    const uint8_t *stored = qev::fileSpan(set->bacsHandle, (rec - 1) * qev::kRecordSize, qev::kRecordSize);
    ASSERT_NE(stored, nullptr);
    const qev::Candidate kept{set, rec, stored}, decoded{nullptr, rec, stored};
    char a[qev::kCandidateText], b[qev::kCandidateText];
    for (size_t f = 0; f < qev::kTextFieldCount; ++f)
      ASSERT_STREQ(kept.key(static_cast<qev::TextField>(f), a), decoded.key(static_cast<qev::TextField>(f), b))
          << "record " << rec << " field " << f;
    ASSERT_STREQ(kept.phoneText(a), decoded.phoneText(b)) << "record " << rec;
  }
  for (const char *text : kTexts) {
    const std::string lookup = std::string(text) + ",X=A";
    expectSameAsPlain(lookup, [&](std::vector<std::string> *out) { runSearch(lookupRequest(lookup.c_str()), 0, -1, out); });
  }
}

// A damaged block of rows is found by the search that reads it, which
// decodes those records instead; the answers stay the plain scan's.
TEST_F(FreeTextScans, DamagedRowsAreDecoded) {
  std::vector<uint8_t> index;
  {
    std::FILE *f = std::fopen(indexPath().c_str(), "rb");
    ASSERT_NE(f, nullptr);
    for (int c; (c = std::fgetc(f)) != EOF;) index.push_back(static_cast<uint8_t>(c));
    std::fclose(f);
  }
  ASSERT_TRUE(rowsInUse());
  qev::IndexSection section;
  ASSERT_TRUE(qev::findIndexSection(processWideSet(), qev::IndexSectionId::FreeTextRows, &section));
  // A byte of the rows three quarters in: the index's data begins where its
  // block table ends.
  const size_t dataAt = index.size() - (section.at + section.bytes);
  index[dataAt + section.at + section.bytes * 3 / 4] ^= 0x10;
  writeBytes(indexPath(), index);
  for (const char *text : {"HIGH", "0113 24", "WEST"}) {
    const std::string lookup = std::string(text) + ",X=A";
    expectSameAsPlain(lookup, [&](std::vector<std::string> *out) { runSearch(lookupRequest(lookup.c_str()), 0, -1, out); });
  }
  qev::resetEngineState();
  SetDataPath(dir_.path().c_str());
  std::vector<std::string> steps;
  runSearch(lookupRequest("HIGH,X=A"), 0, -1, &steps);
  EXPECT_FALSE(qev::hasSearchIndex(processWideSet())) << "the scan read the damaged block: the index is off";
}

// The record texts take at most 60 bytes a branch of the index, on the
// sample and on the directory here.
TEST_F(FreeTextScans, RowsWithinTheirShareOfTheIndex) {
  const qevbuild::CompileInputs in = sampleInputs();
  qevbuild::DatasetImage sample;
  std::vector<std::string> errors;
  ASSERT_TRUE(qevbuild::compileDataSet(in, &sample, &errors));
  for (const qevbuild::DatasetImage *im : {&sample, &image_}) {
    const size_t records = im->bacs.size() / qev::kRecordSize;
    const std::vector<uint8_t> rows = qevbuild::buildFreeTextRows(
        im->bacs.data(), im->bacs.size(), qevbuild::indexPostingsOf(im->bacs.data(), im->bacs.size()));
    ASSERT_FALSE(rows.empty());
    EXPECT_LE(rows.size(), 60 * records) << rows.size() << " bytes for " << records << " records";
  }
}

}  // namespace
}  // namespace qevtest
