// The accelerated searches against the plain walks: every lookup string of
// every kind, on the sample and on a generated directory of a few thousand
// branches, gives the same transcript (each step's result, the presented
// branch and the cursors of the engine state) with the accelerators on and
// with all of them off.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "compile.h"
#include "dataset/reader.h"
#include "dataset/registry.h"
#include "search/index_rows.h"
#include "search/postcode_jump.h"
#include "search_fixture.h"

namespace qevtest {
namespace {

// Turns every accelerator on or off.
void accelerate(bool on) {
  qev::postcodeJumps = on;
  qev::directoryBisection = on;
}

// One step of a search, as text: what a caller sees and where the cursors stand.
std::string step(long result) {
  const tlsType &t = qev::UNIXtls;
  std::ostringstream s;
  s << result << " rec " << t.lastRecPos << " ret " << t.returnPos << " file " << t.fileIndex << " pl "
    << t.pCodeLookup << " last " << std::string(t.lastSortCode, strnlen(t.lastSortCode, sizeof t.lastSortCode))
    << " runs";
  for (long v : {t.pcodeStartIndex, t.pcodeEndIndex, t.pCodeCurrent, static_cast<long>(t.pCodeRecs),
                 t.branchStartIndex, t.branchEndIndex, t.branchCurrent, static_cast<long>(t.branchRecs),
                 t.bankStartIndex, t.bankEndIndex, t.bankCurrent, static_cast<long>(t.bankRecs), t.townStartIndex,
                 t.townEndIndex, t.townCurrent, static_cast<long>(t.townRecs), t.STDStartIndex, t.STDEndIndex,
                 t.STDCurrent, static_cast<long>(t.STDRecs), t.BICStartIndex, t.BICEndIndex, t.BICCurrent,
                 static_cast<long>(t.BICRecs)})
    s << " " << v;
  if (result == QEV_OK) {
    BankRec b;
    std::memset(&b, 0, sizeof b);
    GetBankRecord(&b);
    s << " | " << std::string(reinterpret_cast<const char *>(&b), sizeof b);
  }
  return s.str();
}

// The transcript of a lookup string up to the search's end, from a freshly
// opened data set.
std::vector<std::string> transcript(const std::string &dir, const char *lookup, long flags, bool on) {
  qev::resetEngineState();
  SetDataPath(dir.c_str());
  accelerate(on);
  SearchRec q = lookupRequest(lookup);
  std::vector<std::string> steps;
  long r = BankGetFirst(&q, &flags);
  steps.push_back(step(r));
  for (int guard = 0; (r == QEV_OK || r == QEV_SEARCH_MORE) && guard < 50000; ++guard) {
    r = BankGetNext();
    steps.push_back(step(r));
  }
  accelerate(true);
  return steps;
}

const long kFlags[] = {0, 16, 1, 2, 17};

void expectSameTranscripts(const std::string &dir, const char *lookup) {
  for (long flags : kFlags) {
    const std::vector<std::string> plain = transcript(dir, lookup, flags, false);
    const std::vector<std::string> fast = transcript(dir, lookup, flags, true);
    ASSERT_EQ(fast.size(), plain.size()) << lookup << " flags " << flags;
    for (size_t i = 0; i < plain.size(); ++i)
      ASSERT_EQ(fast[i], plain[i]) << lookup << " flags " << flags << " step " << i;
  }
}

// The sample data set, compiled from the source tree.
class SampleAnswers : public EngineTest, public ::testing::WithParamInterface<const char *> {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    const qevbuild::CompileInputs in = sampleInputs();
    qevbuild::DatasetImage image;
    std::vector<std::string> errors;
    ASSERT_TRUE(qevbuild::compileDataSet(in, &image, &errors)) << (errors.empty() ? "" : errors[0]);
    writeImage(image, dir_);
  }
  void TearDown() override {
    accelerate(true);
    EngineTest::TearDown();
  }
  TempDir dir_;
};

TEST_P(SampleAnswers, AreThoseOfThePlainWalk) { expectSameTranscripts(dir_.path(), GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    EveryKind, SampleAnswers,
    ::testing::Values("040043", "04-00-43", "0400", "999999", "DG2 1HP", "dg21hp", "DG2 1HQ", "DG2", "DG", "ZZ9 9ZZ",
                      "P=DG2 1HP", "P=DG2", "P=AB1 1AA", "Meridian Sample", "Emerald Example", "Aardvark Bank",
                      "Zzzz Bank", "Dumfries", "T=Dumfries", "T=Aaaa", "Dublin", "01387", "0199999",
                      "Dumfries Queen Street", "N=Queen", "N=Zzzz Road", "MXSBGB20", "MXSBGB2", "ZZZZGB2L",
                      "S=040043", "Dumf*", "*ries", "Qu?en", "zzqqxxnothing", "NOWHERE IN PARTICULAR AT ALL",
                      "QUEEN STREET", "STREET", "Dumfries,Queen", "B=Meridian,Dumfries"));

const char *const kTowns[] = {"LEEDS",     "YORK",      "HULL",     "BRADFORD", "HARROGATE", "WAKEFIELD",
                              "SHEFFIELD", "DONCASTER", "LONDON",   "BATH",     "DERBY",     "OXFORD"};
const char *const kAreas[] = {"LS", "YO", "HU", "BD", "HG", "WF", "S", "DN", "EC", "BA", "DE", "OX"};
const int kStdCodes[] = {113, 1904, 1482, 1274, 1423, 1924, 114, 1302, 20, 1225, 1332, 1865};
const char *const kBanks[] = {"NORTHERN EXAMPLE BANK PLC", "SOUTHERN TRUST",  "WESTERN COUNTIES BANK",
                              "EASTERN SAVINGS",           "MIDLAND MUTUAL",  "HIGHLAND BANK",
                              "ISLAND BANK",               "COASTAL BUILDING SOCIETY"};
const char *const kBICs[] = {"NEXBGB2L", "STRUGB21", "WCBKGB2B", "EASVGB22",
                             "MIMUGB2M", "HIBKGB2E", "ISBKGB21", "COBSGB2C"};
const char *const kStreets[] = {"HIGH STREET", "MARKET PLACE",    "STATION ROAD", "CHURCH STREET", "BRIDGE STREET",
                                "PARK ROAD",   "VICTORIA STREET", "KING STREET",  "QUEEN STREET",  "ABBEY LANE"};
const char *const kUnits = "ABDEFGHJLNPQRSTUWXYZ";

// A few thousand branches in a dozen towns under eight banks, with many
// directory rows of every kind; pairs share a sort code, some branches are
// closed.
std::vector<qevbuild::BranchRecord> generated() {
  std::vector<qevbuild::BranchRecord> out;
  unsigned seed = 77;
  auto next = [&seed](unsigned n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  for (int i = 0; i < 4000; ++i) {
    const unsigned place = next(12), bank = next(8);
    char postcode[16];
    std::snprintf(postcode, sizeof postcode, "%s%u %u%c%c", kAreas[place], 1 + next(20), next(10), kUnits[next(20)],
                  kUnits[next(20)]);
    qevbuild::BranchRecord r = branch(100000 + (i / 2) * 11, std::string(kStreets[next(10)]) + " " +
                                                                 std::to_string(i % 97),
                                      kBanks[bank], kTowns[place], postcode);
    r.shortBranchTitle = kTowns[place];
    r.fullBranchTitle = std::string(kBanks[bank]) + " " + kTowns[place];
    r.ownerBankCode = 4000 + static_cast<int32_t>(bank);
    r.bankBIC = kBICs[bank];
    r.street = kStreets[next(10)];
    r.stdCode = kStdCodes[place];
    r.phone = 2000000 + static_cast<int32_t>(next(7000000));
    r.bacsStatus = i % 7 == 0 ? "I" : "M";
    r.bacsSettlementBank = 4000 + static_cast<int32_t>(bank);
    out.push_back(r);
  }
  out[2500].postcode = "LS1 6HD";
  out[2501].postcode = "LS1 6HD";
  return out;
}

class GeneratedAnswers : public SearchTest, public ::testing::WithParamInterface<const char *> {
 protected:
  void SetUp() override {
    SearchTest::SetUp();
    open(generated(), {{"LS1 1ZZ", "LS1 6HD"}});
  }
  void TearDown() override {
    accelerate(true);
    SearchTest::TearDown();
  }
};

TEST_P(GeneratedAnswers, AreThoseOfThePlainWalk) { expectSameTranscripts(dir_.path(), GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    EveryKind, GeneratedAnswers,
    ::testing::Values("100011", "10-00-11", "1001", "999999", "LS1 6HD", "ls16hd", "LS1 1ZZ", "LS1", "LS", "S1",
                      "AA1 1AA", "ZZ9 9ZZ", "OX", "P=LS1 6HD", "P=LS", "P=YO1 2AB", "Southern Trust",
                      "Northern Example", "Coastal", "Aardvark Bank", "Zzzz Bank", "Leeds", "T=York", "T=Aaaa",
                      "T=Zzzz", "Oxford", "01904", "0113", "0199999", "High Street 12", "N=Queen Street",
                      "N=Abbey", "N=Zzzz Road", "N=Aaaa", "STRUGB21", "COBSGB2C", "NEXB", "ZZZZGB2L", "AAAAGB2L",
                      "S=100011", "Lee*", "*FIELD", "H?LL", "ZQXJ", "NOWHERE IN PARTICULAR AT ALL", "MARKET",
                      "STATION ROAD", "4003", "Leeds,Market", "B=Island,York", "LS1 6HD,HIGH"));

// Directories whose rows are out of key order (their first and last keys
// swapped): a binary search would stop elsewhere than the walk, so the
// walk is kept, and the answers stay those of the plain walk.
TEST_F(GeneratedAnswers, DirectoriesOutOfOrderAreWalked) {
  struct Dir {
    qevbuild::HeaderSlot start, end;
    size_t keyBytes;
  };
  for (const Dir d : {Dir{qevbuild::kPCodeIndex, qevbuild::kPCodeIndexEnd, 2},
                      Dir{qevbuild::kBranchIndex, qevbuild::kBranchIndexEnd, 3},
                      Dir{qevbuild::kBankIndex, qevbuild::kBankIndexEnd, 3},
                      Dir{qevbuild::kTownIndex, qevbuild::kTownIndexEnd, 3}}) {
    const int32_t first = qev::le32(&image_.bacsi[d.start]) + 1, last = qev::le32(&image_.bacsi[d.end]);
    ASSERT_GT(last, first + 2);
    uint8_t *a = &image_.bacsi[static_cast<size_t>(first - 1) * 6];
    uint8_t *b = &image_.bacsi[static_cast<size_t>(last - 1) * 6];
    for (size_t i = 0; i < d.keyBytes; ++i) std::swap(a[i], b[i]);
  }
  writeImage(image_, dir_);
  for (const char *lookup : {"LS1 6HD", "HU", "YO1", "Southern Trust", "Coastal", "Leeds", "York", "N=Queen Street",
                             "N=Abbey", "Zzzz Bank"})
    expectSameTranscripts(dir_.path(), lookup);
}

}  // namespace
}  // namespace qevtest
