// Corrupt data sets through the exported functions: a complete small data
// set (search tables, bank-code index, validation, IBAN and card tables)
// with one named byte change each, and the exact answer every probe gives.
// Search-index directories and runs, the card table's own damage and the
// IBAN rows one by one have their tables of cases beside their subsystems;
// these are the record file, the direct index, the extension area, the
// bank-code index and the validation tables as the public calls meet them.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "bank_code_index.h"
#include "format/reader.h"
#include "qevbank.h"
#include "search_indexes.h"
#include "support/test_support.h"

namespace {

constexpr int kBranches = 40;  // records 2 to 41; record 42 ends the file
constexpr int32_t kBillions = 2000000000;

qevbuild::DatasetSource completeSource() {
  qevbuild::DatasetSource s;
  for (int i = 0; i < kBranches; ++i) {
    qevbuild::BranchRecord b = qevtest::sampleBranch(400000 + i, i % 2 ? "HIGH STREET" : "MARKET PLACE");
    if (i >= kBranches / 2) {
      b.ownerBankCode = 4020;
      b.ownerBankFullName = "SOUTHERN EXAMPLE BANK PLC";
    }
    b.bacsSettlementBank = 4020;  // named by the bank-code index for the first half
    b.extension.FPSStatus = i == 1 ? 'B' : 'A';  // record 3 differs from record 2
    b.extension.FPSAgencyType = 'D';
    b.extension.FPSSettlementBank = 4020;
    b.extension.FPSLastChange = qevbuild::dateNumber(1, 3, 2022);
    b.extension.StdCode2 = 113;
    b.extension.Phone2 = 2345678;
    s.branches.push_back(b);
  }
  std::string error;
  EXPECT_TRUE(qevbuild::addSearchTables(s, {{"LS1 6HD", "LS2 7EE"}}, {{400001, 400002}}, &error)) << error;
  EXPECT_TRUE(qevbuild::addBankCodeIndex(&s, &error)) << error;
  qevtest::addReferenceValidationTables(&s);
  qevtest::addReferenceCardTable(&s);
  return s;
}

// The two files and the places a case changes.
struct Files {
  qevbuild::DatasetImage &image;
  int32_t header(size_t at) const { return qev::le32(&image.bacsi.at(at)); }
  void put32(size_t at, int32_t v) { qevbuild::putLE32(&image.bacsi.at(at + 3) - 3, v); }
  size_t tail() const { return image.bacsi.size() - qevbuild::kTailBytes; }
  size_t directEntry(int block) const { return static_cast<size_t>(block - 1) * 4; }
  size_t ibanTable() const { return static_cast<size_t>(header(tail() + 8) - 1); }
  void cutBacs(size_t bytes) { image.bacs.resize(image.bacs.size() - bytes); }
};

// What a case asks the engine.
enum class Probe {
  SortCode,        // BankGetFirst("400001"): its result
  TownCount,       // T=LEEDS walked to its end: branches found
  PostcodeCount,   // P=LS1 6HD walked to its end: branches found
  JumpLast,        // JumpToRecord(41): its result
  FpsStatus,       // FPSRec.Status of record 2
  FpsAfterAnother, // 1 when record 3, jumped to after record 2, presents record 2's FPSRec
  BlankAfterAnother, // 1 when record 3, jumped to after record 2, presents a blank FPSRec and second phone
  FoundBlankAfterAnother, // the same for record 3 found by its sort code after record 2
  SettlementName,  // first character of BACSRec.SettlementBankFullName of record 2
  Card,            // ValidateCard(2, a Visa number, "")
  ForeignIban,     // ValidateAcc3 with a German IBAN: its result
  Society,         // GetBuildingSocietyRecord of record 2
};

constexpr int kStepCap = 100000;

SearchRec lookupOf(const char *text) {
  SearchRec q;
  std::memset(&q, 0, sizeof q);
  std::strncpy(q.lookup, text, sizeof q.lookup - 1);
  return q;
}

long walk(const char *text) {
  SearchRec q = lookupOf(text);
  long flags = 0;
  long r = BankGetFirst(&q, &flags);
  long found = 0;
  int steps = 0;
  while ((r == QEV_OK || r == QEV_SEARCH_MORE) && ++steps < kStepCap) {
    if (r == QEV_OK) ++found;
    r = BankGetNext();
  }
  EXPECT_LT(steps, kStepCap) << text << " did not end";
  EXPECT_TRUE(r == QEV_ERR_NO_MORE || r == QEV_ERR_NO_MATCH || r == QEV_ERR_OPENING_FILES) << text << ": " << r;
  return found;
}

long ask(Probe probe) {
  switch (probe) {
    case Probe::SortCode: {
      SearchRec q = lookupOf("400001");
      long flags = 0;
      return BankGetFirst(&q, &flags);
    }
    case Probe::TownCount:
      return walk("T=LEEDS");
    case Probe::PostcodeCount:
      return walk("P=LS1 6HD");
    case Probe::JumpLast:
      return JumpToRecord(kBranches + 1);
    case Probe::FpsStatus: {
      if (JumpToRecord(2) != QEV_OK) return -1000;
      FPSRec r;
      std::memset(&r, '#', sizeof r);
      GetFPSRecord(&r);
      return static_cast<unsigned char>(r.Status[0]);
    }
    case Probe::FpsAfterAnother: {
      FPSRec second, third;
      if (JumpToRecord(2) != QEV_OK) return -1000;
      GetFPSRecord(&second);
      if (JumpToRecord(3) != QEV_OK) return -1000;
      GetFPSRecord(&third);
      return std::memcmp(&second, &third, sizeof second) == 0;
    }
    case Probe::BlankAfterAnother:
    case Probe::FoundBlankAfterAnother: {
      FPSRec fps;
      BankRec bank;
      if (JumpToRecord(2) != QEV_OK) return -1000;
      GetFPSRecord(&fps);
      GetBankRecord(&bank);
      if (probe == Probe::BlankAfterAnother) {
        if (JumpToRecord(3) != QEV_OK) return -1000;
      } else {
        SearchRec q = lookupOf("400001");
        long flags = 0;
        if (BankGetFirst(&q, &flags) != QEV_OK) return -1000;
      }
      std::memset(&fps, '#', sizeof fps);
      std::memset(&bank, '#', sizeof bank);
      GetFPSRecord(&fps);
      GetBankRecord(&bank);
      const std::string blankFps(sizeof fps, ' ');
      return std::memcmp(&fps, blankFps.data(), sizeof fps) == 0 &&
             std::string(bank.StdCode2, sizeof bank.StdCode2) == std::string(sizeof bank.StdCode2, ' ') &&
             std::string(bank.Phone2, sizeof bank.Phone2) == std::string(sizeof bank.Phone2, ' ');
    }
    case Probe::SettlementName: {
      if (JumpToRecord(2) != QEV_OK) return -1000;
      BACSRec r;
      std::memset(&r, '#', sizeof r);
      GetBACSRecord(&r);
      return static_cast<unsigned char>(r.SettlementBankFullName[0]);
    }
    case Probe::Card:
      return ValidateCard(2, "4111111111111111", "");
    case Probe::ForeignIban: {
      char sortCode[256] = "", account[256] = "", roll[256] = "", country[256] = "";
      char iban[256] = "DE89370400440532013000";
      long flags = 0, type = 0, need = 0;
      return ValidateAcc3(&flags, sortCode, account, &type, roll, &need, iban, country);
    }
    case Probe::Society: {
      if (JumpToRecord(2) != QEV_OK) return -1000;
      BuildingSocietyRec r;
      std::memset(&r, 0, sizeof r);
      return GetBuildingSocietyRecord(&r);
    }
  }
  return -1000;
}

struct CorruptCase {
  const char *change;  // which bytes changed
  std::function<void(Files &)> damage;
  Probe probe;
  long expected;
};

class CorruptFixture : public qevtest::EngineTest, public ::testing::WithParamInterface<CorruptCase> {
 protected:
  qevtest::TempDir dir_;
};

TEST_P(CorruptFixture, AnswersInBoundedTime) {
  const CorruptCase &c = GetParam();
  qevbuild::DatasetImage image = qevtest::build(completeSource());
  Files files{image};
  c.damage(files);
  qevtest::writeImage(image, dir_);
  SetDataPath(dir_.path().c_str());
  EXPECT_EQ(ask(c.probe), c.expected) << c.change;
  // Asked twice: a decoded table or a cursor left by the first call answers
  // the same.
  EXPECT_EQ(ask(c.probe), c.expected) << c.change << ", asked again";
}

void intact(Files &) {}

// Record 2's extension entry is the last 35 bytes of "bacsi.qev"; record 3's
// lies past its end.
void stride2AtTheEnd(Files &f) {
  const int64_t first = f.header(f.tail()) - 1;  // record 1's entry
  f.put32(f.tail() + 4, static_cast<int32_t>(f.image.bacsi.size() - first - QEV_RECORD2_SIZE));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CorruptFixture,
    ::testing::Values(
        // The intact data set, for each probe.
        CorruptCase{"nothing", intact, Probe::SortCode, QEV_OK},
        CorruptCase{"nothing", intact, Probe::TownCount, kBranches},
        CorruptCase{"nothing", intact, Probe::PostcodeCount, kBranches},
        CorruptCase{"nothing", intact, Probe::JumpLast, QEV_OK},
        CorruptCase{"nothing", intact, Probe::FpsStatus, 'A'},
        CorruptCase{"nothing", intact, Probe::SettlementName, 'S'},
        CorruptCase{"nothing", intact, Probe::Card, 2},
        CorruptCase{"nothing", intact, Probe::ForeignIban, QEV_OK},
        CorruptCase{"nothing", intact, Probe::Society, 0},

        // The direct index.
        CorruptCase{"direct index entry of block 4000 points past the end of bacs.qev",
                    [](Files &f) { f.put32(f.directEntry(4000), 1000000); }, Probe::SortCode, QEV_ERR_NO_MATCH},
        CorruptCase{"direct index entry of block 4000 is INT32_MAX",
                    [](Files &f) { f.put32(f.directEntry(4000), INT32_MAX); }, Probe::SortCode, QEV_ERR_NO_MATCH},
        CorruptCase{"direct index entry of block 4000 is negative",
                    [](Files &f) { f.put32(f.directEntry(4000), -7); }, Probe::SortCode, QEV_ERR_NO_MATCH},
        CorruptCase{"direct index entry of block 4000 is INT32_MIN",
                    [](Files &f) { f.put32(f.directEntry(4000), INT32_MIN); }, Probe::SortCode, QEV_ERR_NO_MATCH},
        CorruptCase{"direct index entry of block 4000 names the end-marker record",
                    [](Files &f) { f.put32(f.directEntry(4000), kBranches + 2); }, Probe::SortCode,
                    QEV_ERR_NO_MATCH},

        // The record file.
        CorruptCase{"bacs.qev cut inside its last branch record",
                    [](Files &f) { f.cutBacs(QEV_RECORD_SIZE + 100); }, Probe::JumpLast, QEV_ERR_NO_MATCH},
        CorruptCase{"bacs.qev cut inside its last branch record", [](Files &f) { f.cutBacs(QEV_RECORD_SIZE + 100); },
                    Probe::TownCount, kBranches - 1},
        CorruptCase{"bacs.qev without its end-marker record", [](Files &f) { f.cutBacs(QEV_RECORD_SIZE); },
                    Probe::TownCount, kBranches},
        CorruptCase{"bacs.qev without its end-marker record", [](Files &f) { f.cutBacs(QEV_RECORD_SIZE); },
                    Probe::PostcodeCount, kBranches},
        CorruptCase{"bacs.qev of one byte", [](Files &f) { f.image.bacs.resize(1); }, Probe::SortCode,
                    QEV_ERR_OPENING_FILES},

        // The extension area (the tail's first two longs).  An entry outside
        // the file is not read: the record presents a blank entry (spaces),
        // never the entry of the record read before it.
        CorruptCase{"nothing", intact, Probe::FpsAfterAnother, 0},
        CorruptCase{"nothing", intact, Probe::BlankAfterAnother, 0},
        CorruptCase{"nothing", intact, Probe::FoundBlankAfterAnother, 0},
        CorruptCase{"extension area pointer past the end of bacsi.qev",
                    [](Files &f) { f.put32(f.tail(), kBillions); }, Probe::FpsStatus, ' '},
        CorruptCase{"extension area pointer INT32_MAX", [](Files &f) { f.put32(f.tail(), INT32_MAX); },
                    Probe::FpsStatus, ' '},
        CorruptCase{"extension area pointer negative", [](Files &f) { f.put32(f.tail(), -100); }, Probe::FpsStatus,
                    ' '},
        CorruptCase{"extension stride of billions", [](Files &f) { f.put32(f.tail() + 4, kBillions); },
                    Probe::FpsStatus, ' '},
        CorruptCase{"extension stride of billions", [](Files &f) { f.put32(f.tail() + 4, kBillions); },
                    Probe::BlankAfterAnother, 1},
        CorruptCase{"extension stride that puts record 2's entry at the end of the file and record 3's past it",
                    stride2AtTheEnd, Probe::FpsAfterAnother, 0},
        CorruptCase{"extension stride that puts record 2's entry at the end of the file and record 3's past it",
                    stride2AtTheEnd, Probe::BlankAfterAnother, 1},
        CorruptCase{"extension stride that puts record 2's entry at the end of the file and record 3's past it",
                    stride2AtTheEnd, Probe::FoundBlankAfterAnother, 1},

        // The bank-code index.
        CorruptCase{"bank-code index pointer past the end",
                    [](Files &f) { f.put32(qevbuild::kBankCodeIndex, kBillions); }, Probe::SettlementName, ' '},
        CorruptCase{"bank-code index pointer negative",
                    [](Files &f) { f.put32(qevbuild::kBankCodeIndex, -kBillions); }, Probe::SettlementName, ' '},
        CorruptCase{"bank-code index bound of billions",
                    [](Files &f) { f.put32(qevbuild::kBankCodeIndexEnd, kBillions); }, Probe::SettlementName, 'S'},

        // The validation tables.
        CorruptCase{"IBAN table pointer past the end of bacsi.qev",
                    [](Files &f) { f.put32(f.tail() + 8, kBillions); }, Probe::ForeignIban, QEV_ERR_IBAN_COUNTRY},
        CorruptCase{"IBAN table pointer negative", [](Files &f) { f.put32(f.tail() + 8, -5); }, Probe::ForeignIban,
                    QEV_ERR_IBAN_COUNTRY},
        CorruptCase{"first IBAN row claims 255 bytes, more than the table holds",
                    [](Files &f) { f.image.bacsi.at(f.ibanTable()) = 255; }, Probe::ForeignIban,
                    QEV_ERR_IBAN_COUNTRY},
        CorruptCase{"building-society table of a negative count of rows",
                    [](Files &f) { f.put32(qevbuild::kValidationBuildingRecs, -kBillions); }, Probe::Society, 0},
        CorruptCase{"building-society table pointer negative",
                    [](Files &f) { f.put32(qevbuild::kValidationBuildingStart, -kBillions); }, Probe::Society, 0},
        CorruptCase{"building-society table pointer past the end",
                    [](Files &f) { f.put32(qevbuild::kValidationBuildingStart, kBillions); }, Probe::Society, 0},
        CorruptCase{"card table pointer into the middle of the IBAN table",
                    [](Files &f) { f.put32(qevbuild::kValidationBINRanges, static_cast<int32_t>(f.ibanTable()) + 1); },
                    Probe::Card, QEV_ERR_OPENING_FILES}));

}  // namespace
