// The accelerated searches against the plain walks: every lookup string of
// every kind, on the sample and on a generated directory of a few thousand
// branches, gives the same transcript (each step's result, the presented
// branch and the cursors of the engine state) with the accelerators on and
// with all of them off.
#include <gtest/gtest.h>
#include <sodium.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/engine_state.h"
#include "check.h"
#include "pair_stamp.h"
#include "compile.h"
#include "format/reader.h"
#include "state/registry.h"
#include "search/index_rows.h"
#include "search/postcode_jump.h"
#include "search/search_index.h"
#include "search_fixture.h"
#include "search_index_builder.h"
#include "search_index_file.h"
#include "tuning.h"

namespace qevtest {
namespace {

// Turns every accelerator on or off.
void accelerate(bool on) {
  qev::tuning.postcodeJumps = on;
  qev::tuning.directoryBisection = on;
  qev::tuning.searchIndex = on;
  qev::tuning.keptCandidateTexts = on;
  qev::tuning.freeTextWindow = on;
  qev::tuning.lookupPlan = on;
  qev::tuning.requestSerial = on;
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
std::vector<std::string> transcript(const std::string &dir, const SearchRec &request, long flags, bool on) {
  qev::resetEngineState();
  SetDataPath(dir.c_str());
  accelerate(on);
  SearchRec q = request;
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

// The transcripts of a run of searches one after another on one opened data
// set, each to its end: a lookup string searched again on the same data set
// may answer from what its earlier searches left behind.
std::vector<std::string> runOfSearches(const std::string &dir, const std::vector<std::string> &lookups, bool on) {
  qev::resetEngineState();
  SetDataPath(dir.c_str());
  accelerate(on);
  std::vector<std::string> steps;
  for (const std::string &lookup : lookups)
    for (long flags : {0L, 0L, 16L, 1L, 0L, 2L, 17L, 16L, 0L}) {
      SearchRec q = lookupRequest(lookup.c_str());
      long f = flags;
      long r = BankGetFirst(&q, &f);
      steps.push_back(lookup + " flags " + std::to_string(flags) + ": " + step(r) + " | request " +
                      std::string(reinterpret_cast<const char *>(&q), sizeof q));
      for (int guard = 0; (r == QEV_OK || r == QEV_SEARCH_MORE) && guard < 50000; ++guard) {
        r = BankGetNext();
        steps.push_back(step(r));
      }
    }
  accelerate(true);
  return steps;
}

void expectSameRunOfSearches(const std::string &dir, const std::vector<std::string> &lookups) {
  const std::vector<std::string> plain = runOfSearches(dir, lookups, false);
  const std::vector<std::string> fast = runOfSearches(dir, lookups, true);
  ASSERT_EQ(fast.size(), plain.size());
  for (size_t i = 0; i < plain.size(); ++i) ASSERT_EQ(fast[i], plain[i]) << "step " << i;
}

void writeIndex(const qevbuild::DatasetImage &image, const TempDir &dir) {
  std::string error;
  ASSERT_TRUE(qevbuild::writeSearchIndex(image.bacs, image.bacsi, dir.path(), &error)) << error;
}

// The data set of the process-wide state.
const datasetType *processWideSet() { return qev::currentDataset(&qev::UNIXtls); }

// Whether the data set in `dir` opens with its search index in use.
bool indexInUse(const std::string &dir) {
  qev::resetEngineState();
  SetDataPath(dir.c_str());
  SearchRec q = lookupRequest("ZQXJ");
  long flags = 0;
  BankGetFirst(&q, &flags);
  return qev::hasSearchIndex(processWideSet());
}

void expectSameTranscripts(const std::string &dir, const SearchRec &q, const std::string &what) {
  for (long flags : kFlags) {
    const std::vector<std::string> plain = transcript(dir, q, flags, false);
    const std::vector<std::string> fast = transcript(dir, q, flags, true);
    ASSERT_EQ(fast.size(), plain.size()) << what << " flags " << flags;
    for (size_t i = 0; i < plain.size(); ++i)
      ASSERT_EQ(fast[i], plain[i]) << what << " flags " << flags << " step " << i;
  }
}
void expectSameTranscripts(const std::string &dir, const char *lookup) {
  expectSameTranscripts(dir, lookupRequest(lookup), lookup);
}

// A request given as fields, which spends the candidate budget: free text,
// and a town, bank name or postcode too short to choose an index.
struct FieldCase {
  const char *searchText, *town, *bankName, *postcode;
};
SearchRec fields(const FieldCase &c) {
  SearchRec q = fieldRequest();
  std::memcpy(q.searchText, c.searchText, strnlen(c.searchText, sizeof q.searchText));
  std::memcpy(q.town, c.town, strnlen(c.town, sizeof q.town));
  std::memcpy(q.bankName, c.bankName, strnlen(c.bankName, sizeof q.bankName));
  std::memcpy(q.postcode, c.postcode, strnlen(c.postcode, sizeof q.postcode));
  return q;
}
std::string describe(const FieldCase &c) {
  return std::string("fields: text '") + c.searchText + "' town '" + c.town + "' bank '" + c.bankName +
         "' postcode '" + c.postcode + "'";
}
const FieldCase kFieldCases[] = {
    {"ZQXJ", "", "", ""},          {"LEEDS", "", "", ""},         {"LS1 6HD", "", "", ""},
    {"HIGH STREET 12", "", "", ""}, {"ISLAND BANK YORK", "", "", ""}, {"0190", "", "", ""},
    {"NEXBGB2L", "", "", ""},      {"100011", "", "", ""},        {"4003", "", "", ""},
    {"00", "", "", ""},            {"M", "", "", ""},             {"LEE*", "", "", ""},
    {"LEEDS", "LE", "", ""},       {"YORK", "", "SO", ""},        {"BRIDGE", "", "", "L"},
    {"NOWHERE AT ALL", "", "", ""}, {"OXFORD", "", "", ""},        {"ABBEY LANE", "", "", ""},
    {"HIGH STREET 1", "", "", ""},  {"HIGH", "", "", ""},          {"1", "", "", ""},
    {"PARK ROAD", "YO", "", ""},    {"0113", "", "IS", ""},        {"HIGH STREET 1", "", "", "Y"},
    {"NORTHERN EXAMPLE BANK PLC LEEDS AND A TEXT LONGER THAN ANY FIELD OF THE RECORD HOLDS", "", "", ""},
};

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
    writeIndex(image, dir_);
  }
  void TearDown() override {
    accelerate(true);
    EngineTest::TearDown();
  }
  TempDir dir_;
};

TEST_P(SampleAnswers, AreThoseOfThePlainWalk) {
  ASSERT_TRUE(indexInUse(dir_.path()));
  expectSameTranscripts(dir_.path(), GetParam());
}

TEST_F(SampleAnswers, FieldRequestsAreThoseOfThePlainWalk) {
  const FieldCase sample[] = {{"DUMFRIES", "", "", ""}, {"QUEEN", "", "", ""}, {"ZQXJ", "", "", ""},
                              {"01387", "", "", ""},    {"MXSB", "", "", ""},  {"DUMFRIES", "DU", "", ""}};
  for (const FieldCase &c : sample) expectSameTranscripts(dir_.path(), fields(c), describe(c));
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, SampleAnswers,
    ::testing::Values("040043", "04-00-43", "0400", "999999", "DG2 1HP", "dg21hp", "DG2 1HQ", "DG2", "DG", "ZZ9 9ZZ",
                      "P=DG2 1HP", "P=DG2", "P=AB1 1AA", "Meridian Sample", "Emerald Example", "Aardvark Bank",
                      "Zzzz Bank", "Dumfries", "T=Dumfries", "T=Aaaa", "Dublin", "01387", "0199999",
                      "Dumfries Queen Street", "N=Queen", "N=Zzzz Road", "MXSBGB20", "MXSBGB2", "ZZZZGB2L",
                      "S=040043", "Dumf*", "*ries", "Qu?en", "zzqqxxnothing", "NOWHERE IN PARTICULAR AT ALL",
                      "DUMFRIES,X=A", "QUEEN,X=A", "ZQXJ,X=A", "01387,X=A", "040043,X=A", "DG2,X=A", "MXSB,X=A",
                      "DUMF*,X=A", "Dumfries,T=Du",
                      "QUEEN STREET", "STREET", "Dumfries,Queen", "B=Meridian,Dumfries",
                      // Free text of every kind, alone (X=A names no field) and beside directives.
                      "RIVERSIDE,X=A", "UNIT 4,X=A", "QUEEN STREET,X=A", "112 QUEEN,X=A", "STATION ROAD,X=A",
                      "PRIVATE BANKING,X=A", "WESTERN SAMPLE,X=A", "ISLE OF LEWIS,X=A", "DUMFRIESSHIRE,X=A",
                      "MERIDIAN SAMPLE BANK LTD,X=A", "THE MERIDIAN,X=A", "SAINT,X=A", "HS1 1PH,X=A", "HS11,X=A",
                      "01851,X=A", "01851 862975,X=A", "0185186,X=A", "2610,X=A", "0210,X=A", "107907,X=A",
                      "04,X=A", "1,X=A", "0,X=A", "DUM,X=A", "GB,X=A", "A,X=A", "M,X=A", "MXSBGB20,X=A", "MXSB,X=A",
                      "*QUEEN*,X=A", "QU?EN,X=A", "0#,X=A", "ZZZZ QQQQ,X=A", "QUEEN,T=Dumfries", "STATION,B=Meridian",
                      "RIVERSIDE,N=Dumfries", "UNIT 4,P=DG2", "QUEEN,S=04*", "DUMFRIES,#=01387", "STATION,C=MXSBGB20",
                      "RIVERSIDE,Dumfries", "01387,Meridian Sample",
                      // Sort codes with separators, partial and unknown ones.
                      "04 00 43", "04-0043", "0400-43", "04 00-43", "04-00 43", "040044", "04004", "04",
                      "000000", "040043,Dumfries", "Dumfries,040043", "S=04-00-43", "S=0400*", "040?43",
                      // Postcodes, whole and partial, and dialling codes.
                      "DG2 1", "DG21", "dg2", "D", "P=DG*", "P=dg2 1hp", "#=01387", "#=0", "#=013*", "0138",
                      "01387 2", "1387",
                      // Names, directives and combinations.
                      "B=Meridian", "B=Mer*", "T=Dum*", "N=Queen*", "N=*Street", "THE MERIDIAN SAMPLE",
                      "Meridian Sample Bank Limited", "Dumfries,", ",Dumfries", "X,", "*,Dumfries", "-", "Q"));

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
    writeIndex(image_, dir_);
  }
  void TearDown() override {
    accelerate(true);
    SearchTest::TearDown();
  }
};

TEST_P(GeneratedAnswers, AreThoseOfThePlainWalk) {
  ASSERT_TRUE(indexInUse(dir_.path()));
  expectSameTranscripts(dir_.path(), GetParam());
}

// The index, every section of it included, stays within half the size of
// the pair it serves: on the sample and on the generated directory.
TEST_F(GeneratedAnswers, IndexWithinHalfThePair) {
  const qevbuild::CompileInputs in = sampleInputs();
  qevbuild::DatasetImage sample;
  std::vector<std::string> errors;
  ASSERT_TRUE(qevbuild::compileDataSet(in, &sample, &errors));
  for (const qevbuild::DatasetImage *im : {&sample, &image_}) {
    const size_t pair = im->bacs.size() + im->bacsi.size();
    const size_t index =
        qevbuild::buildSearchIndex(im->bacs.data(), im->bacs.size(), im->bacsi.data(), im->bacsi.size()).size();
    EXPECT_LE(index, pair / 2) << "an index of " << index << " bytes beside a pair of " << pair;
  }
}

TEST_F(GeneratedAnswers, FieldRequestsAreThoseOfThePlainWalk) {
  for (const FieldCase &c : kFieldCases) expectSameTranscripts(dir_.path(), fields(c), describe(c));
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, GeneratedAnswers,
    ::testing::Values("100011", "10-00-11", "1001", "999999", "LS1 6HD", "ls16hd", "LS1 1ZZ", "LS1", "LS", "S1",
                      "AA1 1AA", "ZZ9 9ZZ", "OX", "P=LS1 6HD", "P=LS", "P=YO1 2AB", "Southern Trust",
                      "Northern Example", "Coastal", "Aardvark Bank", "Zzzz Bank", "Leeds", "T=York", "T=Aaaa",
                      "T=Zzzz", "Oxford", "01904", "0113", "0199999", "High Street 12", "N=Queen Street",
                      "N=Abbey", "N=Zzzz Road", "N=Aaaa", "STRUGB21", "COBSGB2C", "NEXB", "ZZZZGB2L", "AAAAGB2L",
                      "S=100011", "Lee*", "*FIELD", "H?LL", "ZQXJ", "NOWHERE IN PARTICULAR AT ALL", "MARKET",
                      "STATION ROAD", "4003", "Leeds,Market", "B=Island,York", "LS1 6HD,HIGH", "HIGH STREET 12",
                      "BRIDGE", "01904 2", "ISLAND BANK YORK", "NEXBGB2L,X=A", "00", "4", "L", "ZQXJ,X=A",
                      "SOUTHERN TRUST LEEDS", "LEEDS,X=A", "HIGH STREET 12,X=A", "ISLAND BANK YORK,X=A",
                      "LS1 6HD,X=A", "LS1,X=A", "01904,X=A", "0113,X=A", "NEXBGB2L,X=A", "100011,X=A",
                      "4003,X=A", "00,X=A", "M,X=A", "LEE*,X=A", "*FIELD,X=A", "H?LL,X=A", "NOWHERE AT ALL,X=A",
                      "LEEDS,T=Le", "YORK,B=So", "BRIDGE,P=L", "OXFORD,R=XYZ",
                      // Free text of every kind: words that begin many texts (merged through the
                      // heap) or one, found in many records (several windows) or few, numbers,
                      // telephone numbers, codes, wildcards, and beside directives and the cascade.
                      "HIGH STREET 1,X=A", "HIGH,X=A", "STREET,X=A", "ROAD 4,X=A", "PARK ROAD 5,X=A",
                      "MARKET PLACE,X=A", "NORTHERN EXAMPLE BANK,X=A", "COASTAL BUILDING SOCIETY YORK,X=A",
                      "EASTERN,X=A", "0190,X=A", "01904 2,X=A", "019042,X=A", "4001,X=A", "1000,X=A", "10001,X=A",
                      "1,X=A", "0,X=A", "LS16HD,X=A", "LS,X=A", "YO1,X=A", "HIBKGB2E,X=A", "HIBK,X=A", "GB,X=A",
                      "A,X=A", "ST JOHNS,X=A", "THE HIGH STREET,X=A", "HIGH ST,X=A", "HIGH-STREET,X=A", "H?GH,X=A",
                      "HIGH*12,X=A", "*STREET 1,X=A", "#,X=A", "HIGH STREET 1,T=York", "HIGH,B=Island",
                      "MARKET,P=LS1", "STATION,S=1000*", "PARK,#=0113", "LEEDS,N=High*", "YORK,C=HIBKGB2E",
                      "HIGH STREET 1,Leeds", "01904,York", "ZZZZ QQQQ,Leeds",
                      // Sort codes in no directory, in a block that has branches and in one
                      // that has none, with separators and partial.
                      "100012", "10-00-12", "10 00 12", "1000-12", "10 00-12", "100000", "000000", "300018",
                      "999999", "10001", "1000", "10", "1", "10001*", "1000?1", "S=10-00-12", "S=1000*",
                      "LEEDS,100011", "LEEDS,100012", "ZQXJ,100011",
                      // Postcodes, whole, partial and replaced.
                      "LS1 6", "LS16", "ls1", "L", "LS1*", "P=LS1*", "P=ls1 1zz", "P=LS1 1ZZ", "LS1 1ZZ,X=A",
                      // Dialling codes, their prefixes and wildcards.
                      "#=0113", "#=011", "#=01", "#=0", "#=0113*", "#=01*9", "#=113", "#=ZZ", "0", "01", "011",
                      "0113 2", "01132",
                      // Names: whole, partial, wildcards, word rules.
                      "B=Southern Trust", "B=Sou*", "B=*TRUST", "T=Lee*", "T=L", "N=High*", "N=*STREET",
                      "THE SOUTHERN TRUST", "Southern Trust Limited", "N YORK", "Leeds,Market",
                      "MARKET,LEEDS", "MARKET,Zzzz", "STATION ROAD,YORK", "Leeds,", ",Leeds", "X,", "-", "L-S",
                      "SOUTHERN TRUST OF THE NORTH AND THE SOUTH"));

// Lookup strings searched again and again on one data set, with the flags
// changing between the searches, among others that push them out of what
// the searches keep.
TEST_F(SampleAnswers, RepeatedSearchesAreThoseOfThePlainWalk) {
  expectSameRunOfSearches(dir_.path(), {"999999", "040043", "DG2 1HP", "Meridian Sample", "Dumfries", "01387",
                                        "Dumfries,Queen", "MXSBGB20", "zzqqxxnothing", "999999", "DG2 1HQ",
                                        "Dumfries,Queen", "Aardvark Bank", "040044", "040043"});
}

TEST_F(GeneratedAnswers, RepeatedSearchesAreThoseOfThePlainWalk) {
  expectSameRunOfSearches(dir_.path(),
                          {"100012", "300018", "100011", "LS1 6HD", "Southern Trust", "Leeds,Market", "0113",
                           "LS1 1ZZ", "ZQXJ", "Leeds", "STRUGB21", "100012", "Leeds,Market", "MARKET", "YORK,100011",
                           "LS1 6HD", "Southern Trust", "AA1 1AA", "N=Queen Street", "LS1", "300018"});
}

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

// A damaged, cut or foreign index is never used, and the answers stay
// those of the plain scan.
class RefusedIndex : public GeneratedAnswers {
 protected:
  // The generated directory has no validation tables: what is checked here
  // is the index.
  const qevbuild::CheckOptions kIndexChecks{true};
  std::string indexPath() const { return dir_.path() + "/bacsx.qev"; }
  std::vector<uint8_t> readIndex() const {
    std::FILE *f = std::fopen(indexPath().c_str(), "rb");
    std::vector<uint8_t> bytes;
    if (!f) return bytes;
    int c;
    while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
    std::fclose(f);
    return bytes;
  }
  void putIndex(const std::vector<uint8_t> &bytes) const {
    std::FILE *f = std::fopen(indexPath().c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);
  }
  // Where the data of an index begins: after its header, counts and block table.
  static size_t dataStart(const std::vector<uint8_t> &index) {
    return qev::kIndexHeaderBytes + qev::kIndexCountsBytes + 4 * qev::le32(&index[qev::kIndexBlocksAt]);
  }
  // The index with one bit flipped `offset` bytes into the first run of
  // `bytes` in its data.
  static std::vector<uint8_t> flippedInData(std::vector<uint8_t> index, const std::string &bytes, size_t offset) {
    const auto found =
        std::search(index.begin() + static_cast<long>(dataStart(index)), index.end(), bytes.begin(), bytes.end());
    EXPECT_NE(found, index.end()) << "no such bytes in the data";
    if (found != index.end()) index[static_cast<size_t>(found - index.begin()) + offset] ^= 0x01;
    return index;
  }
  // The first search of `lookup` in a fresh engine finds the damage it reads
  // and turns the index off.
  void expectTurnedOffBy(const char *lookup, const char *why) const {
    qev::resetEngineState();
    SetDataPath(dir_.path().c_str());
    SearchRec q = lookupRequest(lookup);
    long flags = 0;
    EXPECT_EQ(BankGetFirst(&q, &flags), QEV_OK);
    EXPECT_FALSE(qev::hasSearchIndex(processWideSet())) << why;
  }
  void expectRefused(const std::string &why) {
    EXPECT_FALSE(indexInUse(dir_.path())) << why;
    for (const char *lookup : {"LEEDS,X=A", "ZQXJ,X=A"}) expectSameTranscripts(dir_.path(), lookup);
    expectSameTranscripts(dir_.path(), fields({"OXFORD", "", "", ""}), why);
    qevbuild::CheckReport report;
    std::string error;
    ASSERT_TRUE(qevbuild::checkDatasetFolder(dir_.path(), &report, &error, kIndexChecks)) << error;
    EXPECT_FALSE(report.clean()) << why << ": the checker reports the index";
  }
};

TEST_F(RefusedIndex, FlippedBytes) {
  const std::vector<uint8_t> good = readIndex();
  ASSERT_GT(good.size(), 1000u);
  qevbuild::CheckReport report;
  std::string error;
  ASSERT_TRUE(qevbuild::checkDatasetFolder(dir_.path(), &report, &error, kIndexChecks)) << error;
  EXPECT_TRUE(report.clean()) << "the index the records give";
  const size_t dataAt = dataStart(good);
  // The header, identity, counts and block table: refused when opened.
  for (size_t at : {size_t{0}, size_t{9}, size_t{17}, size_t{30}, size_t{60}, size_t{90}, size_t{97}, size_t{117},
                    size_t{121}, dataAt - 1}) {
    std::vector<uint8_t> bad = good;
    bad[at] ^= 0x20;
    putIndex(bad);
    expectRefused("byte " + std::to_string(at) + " flipped");
  }
}

// A byte of the data is found when a search first reads its block: the
// search that reads it does not use the index, nor does any after it, and
// every answer stays that of the plain scan.
TEST_F(RefusedIndex, FlippedDataBytes) {
  const std::vector<uint8_t> good = readIndex();
  const size_t dataAt = dataStart(good);
  for (size_t at : {dataAt, dataAt + 5, (dataAt + good.size()) / 2, good.size() - 2, good.size() - 1}) {
    std::vector<uint8_t> bad = good;
    bad[at] ^= 0x20;
    putIndex(bad);
    for (const char *lookup : {"LEEDS,X=A", "ZQXJ,X=A"}) expectSameTranscripts(dir_.path(), lookup);
    EXPECT_TRUE(indexInUse(dir_.path()) ? !qev::searchIndexWhole(processWideSet()) : true) << "byte " << at;
    EXPECT_FALSE(qev::hasSearchIndex(processWideSet())) << "byte " << at << ": once found, the index is not used";
    qevbuild::CheckReport report;
    std::string error;
    ASSERT_TRUE(qevbuild::checkDatasetFolder(dir_.path(), &report, &error, kIndexChecks)) << error;
    EXPECT_FALSE(report.clean()) << "byte " << at;
  }
  // The text a search reads: its block is checked by that search.
  const std::string leeds("\0LEDS\0", 6);  // the text LEEDS in key form, the town's
  putIndex(flippedInData(good, leeds, 3));
  expectSameTranscripts(dir_.path(), "LEEDS,X=A");
  expectTurnedOffBy("LEEDS,X=A", "the search that read the damaged text");
}

// A postcode row whose block is damaged is read from the files instead, by
// the search that found it, and the index is not used from then on.
TEST_F(RefusedIndex, DamagedPostcodeRow) {
  const std::string key("LS1 6HD\0\0", 9);  // a candidate's postcode key, NUL-padded
  putIndex(flippedInData(readIndex(), key, 4));
  for (const char *lookup : {"LS1 6HD", "P=LS1 6HD", "LS1", "LS1 6HD,X=A"}) expectSameTranscripts(dir_.path(), lookup);
  expectTurnedOffBy("LS1 6HD", "the search that read the damaged row");
}

TEST_F(RefusedIndex, Truncated) {
  const std::vector<uint8_t> good = readIndex();
  for (size_t size : {size_t{0}, size_t{50}, size_t{96}, size_t{112}, good.size() / 2, good.size() - 1}) {
    putIndex(std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(size)));
    expectRefused("cut to " + std::to_string(size) + " bytes");
  }
  std::vector<uint8_t> longer = good;
  longer.push_back(0);
  putIndex(longer);
  expectRefused("one byte longer");
}

TEST_F(RefusedIndex, ForeignIndex) {
  const std::vector<uint8_t> old = readIndex();
  // The sample's index beside the generated pair.
  {
    const qevbuild::CompileInputs in = sampleInputs();
    qevbuild::DatasetImage sample;
    std::vector<std::string> errors;
    ASSERT_TRUE(qevbuild::compileDataSet(in, &sample, &errors));
    putIndex(qevbuild::buildSearchIndex(sample.bacs.data(), sample.bacs.size(), sample.bacsi.data(), sample.bacsi.size()));
    expectRefused("the sample's index");
  }
  // The pair rewritten with the same sizes after its index was written.
  std::vector<qevbuild::BranchRecord> changed = generated();
  for (qevbuild::BranchRecord &b : changed)
    if (b.town == "LEEDS") b.town = "LEEDZ";
  open(changed, {{"LS1 1ZZ", "LS1 6HD"}});
  putIndex(old);
  std::ifstream bacs(dir_.path() + "/bacs.qev", std::ios::binary | std::ios::ate);
  ASSERT_EQ(static_cast<uint32_t>(bacs.tellg()), qev::le32(&old[16])) << "the same size";
  expectRefused("an index of the pair before it changed");
}

// A pair of the same sizes that differs from the index's pair in one record
// the identity's samples do not read.  The compiler's stamp in the tail (the
// digest of the whole pair, which the identity covers) tells them apart;
// without stamps, as a compiler before them wrote pairs, the samples alone
// would take the index for the changed pair's.
TEST_F(RefusedIndex, SameSizePairDifferingInAnUnsampledRecord) {
  const qevbuild::DatasetImage before = image_;
  const size_t records = before.bacs.size() / 594;
  // Between the 10th and the 11th of the 64 records the identity samples.
  const size_t record = records * 10 / 65 + records / 130;
  qevbuild::DatasetImage changed = before;
  changed.bacs[record * 594 + 17] ^= 0x04;  // a letter of the short branch title
  qevbuild::stampPair(changed.bacs, &changed.bacsi, 0);
  ASSERT_NE(changed.bacsi, before.bacsi) << "the stamps differ";
  const auto index = [](const qevbuild::DatasetImage &im) {
    return qevbuild::buildSearchIndex(im.bacs.data(), im.bacs.size(), im.bacsi.data(), im.bacsi.size());
  };
  const auto unstamped = [](qevbuild::DatasetImage im) {
    std::fill(im.bacsi.end() - 112 + 12, im.bacsi.end() - 112 + 52, 0);
    return im;
  };

  writeImage(unstamped(changed), dir_);
  putIndex(index(unstamped(before)));
  EXPECT_TRUE(indexInUse(dir_.path())) << "without stamps the samples cannot tell the pairs apart";

  writeImage(changed, dir_);
  putIndex(index(before));
  expectRefused("the index of the pair before one record changed");
  // The changed record is found by its new title as it is without an index.
  qev::resetEngineState();
  SetDataPath(dir_.path().c_str());
  ASSERT_EQ(JumpToRecord(static_cast<long>(record) + 1), QEV_OK);
  BankRec b;
  ASSERT_EQ(GetBankRecord(&b), QEV_OK);
  std::string title(b.ShortBranchTitle, sizeof b.ShortBranchTitle);
  title.erase(title.find_last_not_of(' ') + 1);
  ASSERT_FALSE(title.empty());
  expectSameTranscripts(dir_.path(), fields({title.c_str(), "", "", ""}), "the changed record's title " + title);
}

// Sections after the pool: found by their ids, each read through its
// checked blocks; a section table that breaks a rule (ids, order,
// alignment, extent, count) refuses the whole index, and a damaged
// section turns the index off when it is read.
TEST_F(RefusedIndex, Sections) {
  const auto id = [](uint32_t n) { return static_cast<qev::IndexSectionId>(n); };
  std::vector<uint8_t> first(5000), second(3);
  for (size_t i = 0; i < first.size(); ++i) first[i] = static_cast<uint8_t>(i * 7 + 1);
  second = {0xAA, 0xBB, 0xCC};
  const std::vector<qevbuild::IndexSectionBytes> sections = {{id(7), first}, {id(9), second}};
  const std::vector<uint8_t> good = qevbuild::buildSearchIndexWith(image_.bacs.data(), image_.bacs.size(),
                                                                   image_.bacsi.data(), image_.bacsi.size(), sections);
  putIndex(good);
  ASSERT_TRUE(indexInUse(dir_.path()));
  expectSameTranscripts(dir_.path(), "LEEDS,X=A");
  qev::IndexSection seventh, ninth, other;
  ASSERT_TRUE(qev::findIndexSection(processWideSet(), id(7), &seventh));
  ASSERT_TRUE(qev::findIndexSection(processWideSet(), id(9), &ninth));
  EXPECT_FALSE(qev::findIndexSection(processWideSet(), id(8), &other)) << "a section the index does not carry";
  ASSERT_EQ(seventh.bytes, first.size());
  ASSERT_EQ(ninth.bytes, second.size());
  const uint8_t *p = qev::indexSectionBytes(seventh, 0, first.size());
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(std::equal(first.begin(), first.end(), p));
  p = qev::indexSectionBytes(ninth, 1, 2);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[0], 0xBB);
  EXPECT_EQ(p[1], 0xCC);
  EXPECT_EQ(qev::indexSectionBytes(ninth, 1, 3), nullptr) << "past its end";
  EXPECT_EQ(qev::indexSectionBytes(ninth, 4, 0), nullptr);
  EXPECT_EQ(qev::indexSectionBytes(ninth, 0, 0), nullptr);
  EXPECT_EQ(ninth.at % qev::kIndexSectionAlign, 0u);

  // The slots rewritten, the header hash made again: each is refused.
  const size_t slots = qev::kIndexSectionsAt;
  const size_t tableEnd = dataStart(good);
  const auto rewritten = [&](const std::function<void(uint8_t *)> &change) {
    std::vector<uint8_t> bad = good;
    change(bad.data());
    crypto_generichash(bad.data() + 56, qev::kIdentityBytes, bad.data() + qev::kIndexHeaderBytes,
                       tableEnd - qev::kIndexHeaderBytes, nullptr, 0);
    return bad;
  };
  const auto put = [](uint8_t *at, uint32_t v) { qev::putLe32(at, static_cast<int32_t>(v)); };
  const uint32_t ninthAt = qev::le32(good.data() + slots + 4 + 12 + 4);
  struct Case {
    const char *why;
    std::function<void(uint8_t *)> change;
  };
  const Case cases[] = {
      {"an id used twice", [&](uint8_t *b) { put(b + slots + 4 + 12, 7); }},
      {"the id None", [&](uint8_t *b) { put(b + slots + 4, 0); }},
      {"sections out of order", [&](uint8_t *b) { put(b + slots + 4 + 12 + 4, ninthAt - 8); }},
      {"a section not aligned", [&](uint8_t *b) { put(b + slots + 4 + 12 + 4, ninthAt + 1); }},
      {"a section past the data", [&](uint8_t *b) { put(b + slots + 4 + 12 + 8, 4); }},
      {"data after the last section", [&](uint8_t *b) { put(b + slots + 4 + 12 + 8, 2); }},
      {"a section over the pool", [&](uint8_t *b) { put(b + slots + 4 + 4, 0); }},
      {"one section fewer", [&](uint8_t *b) { put(b + slots, 1); }},
      {"more sections than slots", [&](uint8_t *b) { put(b + slots, 16); }},
  };
  for (const Case &c : cases) {
    putIndex(rewritten(c.change));
    expectRefused(c.why);
  }

  // A byte of a section: found when the section is read.
  std::vector<uint8_t> damaged = good;
  damaged[tableEnd + seventh.at + 4500] ^= 0x10;
  putIndex(damaged);
  ASSERT_TRUE(indexInUse(dir_.path()));
  ASSERT_TRUE(qev::findIndexSection(processWideSet(), id(7), &seventh));
  EXPECT_NE(qev::indexSectionBytes(seventh, 0, 64), nullptr) << "a block of its own, whole";
  EXPECT_EQ(qev::indexSectionBytes(seventh, 4400, 200), nullptr);
  EXPECT_FALSE(qev::hasSearchIndex(processWideSet())) << "once found, the index is not used";
  EXPECT_FALSE(qev::findIndexSection(processWideSet(), id(9), &ninth));
}

}  // namespace
}  // namespace qevtest
