// Presenting from the texts the search index carries against the plain way:
// every record of the sample and of generated directories (empty texts and
// texts that fill their fields, the words capitalisation treats apart,
// Irish, closed and redirected branches, banks named from the record and
// from the bank-code index, stored bytes no writer makes) presents the same
// bytes through the process-wide functions and through a session, with the
// index's texts and without them; texts the state holds that are not the
// stored ones, a tight budget and hostile sections change nothing either.
#include <filesystem>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bank_code_index.h"
#include "branch_texts_builder.h"
#include "compile.h"
#include "core/engine_state.h"
#include "format/format.h"
#include "format/reader.h"
#include "present/branch_texts_format.h"
#include "present/presentation.h"
#include "qevbank.h"
#include "qevbank_session.h"
#include "search/branch_texts_section.h"
#include "search/search_index.h"
#include "search_index_builder.h"
#include "search_index_file.h"
#include "search_indexes.h"
#include "state/registry.h"
#include "support/test_support.h"
#include "tuning.h"

namespace {

using qevbuild::BranchRecord;
using qevtest::TempDir;

// The five records as bytes, one after another.
std::string fiveRecords(const BankRec &b, const BACSRec &ba, const CHAPSRec &ch, const CCCCRec &cc, const FPSRec &f) {
  std::string s;
  s.append(reinterpret_cast<const char *>(&b), sizeof b);
  s.append(reinterpret_cast<const char *>(&ba), sizeof ba);
  s.append(reinterpret_cast<const char *>(&ch), sizeof ch);
  s.append(reinterpret_cast<const char *>(&cc), sizeof cc);
  s.append(reinterpret_cast<const char *>(&f), sizeof f);
  return s;
}

// The current record of the process-wide state, presented.
std::string processWideRecords() {
  BankRec b;
  BACSRec ba;
  CHAPSRec ch;
  CCCCRec cc;
  FPSRec f;
  std::memset(&b, 'x', sizeof b);
  std::memset(&ba, 'x', sizeof ba);
  std::memset(&ch, 'x', sizeof ch);
  std::memset(&cc, 'x', sizeof cc);
  std::memset(&f, 'x', sizeof f);
  GetBankRecord(&b);
  GetBACSRecord(&ba);
  GetCHAPSRecord(&ch);
  GetCCCCRecord(&cc);
  GetFPSRecord(&f);
  return fiveRecords(b, ba, ch, cc, f);
}

// The current record of a session, all five at once and one by one.
std::string sessionRecords(qev_session *s) {
  qev_branch_records all;
  std::memset(&all, 'x', sizeof all);
  qev_present_branch(s, &all);
  std::string out = fiveRecords(all.bank, all.bacs, all.chaps, all.cccc, all.fps);
  std::memset(&all, 'y', sizeof all);
  qev_bank_record(s, &all.bank);
  qev_bacs_record(s, &all.bacs);
  qev_chaps_record(s, &all.chaps);
  qev_cccc_record(s, &all.cccc);
  qev_fps_record(s, &all.fps);
  EXPECT_EQ(fiveRecords(all.bank, all.bacs, all.chaps, all.cccc, all.fps), out) << "one by one as all at once";
  return out;
}

// Every record of the data set in `dir`, by key from 1 (the version record
// and the end marker too).
struct Presentations {
  std::vector<std::string> processWide, session;
};
Presentations everyRecord(const std::string &dir, bool fromIndex) {
  qev::tuning.presentFromIndex = fromIndex;
  qev::resetEngineState();
  SetDataPath(dir.c_str());
  long rc = 0;
  qev_session *s = qev_open(dir.c_str(), &rc);
  EXPECT_NE(s, nullptr) << rc;
  Presentations p;
  for (long key = 1; JumpToRecord(key) == QEV_OK; ++key) {
    p.processWide.push_back(processWideRecords());
    EXPECT_EQ(qev_jump(s, key), QEV_OK) << key;
    p.session.push_back(sessionRecords(s));
  }
  qev_close(s);
  qev::tuning.presentFromIndex = true;
  return p;
}

// The record and the byte of the first difference.
std::string firstDifference(const std::vector<std::string> &a, const std::vector<std::string> &b) {
  if (a.size() != b.size()) return std::to_string(a.size()) + " records beside " + std::to_string(b.size());
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) {
      size_t at = 0;
      while (a[i][at] == b[i][at]) ++at;
      return "record key " + std::to_string(i + 1) + ", byte " + std::to_string(at) + ": '" + a[i].substr(at, 40) +
             "' beside '" + b[i].substr(at, 40) + "'";
    }
  return "";
}

void expectSameBothWays(const std::string &dir, const std::string &what) {
  const Presentations plain = everyRecord(dir, false), carried = everyRecord(dir, true);
  ASSERT_GT(plain.processWide.size(), 2u) << what;
  EXPECT_EQ(firstDifference(carried.processWide, plain.processWide), "") << what << ", process-wide";
  EXPECT_EQ(firstDifference(carried.session, plain.session), "") << what << ", session";
  EXPECT_EQ(firstDifference(carried.session, plain.processWide), "") << what << ", session beside process-wide";
}

// How many records of the data set in `dir` have every display text
// carried (and so copied, not made).
long recordsCarriedWhole(const std::string &dir) {
  qev::resetEngineState();
  SetDataPath(dir.c_str());
  long whole = 0;
  for (long key = 1; JumpToRecord(key) == QEV_OK; ++key) {
    tlsType *S = &qev::UNIXtls;
    qev::Presenting p(S, qev::branchTextsOf(S->set));
    BankRec b;
    std::memset(&b, ' ', sizeof b);
    const uint8_t widths[qev::kDisplayTexts] = {27, 30, 30, 35, 35, 105, 20, 70, 65, 60, 60, 30, 30};
    char *const fields[qev::kDisplayTexts] = {b.ShortBranchTitle, b.MajorLocationName, b.MinorLocationName,
                                              b.BranchName,       b.BranchName2,       b.FullBranchTitle,
                                              b.OwnerBankShortName, b.OwnerBankFullName, b.Property,
                                              b.Street,           b.Locality,          b.Town,
                                              b.County};
    if (qev::copyCarriedTexts(p.carried, fields, widths) == (1u << qev::kDisplayTexts) - 1) ++whole;
  }
  return whole;
}

// ---- The generated directory ------------------------------------------------------

// Words and marks capitalisation treats apart, and plain ones.
const char *const kWords[] = {
    "OF",    "AND",  "THE",    "MC",      "MCDONALD", "PO BOX", "DIY",       "TSB",   "UK",       "(UK)",
    "GB",    "(GB)", "PLC",    "VIII",    "VII",      "III",    "VI",        "IV",    "IX",       "XI",
    "XII",   "II",   "TV",     "ST.",     "MARY'S",   "O'BRIEN", "1ST",      "10",    "A.B.C.",   "-",
    "STOKE-ON-TRENT", "/", ",", "&",      "EMCEE",    "HIGH",   "STREET",    "BANK",  "LEEDS",    "ROAD",
    "(LONDON)", "'S", "12-14",  "NORTH",  "HOUSE",    "SQUARE", "CO-OPERATIVE", "LTD", "NATIONAL", "WESTMINSTER"};

class Random {
 public:
  explicit Random(unsigned seed) : seed_(seed) {}
  unsigned operator()(unsigned n) {
    seed_ = seed_ * 1103515245u + 12345u;
    return (seed_ >> 16) % n;
  }

 private:
  unsigned seed_;
};

// A text of the words, at most `most` characters; every so often empty, or
// filling the field to its last character.
std::string words(Random &next, size_t most) {
  const unsigned kind = next(10);
  if (kind == 0) return "";
  std::string t;
  const size_t want = kind == 1 ? most : 1 + next(static_cast<unsigned>(most));
  while (t.size() < want) {
    std::string w = kWords[next(sizeof kWords / sizeof *kWords)];
    if (!t.empty()) w = (next(6) == 0 ? "" : " ") + w;
    t += w;
  }
  if (t.size() > most) t.resize(most);
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}

int32_t date(Random &next) { return qevbuild::dateNumber(1 + static_cast<int>(next(28)), 1 + static_cast<int>(next(12)), 1900 + static_cast<int>(next(130))); }

// Branches of every kind: the texts above at every length, banks named by
// the record itself, by another bank's record and by no record at all,
// Irish branches with and without their fax numbers, closed and redirected
// branches, numbers of every encoding.
std::vector<BranchRecord> oddBranches(size_t count) {
  Random next(1234);
  std::vector<BranchRecord> out;
  for (size_t i = 0; i < count; ++i) {
    BranchRecord r = qevtest::sampleBranch(static_cast<int32_t>(100000 + i * 3), "");
    const bool empty = i % 23 == 0;
#define QEV_TEXT(name, most) r.name = empty ? "" : words(next, most);
    QEV_TEXT(shortBranchTitle, 27)
    QEV_TEXT(majorLocationName, 30)
    QEV_TEXT(minorLocationName, 30)
    QEV_TEXT(branchName, 35)
    QEV_TEXT(branchName2, 35)
    QEV_TEXT(fullBranchTitle, 105)
    QEV_TEXT(property, 65)
    QEV_TEXT(street, 60)
    QEV_TEXT(locality, 60)
    QEV_TEXT(town, 30)
    QEV_TEXT(county, 30)
#undef QEV_TEXT
    // Eight banks, each with its own names, and some branches whose record
    // names their bank otherwise.
    const int32_t bank = static_cast<int32_t>(next(8));
    r.ownerBankCode = 4000 + bank;
    r.ownerBankShortName = empty ? "" : std::string("BANK ") + kWords[bank * 3] + " UK";
    r.ownerBankFullName = empty ? "" : std::string("THE ") + kWords[bank * 5 % 50] + " BANK OF " + kWords[bank + 20] + " PLC";
    if (i % 17 == 5) r.ownerBankFullName = words(next, 70);
    r.bankBIC = i % 11 == 0 ? "" : i % 13 == 0 ? "AB" : "NEXBGB2L";
    r.branchBIC = i % 9 == 0 ? "" : "X1";
    r.centralBankCountryCode = i % 5 == 0 ? "" : "GB";
    r.supervisoryBody = i % 4 == 0 ? "" : "A";
    r.branchTypeIndicator = i % 3 == 0 ? "M" : "";
    r.postcode = i % 19 == 0 ? "" : i % 7 == 0 ? "W1A 1AA" : "LS1 6HD";
    r.subBranchSuffix = static_cast<int32_t>(next(100));
    r.mainBranchSortCode = i % 6 == 0 ? 0 : static_cast<int32_t>(next(1000000));
    r.stdCode = i % 8 == 0 ? 0 : i % 8 == 1 ? -353 : i % 8 == 2 ? 20 : i % 8 == 3 ? 19467 : 113;
    r.phone = i % 5 == 0 ? 0 : i % 5 == 1 ? -10123456 : 2440000 + static_cast<int32_t>(i);
    // Irish branches carry their fax in the section fields.
    r.bacsStatus = i % 4 == 0 ? "I" : i % 4 == 1 ? "M" : i % 4 == 2 ? "" : "Z";
    r.bacsSettlementSection = i % 3 == 0 ? 0 : i % 3 == 1 ? 1234567 : -2841;  // a long code splits
    r.bacsSettlementSubSection = i % 5 == 0 ? 0 : 123456 + static_cast<int32_t>(i);
    // Closed and redirected branches.
    if (i % 10 == 0) {
      r.deletedDate = date(next);
      r.bacsClosedClearing = date(next);
      r.chapsPClosedClearing = date(next);
      r.chapsEClosedClearing = date(next);
      r.CCCCClosedClearing = date(next);
      r.extension.FPSClosedClearing = date(next);
    }
    if (i % 12 == 0) {
      r.bacsRedirectToSortCode = 100000 + static_cast<int32_t>(next(1000));
      r.bacsRedirectedFromFlag = "Y";
      r.extension.FPSRedirectToSortCode = 100003;
      r.extension.FPSRedirectedFromFlag = 'R';
    }
    r.bacsLastChange = i % 2 ? date(next) : 0;
    r.chapsPLastChange = date(next);
    r.CCCCLastChange = date(next);
    // Settlement and handling banks: the owning one, another bank of the
    // directory, a bank no record names, or none.
    auto someBank = [&](unsigned k) {
      switch (k % 5) {
        case 0: return r.ownerBankCode;
        case 1: return 4000 + static_cast<int32_t>(next(8));
        case 2: return static_cast<int32_t>(900 + next(3));
        case 3: return 0;
        default: return 4000 + bank;
      }
    };
    r.bacsSettlementBank = someBank(next(5));
    r.bacsHandlingBank = someBank(next(5));
    r.bacsHandlingBankStream = static_cast<int32_t>(next(3));
    r.bacsAccountNumberedFlag = i % 2 ? "Y" : "N";
    r.bacsDDIVoucherFlag = i % 3 ? "Y" : "";
    r.bacsAllowed = i % 4 == 0 ? 0 : i % 4 == 1 ? 101 : 111111;
    r.chapsPStatus = i % 3 ? "D" : "";
    r.chapsPSettlementBank = someBank(next(5));
    r.chapsEStatus = "I";
    r.chapsELastChange = date(next);
    r.chapsEEuroRoutingBICBank = i % 2 ? "NEXBGB2L" : "";
    r.chapsEEuroRoutingBICBranch = i % 2 ? "XXX" : "";
    r.chapsEEuroSettlementMember = someBank(next(5));
    r.chapsEReturnIndicator = i % 2 ? 'R' : ' ';
    r.CCCCStatus = "M";
    r.CCCCSettlementBank = someBank(next(5));
    r.CCCCDebitAgencySortCode = i % 3 ? 0 : 200000 + static_cast<int32_t>(i);
    r.CCCCReturnIndicator = i % 2 ? 'R' : ' ';
    r.extension.StdCode2 = i % 3 ? 0 : i % 2 ? 1904 : -12345678;
    r.extension.Phone2 = i % 3 ? 0 : 612345;
    r.extension.ccccGBNIIndicator = i % 2 ? 'G' : 'N';
    r.extension.FPSStatus = i % 3 ? 'M' : ' ';
    r.extension.FPSLastChange = date(next);
    r.extension.FPSSettlementBankConnection = static_cast<uint8_t>(i % 4 == 0 ? 0 : i % 4 == 1 ? 7 : i % 4 == 2 ? 12 : 200);
    r.extension.FPSSettlementBank = someBank(next(5));
    r.extension.FPSHandlingBankConnection = static_cast<uint8_t>(next(3) * 9);
    r.extension.FPSHandlingBank = someBank(next(5));
    r.extension.FPSAccountNumberedFlag = i % 3 == 0 ? 'Y' : i % 3 == 1 ? 'N' : 'X';
    r.extension.FPSAgencyType = i % 2 ? 'D' : ' ';
    out.push_back(r);
  }
  return out;
}

class CarriedTexts : public qevtest::EngineTest {
 protected:
  static constexpr size_t kRoomy = 100000;
  void TearDown() override {
    qev::tuning.presentFromIndex = true;
    EngineTest::TearDown();
  }
  // Builds the pair of `branches` (the writer refuses a generated text
  // whose packing ends on the byte 0x20: such a text loses its last
  // character) with its search tables.
  void build(std::vector<BranchRecord> branches, int32_t version = 2000) {
    qevbuild::DatasetSource s;
    s.formatVersion = version;
    s.withExtension = version >= 1001;
    for (BranchRecord &r : branches) {
      uint8_t packed[qev::kRecordSize];
      std::string error;
      for (int tries = 0; !qevbuild::packBranchRecord(r, packed, &error) && tries < 20; ++tries) {
        for (std::string *t : {&r.shortBranchTitle, &r.majorLocationName, &r.minorLocationName, &r.branchName,
                               &r.branchName2, &r.fullBranchTitle, &r.property, &r.street, &r.locality, &r.town,
                               &r.county, &r.ownerBankFullName, &r.ownerBankShortName})
          if (error.find("0x20") != std::string::npos && !t->empty()) t->pop_back();
      }
    }
    s.branches = std::move(branches);
    std::string error;
    ASSERT_TRUE(qevbuild::addBankCodeIndex(&s, &error)) << error;
    ASSERT_TRUE(qevbuild::addSearchTables(s, {}, {}, &error)) << error;
    image_ = qevtest::build(s);
  }
  // The pair with the index the compiler writes, or with one whose branch
  // texts have room for every text.
  void writeWithIndex() {
    qevtest::writeImage(image_, dir_);
    std::string error;
    ASSERT_TRUE(qevbuild::writeSearchIndex(image_.bacs, image_.bacsi, dir_.path(), &error)) << error;
  }
  void writeWithRoomyIndex() { writeIndexWith(section(kRoomy)); }
  // The index of the pair with `section` as its branch texts.
  void writeIndexWith(const std::vector<uint8_t> &section) {
    qevtest::writeImage(image_, dir_);
    const std::vector<qevbuild::IndexSectionBytes> sections = {{qev::IndexSectionId::BranchTexts, section}};
    qevtest::writeBytes(dir_.file("bacsx.qev"),
                        qevbuild::buildSearchIndexWith(image_.bacs.data(), image_.bacs.size(), image_.bacsi.data(),
                                                       image_.bacsi.size(), sections));
  }
  std::vector<uint8_t> section(size_t budget = qevbuild::kBranchTextsBudget) const {
    return qevbuild::buildBranchTexts(image_.bacs.data(), image_.bacs.size(), image_.bacsi.data(),
                                      image_.bacsi.size(), budget);
  }
  long records() const { return static_cast<long>(image_.bacs.size() / qev::kRecordSize); }

  qevbuild::DatasetImage image_;
  TempDir dir_;
};

TEST_F(CarriedTexts, SampleEveryRecordBothWays) {
  const qevbuild::CompileInputs in = qevtest::sampleInputs();
  std::vector<std::string> errors;
  ASSERT_TRUE(qevbuild::compileDataSet(in, &image_, &errors)) << (errors.empty() ? "" : errors[0]);
  writeWithIndex();
  // The sample's index is near half its pair without the texts: the texts
  // of many records, not all, fit the rest of that budget.
  EXPECT_GT(recordsCarriedWhole(dir_.path()), records() / 4) << "the texts that fit the budget come from the index";
  EXPECT_TRUE(qevbuild::checkSearchIndex(image_.bacs, image_.bacsi, dir_.path()).empty()) << "the compiler's index";
  expectSameBothWays(dir_.path(), "the sample");
  writeWithRoomyIndex();
  EXPECT_EQ(recordsCarriedWhole(dir_.path()), records()) << "every record's texts come from the index";
  expectSameBothWays(dir_.path(), "the sample, every text carried");
}

TEST_F(CarriedTexts, OddBranchesEveryRecordBothWays) {
  build(oddBranches(1500));
  writeWithRoomyIndex();
  EXPECT_EQ(recordsCarriedWhole(dir_.path()), records());
  expectSameBothWays(dir_.path(), "generated branches");
  writeWithIndex();
  expectSameBothWays(dir_.path(), "generated branches, the compiler's index");
}

TEST_F(CarriedTexts, DataSetWithoutExtensionAreaBothWays) {
  build(oddBranches(300), 1000);
  writeWithRoomyIndex();
  EXPECT_EQ(recordsCarriedWhole(dir_.path()), records());
  expectSameBothWays(dir_.path(), "format 1000");
}

// Stored bytes no writer makes: every text field of every record random
// (zero and space bytes inside texts and before them, any six-bit
// character), the one-byte fields included.
TEST_F(CarriedTexts, StoredBytesOfEveryKindBothWays) {
  build(oddBranches(600));
  Random next(77);
  const size_t records = image_.bacs.size() / qev::kRecordSize;
  for (size_t rec = 1; rec + 1 < records; ++rec) {
    uint8_t *r = &image_.bacs[rec * qev::kRecordSize];
    for (size_t f = 0; f < qev::kBranchFieldCount; ++f) {
      const qev::FieldInfo &info = qev::kBranchFields[f];
      if (info.kind != qev::FieldKind::Crushed) continue;
      const unsigned kind = next(4);
      for (size_t b = 0; b < info.width; ++b) {
        const unsigned v = next(256);
        r[info.offset + b] = kind == 0 ? static_cast<uint8_t>(v) : v < 30 ? 0x00 : v < 60 ? 0x20 : static_cast<uint8_t>(v);
      }
    }
  }
  writeWithRoomyIndex();
  EXPECT_EQ(recordsCarriedWhole(dir_.path()), static_cast<long>(records));
  expectSameBothWays(dir_.path(), "random stored texts");
}

// The row of a record serves only the texts it was made from: the state's
// texts changed after the jump are presented from the state, both ways the
// same.
TEST_F(CarriedTexts, TextsOtherThanTheStoredOnesAreMadeFromTheState) {
  build(oddBranches(50));
  writeWithRoomyIndex();
  qev::resetEngineState();
  SetDataPath(dir_.path().c_str());
  struct Change {
    const char *what;
    size_t at;  // in CrushRec
  };
  const Change changes[] = {{"a location name", offsetof(CrushRec, majorLocationName)},
                            {"the street", offsetof(CrushRec, street) + 2},
                            {"the owning bank's short name", offsetof(CrushRec, ownerBankShortName)},
                            {"the owning bank's full name", offsetof(CrushRec, ownerBankFullName) + 5},
                            {"the short title", offsetof(CrushRec, shortBranchTitle) + 20}};
  for (long key = 2; key < 40; ++key)
    for (const Change &c : changes) {
      std::string presented[2];
      for (int fromIndex = 0; fromIndex < 2; ++fromIndex) {
        qev::tuning.presentFromIndex = fromIndex == 1;
        ASSERT_EQ(JumpToRecord(key), QEV_OK);
        reinterpret_cast<uint8_t *>(&qev::UNIXtls.crushed)[c.at] ^= 0x05;
        presented[fromIndex] = processWideRecords();
      }
      EXPECT_EQ(presented[1], presented[0]) << c.what << " changed in record " << key;
    }
}

// A budget too small for every text: the least used are left to the plain
// way, and the section keeps within it.
TEST_F(CarriedTexts, TightBudgetLeavesTextsToThePlainWay) {
  build(oddBranches(800));
  for (size_t budget : {size_t{45}, size_t{60}, size_t{80}}) {
    const std::vector<uint8_t> s = section(budget);
    EXPECT_LE(s.size(), budget * static_cast<size_t>(records())) << budget;
    writeIndexWith(s);
    const long whole = recordsCarriedWhole(dir_.path());
    EXPECT_LT(whole, records()) << "a budget of " << budget << " leaves some texts out";
    expectSameBothWays(dir_.path(), "a budget of " + std::to_string(budget));
  }
  writeWithRoomyIndex();
  EXPECT_EQ(recordsCarriedWhole(dir_.path()), records()) << "a budget with room for every text";
}

// Sections whose counts, offsets or lengths do not hold: never read past
// the section, and every text that cannot be what the row says is made the
// plain way.
TEST_F(CarriedTexts, HostileSectionsPresentAsThePlainWay) {
  build(oddBranches(200));
  const std::vector<uint8_t> good = section(kRoomy);
  const uint32_t rows = static_cast<uint32_t>(qev::le32(&good[0])), banks = static_cast<uint32_t>(qev::le32(&good[4]));
  const uint32_t pool = static_cast<uint32_t>(qev::le32(&good[8]));
  const size_t banksAt = qev::kBranchTextsHeader + rows * qev::kBranchTextsRow;
  const size_t poolAt = banksAt + banks * qev::kBankNamesEntry;
  auto put32 = [](std::vector<uint8_t> &b, size_t at, uint32_t v) { qev::putLe32(&b[at], static_cast<int32_t>(v)); };
  auto put24 = [](std::vector<uint8_t> &b, size_t at, uint32_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
    b[at + 2] = static_cast<uint8_t>(v >> 16);
  };
  struct Case {
    const char *why;
    std::function<void(std::vector<uint8_t> &)> change;
    bool used;  // the section still serves the records it can
  };
  const Case cases[] = {
      {"a row too few", [&](std::vector<uint8_t> &b) { put32(b, 0, rows - 1); }, false},
      {"a row too many", [&](std::vector<uint8_t> &b) { put32(b, 0, rows + 1); }, false},
      {"banks beyond the section", [&](std::vector<uint8_t> &b) { put32(b, 4, 0xFFFFFFF0u); }, false},
      {"a pool longer than the section", [&](std::vector<uint8_t> &b) { put32(b, 8, pool + 1); }, false},
      {"an empty pool", [&](std::vector<uint8_t> &b) { put32(b, 8, 0); }, false},
      {"another number of texts a row", [&](std::vector<uint8_t> &b) { put32(b, 12, 12); }, false},
      {"offsets past the pool",
       [&](std::vector<uint8_t> &b) {
         for (size_t r = 0; r < rows; ++r) put24(b, qev::kBranchTextsHeader + r * qev::kBranchTextsRow + 3 * (r % 13), pool + r);
       },
       true},
      {"texts not carried",
       [&](std::vector<uint8_t> &b) {
         for (size_t r = 0; r < rows; r += 2)
           for (size_t f = 0; f < qev::kDisplayTexts; ++f)
             put24(b, qev::kBranchTextsHeader + r * qev::kBranchTextsRow + 3 * f, qev::kNotCarried);
       },
       true},
      {"lengths past their fields",
       [&](std::vector<uint8_t> &b) {
         for (size_t at = poolAt + 1; at < b.size(); at += 1 + good[at]) b[at] = 0xFF;
       },
       true},
      {"the last text's length past the pool",
       [&](std::vector<uint8_t> &b) {
         size_t last = poolAt + 1;
         for (size_t at = last; at < b.size(); at += 1 + good[at]) last = at;
         b[last] = static_cast<uint8_t>(good[last] + 1);
       },
       true},
      {"bank names past the pool",
       [&](std::vector<uint8_t> &b) {
         for (size_t e = 0; e < banks; ++e) put24(b, banksAt + e * qev::kBankNamesEntry + 4, pool + 9);
       },
       true},
  };
  for (const Case &c : cases) {
    std::vector<uint8_t> bad = good;
    c.change(bad);
    writeIndexWith(bad);
    qev::resetEngineState();
    SetDataPath(dir_.path().c_str());
    ASSERT_EQ(JumpToRecord(2), QEV_OK);
    EXPECT_EQ(qev::branchTextsOf(qev::UNIXtls.set) != nullptr, c.used) << c.why;
    expectSameBothWays(dir_.path(), c.why);
  }
}

// A damaged block of the section: the records whose rows lie in it are
// presented the plain way, the checker reports the index, and the bytes
// presented stay the same.
TEST_F(CarriedTexts, DamagedRowsArePresentedThePlainWay) {
  build(oddBranches(400));
  const std::vector<uint8_t> s = section(kRoomy);
  writeIndexWith(s);
  std::vector<uint8_t> index;
  {
    std::FILE *f = std::fopen(dir_.file("bacsx.qev").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    for (int c; (c = std::fgetc(f)) != EOF;) index.push_back(static_cast<uint8_t>(c));
    std::fclose(f);
  }
  // The section is the index's last part: a byte of its rows, counted from
  // the end.
  const size_t rowByte = index.size() - s.size() + qev::kBranchTextsHeader + 150 * qev::kBranchTextsRow;
  index[rowByte] ^= 0x40;
  qevtest::writeBytes(dir_.file("bacsx.qev"), index);
  const long whole = recordsCarriedWhole(dir_.path());
  EXPECT_LT(whole, records()) << "the rows in the damaged block";
  expectSameBothWays(dir_.path(), "a damaged row");
  EXPECT_FALSE(qevbuild::checkSearchIndex(image_.bacs, image_.bacsi, dir_.path()).empty()) << "the checker reports it";
}

// The section the compiler writes is the one the pair's records give, byte
// for byte, at the budget the index leaves it (the whole index within half
// the pair, where the other parts leave room), and what it costs per record.
TEST_F(CarriedTexts, CompilerWritesTheSectionTheRecordsGive) {
  build(oddBranches(1000));
  writeWithIndex();
  const std::vector<std::string> faults = qevbuild::checkSearchIndex(image_.bacs, image_.bacsi, dir_.path());
  EXPECT_TRUE(faults.empty()) << faults[0];
  // These branches' texts are all unlike each other: the index without
  // the section already passes half the pair, so the section is left out.
  const size_t indexBytes = static_cast<size_t>(std::filesystem::file_size(dir_.file("bacsx.qev")));
  const std::vector<uint8_t> s = section();
  EXPECT_EQ(s, section()) << "the same bytes every time";
  qev::resetEngineState();
  SetDataPath(dir_.path().c_str());
  ASSERT_EQ(JumpToRecord(2), QEV_OK);
  qev::IndexSection found;
  if (!qev::findIndexSection(qev::UNIXtls.set, qev::IndexSectionId::BranchTexts, &found)) {
    // Left out only when even the rows alone would take the index over.
    const size_t rows = qev::kBranchTextsHeader + static_cast<size_t>(records()) * qev::kBranchTextsRow;
    EXPECT_GT(indexBytes + rows, (image_.bacs.size() + image_.bacsi.size()) / 2)
        << "an index of " << indexBytes << " bytes without the texts, rows of " << rows << ", a pair of "
        << image_.bacs.size() + image_.bacsi.size();
    return;
  }
  // The section in the index is the builder's at some budget: the one the
  // default gives when that fits, a smaller one of the same rows otherwise.
  EXPECT_LE(found.bytes, s.size());
  if (found.bytes == s.size()) {
    const uint8_t *bytes = qev::indexSectionBytes(found, 0, found.bytes);
    ASSERT_NE(bytes, nullptr);
    EXPECT_TRUE(std::equal(s.begin(), s.end(), bytes)) << "the default budget's section, byte for byte";
  }
  std::printf("branch texts: %zu bytes, %.1f a record (%zu at the default budget)\n", static_cast<size_t>(found.bytes),
              static_cast<double>(found.bytes) / records(), s.size());
}

}  // namespace
