// The account validation's direct walk of a sort code's branch records,
// and its rows in the search index, against the search they stand in for:
// for every input, each path starts from the same engine state and must
// give the same results, written-back texts and outputs, the same whole
// engine state (once the record it leaves current is decoded), the same
// presented records, and the same answers of the search steps a caller
// takes after it.  Over the sample data set, a generated directory with many
// branches per sort code and both kinds of branch, and that directory
// damaged, each with its search index.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/engine_state.h"
#include "core/pending_record.h"
#include "format/datafiles.h"
#include "format/format.h"
#include "format/reader.h"
#include "state/registry.h"
#include "core/test_branches.h"
#include "qevbank.h"
#include "qevbank_session.h"
#include "search_index_file.h"
#include "search_indexes.h"
#include "state/session.h"
#include "support/test_support.h"
#include "tuning.h"
#include "validation/iban.h"
#include "validation/validation_rows.h"
#include "validation_rows_section.h"
#include "packer.h"
#include "search_index_builder.h"
#include "validation/sort_code_branches.h"

namespace {

enum class Api { Acc3, Acc2, Account };

struct Input {
  std::string sortCode, accountNo, roll, iban;
  long flags;
  Api api;
};

std::string describe(const Input &in) {
  return "sort code '" + in.sortCode + "' account '" + in.accountNo + "' roll '" + in.roll + "' iban '" + in.iban +
         "' flags " + std::to_string(in.flags) + " api " + std::to_string(static_cast<int>(in.api));
}

// What one path shows, part by part.
struct Shown {
  std::vector<std::pair<std::string, std::string>> parts;
  void add(const std::string &what, const void *p, size_t n) {
    parts.emplace_back(what, std::string(static_cast<const char *>(p), n));
  }
  void add(const std::string &what, long v) { add(what, &v, sizeof v); }
};

// The session the calls go to; null: the process-wide state of the
// specified functions.
qev_session *session = nullptr;

tlsType *engineState() {
  if (session) return &session->state;
  tlsType *S = nullptr;
  qev::getTls(&S);
  return S;
}

// The state as its caller's calls can tell it apart: without the mark the
// match filter keeps on the request for itself.
void addState(const std::string &what, Shown *out) {
  auto seen = std::make_unique<tlsType>();
  std::memcpy(seen.get(), engineState(), sizeof *seen);
  seen->requestSerial = 0;
  out->add(what, seen.get(), sizeof *seen);
}

void showPresented(const std::string &when, Shown *out) {
  BankRec bank;
  BACSRec bacs;
  CHAPSRec chaps;
  CCCCRec cccc;
  FPSRec fps;
  BuildingSocietyRec society;
  std::memset(&bank, '#', sizeof bank);
  std::memset(&bacs, '#', sizeof bacs);
  std::memset(&chaps, '#', sizeof chaps);
  std::memset(&cccc, '#', sizeof cccc);
  std::memset(&fps, '#', sizeof fps);
  std::memset(&society, '#', sizeof society);
  out->add(when + " GetBankRecord", session ? qev_bank_record(session, &bank) : GetBankRecord(&bank));
  out->add(when + " BankRec", &bank, sizeof bank);
  out->add(when + " GetBACSRecord", session ? qev_bacs_record(session, &bacs) : GetBACSRecord(&bacs));
  out->add(when + " BACSRec", &bacs, sizeof bacs);
  out->add(when + " GetCHAPSRecord", session ? qev_chaps_record(session, &chaps) : GetCHAPSRecord(&chaps));
  out->add(when + " CHAPSRec", &chaps, sizeof chaps);
  out->add(when + " GetCCCCRecord", session ? qev_cccc_record(session, &cccc) : GetCCCCRecord(&cccc));
  out->add(when + " CCCCRec", &cccc, sizeof cccc);
  out->add(when + " GetFPSRecord", session ? qev_fps_record(session, &fps) : GetFPSRecord(&fps));
  out->add(when + " FPSRec", &fps, sizeof fps);
  out->add(when + " GetBuildingSocietyRecord",
           session ? qev_building_society_record(session, &society) : GetBuildingSocietyRecord(&society));
  out->add(when + " BuildingSocietyRec", &society, sizeof society);
}

// The ways a validation finds a sort code's branches.
enum class Path { IndexRows, Walk, Search };
const char *const kPathNames[] = {"the index's rows", "the walk", "the search"};

void choose(Path path) {
  qev::tuning.validationRows = path == Path::IndexRows;
  qev::tuning.validateBySearch = path == Path::Search;
}

Shown run(const Input &in, Path path) {
  choose(path);
  long flags = in.flags, type = -99, need = -99;
  char sortCode[256], accountNo[256], roll[256], iban[256], country[256];
  for (char *b : {sortCode, accountNo, roll, iban, country}) std::memset(b, '~', 256);
  std::snprintf(sortCode, sizeof sortCode, "%s", in.sortCode.c_str());
  std::snprintf(accountNo, sizeof accountNo, "%s", in.accountNo.c_str());
  std::snprintf(roll, sizeof roll, "%s", in.roll.c_str());
  std::snprintf(iban, sizeof iban, "%s", in.iban.c_str());
  long r = 0;
  if (session) {
    r = qev_validate_account(session, &flags, sortCode, accountNo, &type, roll, &need, iban, country);
  } else {
    switch (in.api) {
      case Api::Acc3: r = ValidateAcc3(&flags, sortCode, accountNo, &type, roll, &need, iban, country); break;
      case Api::Acc2: r = ValidateAcc2(&flags, sortCode, accountNo, &type, roll, &need); break;
      case Api::Account: r = ValidateAccount(sortCode, accountNo, &type); break;
    }
  }
  choose(Path::IndexRows);
  // The state as a caller can find it: the record left current decoded.
  qev::settleCurrentRecord(engineState());

  Shown out;
  out.add("result", r);
  out.add("flags", flags);
  out.add("type", type);
  out.add("need", need);
  out.add("sortCode", sortCode, sizeof sortCode);
  out.add("accountNo", accountNo, sizeof accountNo);
  out.add("roll", roll, sizeof roll);
  out.add("iban", iban, sizeof iban);
  out.add("country", country, sizeof country);
  addState("state", &out);
  showPresented("after", &out);
  for (int step = 1; step <= 3; ++step) {
    const std::string when = "step " + std::to_string(step);
    out.add(when + " BankGetNext", session ? qev_search_next(session) : BankGetNext());
    addState(when + " state", &out);
    showPresented(when, &out);
  }
  return out;
}

// The offset of the first differing byte of two parts.
size_t firstDifference(const std::string &a, const std::string &b) {
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  return i;
}

// Every path for every input, each from the state the one before left (the
// search's), which may hold a record another validation left pending.
void expectSamePaths(const std::vector<Input> &inputs, const std::string &where) {
  tlsType *S = engineState();
  ASSERT_NE(S, nullptr);
  tlsType *before = static_cast<tlsType *>(::operator new(sizeof(tlsType)));
  int failures = 0;
  for (const Input &in : inputs) {
    std::memcpy(before, S, sizeof *S);  // bytes and all: the state is compared byte by byte
    const Shown byRows = run(in, Path::IndexRows);
    std::memcpy(S, before, sizeof *S);
    const Shown walked = run(in, Path::Walk);
    std::memcpy(S, before, sizeof *S);
    const Shown searched = run(in, Path::Search);
    for (Path path : {Path::IndexRows, Path::Walk}) {
      const Shown &direct = path == Path::IndexRows ? byRows : walked;
      for (size_t k = 0; k < direct.parts.size() && failures < 10; ++k) {
        if (direct.parts[k] == searched.parts[k]) continue;
        ADD_FAILURE() << where << ", " << kPathNames[static_cast<int>(path)] << ", " << describe(in) << ": "
                      << direct.parts[k].first << " differs at byte "
                      << firstDifference(direct.parts[k].second, searched.parts[k].second);
        ++failures;
        break;
      }
    }
  }
  ::operator delete(before);
}

// A GB IBAN with right check digits around a sort code and an account.
std::string homeIban(const std::string &sortCode, const std::string &account) {
  std::string iban = "GB00NWBK" + sortCode + account;
  const long c = 98 - qev::calcIBANChecksum(iban.c_str());
  iban[2] = static_cast<char>('0' + c / 10);
  iban[3] = static_cast<char>('0' + c % 10);
  return iban;
}

// The inputs for one sort code: accounts of several forms with and without
// a roll number under every kind of flags, each entry point, and IBANs.
void addInputs(const std::string &sortCode, std::vector<Input> *out) {
  const char *const accounts[] = {"66374958", "12345678", "00000000", "1234567890", "123456", ""};
  const long flagSets[] = {0, 1, 2, 3, 64, 65, 66};
  for (const char *account : accounts)
    for (const char *roll : {"", "123456789X"})
      for (long f : flagSets) out->push_back({sortCode, account, roll, "", f, Api::Acc3});
  for (long f : {0L, 1L, 2L}) out->push_back({sortCode, "12345678", "", "", f, Api::Acc2});
  out->push_back({sortCode, "12345678", "", "", 0, Api::Account});
  if (sortCode.size() == 6) {
    out->push_back({"", "", "", homeIban(sortCode, "12345678"), 0, Api::Acc3});
    out->push_back({sortCode, "12345678", "", homeIban(sortCode, "12345678"), 1, Api::Acc3});
    out->push_back({sortCode, "", "", homeIban(sortCode, "66374958"), 2, Api::Acc3});
  }
}

// Sort codes no data set here has, a test branch's, and forms that are no
// sort code.
const char *const kLacking[] = {"000000", "999999", "123456", "000099", "401000", "089998",
                                "938611", "1234",   "12345A", "",       "08-99-99", "08 99 98"};

std::vector<Input> inputsFor(const std::vector<std::string> &sortCodes) {
  std::vector<Input> inputs;
  for (const std::string &sc : sortCodes) addInputs(sc, &inputs);
  for (const char *sc : kLacking) addInputs(sc, &inputs);
  inputs.push_back({"", "", "", "DE89 3704 0044 0532 0130 00", 0, Api::Acc3});
  inputs.push_back({"", "", "", "GB29NWBK60161331926819", 0, Api::Acc3});
  inputs.push_back({"", "", "", "GB00NWBK60161331926819", 0, Api::Acc3});
  inputs.push_back({"", "", "", "IE29AIBK93115212345678", 2, Api::Acc3});
  return inputs;
}

// The six-digit sort codes of a record file, each once, in file order.
std::vector<std::string> sortCodesOf(const std::vector<uint8_t> &bacs) {
  std::vector<std::string> out;
  const size_t at = qev::offsetOf(qev::BranchField::sortCode);
  for (size_t off = QEV_RECORD_SIZE; off + QEV_RECORD_SIZE <= bacs.size(); off += QEV_RECORD_SIZE) {
    const long sc = qev::le32(&bacs[off + at]);
    if (sc < 0 || sc >= 1000000) continue;
    char text[8];
    std::snprintf(text, sizeof text, "%06ld", sc);
    if (out.empty() || out.back() != text) out.push_back(text);
  }
  return out;
}

// Sort code, number of branches, and their BACS statuses in turn.
struct Group {
  int32_t sortCode;
  int count;
  const char *statuses;
};

// Block 4000 holds one sort code with both kinds, then 1,000 branches of
// others: the step after its last branch spends its candidate budget on
// the first record past the block.  Block 9000 has Irish and mixed sort
// codes, 0000 a sort code without a positive block number, and the rest are
// sort codes of the weight, substitution and building-society tables.
const Group kGroups[] = {
    {99, 2, "MI"},       {27001, 1, "M"},      {70116, 2, "MM"},    {70133, 3, "MMM"},   {86090, 1, "M"},
    {89999, 4, "MMMM"},  {107999, 1, "M"},     {134020, 2, "MI"},   {202959, 3, "IMM"},  {309070, 1, "M"},
    {400001, 3, "MIM"},  {400150, 2, "MM"},    {410000, 1, "M"},    {410001, 2, "MI"},   {772798, 1, "M"},
    {871427, 2, "MM"},   {900001, 2, "IM"},    {900002, 1, "I"},    {900003, 3, "III"},  {938063, 1, "I"},
};
constexpr int32_t kFillerFrom = 400002;  // 400002 to 400041, 25 branches each
constexpr int kFillerSortCodes = 40, kFillerEach = 25;

qevbuild::DatasetSource directorySource() {
  qevbuild::DatasetSource s;
  int n = 0;
  auto add = [&](int32_t sc, const char status) {
    qevbuild::BranchRecord b = qevtest::sampleBranch(sc, n % 2 ? "HIGH STREET" : "MARKET PLACE");
    b.bacsStatus = std::string(1, status);
    b.ownerBankCode = status == 'I' ? 9301 : 4012;
    b.bankBIC = status == 'I' ? "AIBKIE2D" : (n % 3 ? "NWBKGB2L" : "");
    b.ownerBankFullName = status == 'I' ? "ALLIED IRISH BANKS PLC" : "NORTHERN EXAMPLE BANK PLC";
    b.extension.FPSStatus = static_cast<char>('A' + n % 3);
    ++n;
    s.branches.push_back(b);
  };
  for (const Group &g : kGroups)
    for (int i = 0; i < g.count; ++i) add(g.sortCode, g.statuses[i]);
  for (int k = 0; k < kFillerSortCodes; ++k)
    for (int i = 0; i < kFillerEach; ++i) add(kFillerFrom + k, 'M');
  std::string error;
  EXPECT_TRUE(qevbuild::addSearchTables(s, {}, {}, &error)) << error;
  qevtest::addReferenceValidationTables(&s);
  return s;
}

class DirectBranches : public qevtest::EngineTest {
 protected:
  // The pair and the search index built from it as it stands.
  void open(const qevbuild::DatasetImage &image) {
    qevtest::writeImage(image, dir_);
    std::string error;
    ASSERT_TRUE(qevbuild::writeSearchIndex(image.bacs, image.bacsi, dir_.path(), &error)) << error;
    SetDataPath(dir_.path().c_str());
  }
  // The pair with an index whose validation section is `section`.
  void openWithSection(const qevbuild::DatasetImage &image, const std::vector<uint8_t> &section) {
    qevtest::writeImage(image, dir_);
    qevtest::writeBytes(dir_.file(qev::kSearchIndexFile),
                        qevbuild::buildSearchIndexWith(image.bacs.data(), image.bacs.size(), image.bacsi.data(),
                                                       image.bacsi.size(),
                                                       {{qev::IndexSectionId::ValidationRows, section}}));
    SetDataPath(dir_.path().c_str());
  }
  qevtest::TempDir dir_;
};

// The data set the process-wide state reads now.
const datasetType *processWideSet() {
  tlsType *S = nullptr;
  qev::getTls(&S);
  return S->set;
}

// The published modulus-checking cases: every entry point, with and
// without the IBAN of the account.
std::vector<Input> publishedInputs() {
  std::vector<Input> inputs;
  std::ifstream in(qevtest::referenceDir() + "modulus/published_cases.tsv");
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string sortCode, account;
    if (!std::getline(fields, sortCode, '\t') || !std::getline(fields, account, '\t')) continue;
    for (long f : {0L, 1L, 2L, 64L}) inputs.push_back({sortCode, account, "", "", f, Api::Acc3});
    inputs.push_back({sortCode, account, "", "", 0, Api::Acc2});
    inputs.push_back({sortCode, account, "", "", 0, Api::Account});
    inputs.push_back({"", "", "", homeIban(sortCode, account), 0, Api::Acc3});
  }
  return inputs;
}

TEST_F(DirectBranches, SampleDataSet) {
  qevbuild::DatasetImage image;
  std::vector<std::string> errors;
  ASSERT_TRUE(qevbuild::compileDataSet(qevtest::sampleInputs(), &image, &errors));
  open(image);
  const std::vector<std::string> sortCodes = sortCodesOf(image.bacs);
  ASSERT_GT(sortCodes.size(), 100u);
  expectSamePaths(inputsFor(sortCodes), "sample");
  const std::vector<Input> published = publishedInputs();
  ASSERT_GT(published.size(), 100u);
  expectSamePaths(published, "sample, the published cases");
}

TEST_F(DirectBranches, GeneratedDirectory) {
  const qevbuild::DatasetImage image = qevtest::build(directorySource());
  open(image);
  const std::vector<std::string> sortCodes = sortCodesOf(image.bacs);
  ASSERT_GT(sortCodes.size(), 50u);
  expectSamePaths(inputsFor(sortCodes), "generated");
}

// A session's state, on the validation of the session functions.
TEST_F(DirectBranches, Session) {
  const qevbuild::DatasetImage image = qevtest::build(directorySource());
  open(image);
  long rc = 0;
  session = qev_open(dir_.path().c_str(), &rc);
  ASSERT_NE(session, nullptr) << rc;
  expectSamePaths(inputsFor(sortCodesOf(image.bacs)), "session");
  qev_close(session);
  session = nullptr;
}

// The engine options change the state a validation starts from and what it
// reads: the test branches, "valid" for accounts that cannot be tested, no
// roll numbers.
TEST_F(DirectBranches, EngineOptions) {
  const qevbuild::DatasetImage image = qevtest::build(directorySource());
  open(image);
  std::vector<std::string> sortCodes = sortCodesOf(image.bacs);
  for (const char *sc : qev::kTestSortCodes) sortCodes.push_back(sc);
  const std::vector<Input> inputs = inputsFor(sortCodes);
  for (long *option : {&testNumbers, &returnValid, &noRollValidation}) {
    *option = 1;
    expectSamePaths(inputs, "with an option");
    *option = 0;
  }
}

// The record file and the direct index damaged.
struct Damage {
  const char *change;
  std::function<void(qevbuild::DatasetImage &)> apply;
};

// The record numbers of a sort code's first branch and of the end marker.
long firstRecordOf(const qevbuild::DatasetImage &image, int32_t sortCode) {
  const size_t at = qev::offsetOf(qev::BranchField::sortCode);
  for (size_t off = 0; off + QEV_RECORD_SIZE <= image.bacs.size(); off += QEV_RECORD_SIZE)
    if (qev::le32(&image.bacs[off + at]) == sortCode) return static_cast<long>(off / QEV_RECORD_SIZE) + 1;
  return 0;
}
void putSortCode(qevbuild::DatasetImage &image, long recNo, int32_t sortCode) {
  qev::putLe32(&image.bacs.at(static_cast<size_t>(recNo - 1) * QEV_RECORD_SIZE +
                              qev::offsetOf(qev::BranchField::sortCode)),
               sortCode);
}
void putStatus(qevbuild::DatasetImage &image, long recNo, uint8_t byte) {
  image.bacs.at(static_cast<size_t>(recNo - 1) * QEV_RECORD_SIZE + qev::offsetOf(qev::BranchField::bacsStatus)) =
      byte;
}
void putDirect(qevbuild::DatasetImage &image, int block, int32_t value) {
  qev::putLe32(&image.bacsi.at(static_cast<size_t>(block - 1) * 4), value);
}
void putTail(qevbuild::DatasetImage &image, size_t at, int32_t value) {
  qev::putLe32(&image.bacsi.at(image.bacsi.size() - qevbuild::kTailBytes + at), value);
}
long records(const qevbuild::DatasetImage &image) { return static_cast<long>(image.bacs.size() / QEV_RECORD_SIZE); }

const Damage kDamages[] = {
    {"direct entry of block 4000 past the end", [](auto &im) { putDirect(im, 4000, 1000000); }},
    {"direct entry of block 4000 INT32_MAX", [](auto &im) { putDirect(im, 4000, INT32_MAX); }},
    {"direct entry of block 4000 negative", [](auto &im) { putDirect(im, 4000, -7); }},
    {"direct entry of block 4000 INT32_MIN", [](auto &im) { putDirect(im, 4000, INT32_MIN); }},
    {"direct entry of block 4000 names the end marker", [](auto &im) { putDirect(im, 4000, records(im)); }},
    {"direct entry of block 4000 names record 1", [](auto &im) { putDirect(im, 4000, 1); }},
    {"direct entry of block 4000 names its second branch",
     [](auto &im) { putDirect(im, 4000, firstRecordOf(im, 400001) + 1); }},
    {"direct entry of block 4000 names a branch of block 9000",
     [](auto &im) { putDirect(im, 4000, firstRecordOf(im, 900001)); }},
    {"direct entry of block 9000 names a filler branch of block 4000",
     [](auto &im) { putDirect(im, 9000, firstRecordOf(im, 400003)); }},
    {"the no-prefix entry past the end", [](auto &im) { qev::putLe32(&im.bacsi.at(qev::kNoPrefixOffset), 999999); }},
    {"bacs.qev cut inside the last branch", [](auto &im) { im.bacs.resize(im.bacs.size() - QEV_RECORD_SIZE - 7); }},
    {"bacs.qev without its end marker", [](auto &im) { im.bacs.resize(im.bacs.size() - QEV_RECORD_SIZE); }},
    {"bacs.qev cut after the second branch of 400001",
     [](auto &im) { im.bacs.resize(static_cast<size_t>(firstRecordOf(im, 400001) + 1) * QEV_RECORD_SIZE); }},
    {"a branch of 400001 among the fillers (found after a spent budget)",
     [](auto &im) { putSortCode(im, firstRecordOf(im, 400030) + 3, 400001); }},
    {"a branch of 400001 right after the record the budget ends on",
     [](auto &im) { putSortCode(im, firstRecordOf(im, 410001), 400001); }},
    {"a branch of 400001 two records past the block",
     [](auto &im) { putSortCode(im, firstRecordOf(im, 410001) + 1, 400001); }},
    {"an end marker among the branches of 400001",
     [](auto &im) { putSortCode(im, firstRecordOf(im, 400001) + 1, qev::kEndMarkerSortCode); }},
    {"an end marker among the branches of 089999",
     [](auto &im) { putSortCode(im, firstRecordOf(im, 89999) + 2, qev::kEndMarkerSortCode); }},
    {"a seven-digit sort code that starts with 400001's digits among its branches",
     [](auto &im) { putSortCode(im, firstRecordOf(im, 400001) + 1, 4000012); }},
    {"a seven-digit sort code that starts with 900003's digits after its branches",
     [](auto &im) { putSortCode(im, firstRecordOf(im, 900003) + 3, 9000031); }},
    {"a negative sort code among the branches of 900003",
     [](auto &im) { putSortCode(im, firstRecordOf(im, 900003) + 1, -900003); }},
    {"statuses of every byte value on 202959's branches",
     [](auto &im) {
       const long first = firstRecordOf(im, 202959);
       putStatus(im, first, 0xFF);
       putStatus(im, first + 1, 0x20);
       putStatus(im, first + 2, 'I' - 32);
     }},
    {"extension pointer past the end", [](auto &im) { putTail(im, 0, 2000000000); }},
    {"extension pointer negative", [](auto &im) { putTail(im, 0, -100); }},
    {"extension stride of billions", [](auto &im) { putTail(im, 4, 2000000000); }},
};

TEST_F(DirectBranches, DamagedDirectory) {
  std::vector<std::string> sortCodes;
  for (const Group &g : kGroups) {
    char text[8];
    std::snprintf(text, sizeof text, "%06d", g.sortCode);
    sortCodes.push_back(text);
  }
  sortCodes.push_back("400003");
  const std::vector<Input> inputs = inputsFor(sortCodes);
  for (const Damage &d : kDamages) {
    qev::resetEngineState();
    qevbuild::DatasetImage image = qevtest::build(directorySource());
    d.apply(image);
    open(image);
    expectSamePaths(inputs, d.change);
  }
}

// Every sort code of a directory in order has its row, and the row says what
// the walk finds; sort codes no branch has have none.
TEST_F(DirectBranches, EverySortCodeOfADirectoryInOrderHasItsRow) {
  qevbuild::DatasetImage sample;
  std::vector<std::string> errors;
  ASSERT_TRUE(qevbuild::compileDataSet(qevtest::sampleInputs(), &sample, &errors));
  const qevbuild::DatasetImage images[] = {sample, qevtest::build(directorySource())};
  for (const qevbuild::DatasetImage &image : images) {
    qev::resetEngineState();
    open(image);
    char sc[9] = "000000", acc[13] = "12345678";
    ValidAccount(sc, acc);  // opens the data set
    const datasetType *set = processWideSet();
    ASSERT_NE(set, nullptr);
    size_t rows = 0, both = 0;
    const std::vector<std::string> sortCodes = sortCodesOf(image.bacs);
    for (const std::string &six : sortCodes) {
      const long code = std::stol(six);
      qev::ValidationRow row;
      long weightFirst = 0;
      ASSERT_TRUE(qev::findValidationRow(set, code, &row, &weightFirst)) << six;
      qev::SortCodeWalk walk;
      ASSERT_TRUE(qev::walkSortCode(set, six.c_str(), code, &walk)) << six;
      EXPECT_EQ(row.first, walk.first) << six;
      EXPECT_EQ(row.last, walk.last) << six;
      EXPECT_EQ(row.end, walk.end) << six;
      EXPECT_EQ(row.kinds, (walk.kinds.uk ? 1 : 0) | (walk.kinds.irish ? 2 : 0)) << six;
      ++rows;
      both += row.kinds == 3;
    }
    EXPECT_GT(rows, 50u);
    for (const char *lacking : {"000000", "999999", "123456", "401000", "000001"}) {
      if (std::find(sortCodes.begin(), sortCodes.end(), lacking) != sortCodes.end()) continue;
      qev::ValidationRow row;
      long weightFirst = 0;
      EXPECT_FALSE(qev::findValidationRow(set, std::stol(lacking), &row, &weightFirst)) << lacking;
    }
    if (&image != &images[0]) {
      EXPECT_GT(both, 0u) << "sort codes with both kinds of branch";
    }
  }
}

// A section whose bytes cannot be rows, or whose block of the index is
// damaged, is passed over: every answer is the plain path's.
struct SectionChange {
  const char *change;
  std::function<void(std::vector<uint8_t> &)> apply;
};

void put32At(std::vector<uint8_t> &b, size_t at, uint32_t v) { qev::putLe32(&b.at(at), static_cast<int32_t>(v)); }
uint32_t u32At(const std::vector<uint8_t> &b, size_t at) { return static_cast<uint32_t>(qev::le32(&b.at(at))); }
// The row of the n-th sort code with a row.
size_t rowAt(const std::vector<uint8_t> &b, size_t n) {
  return qev::kValidationEntriesAt + u32At(b, 8) * qev::kValidationEntryBytes + n * qev::kValidationRowBytes;
}

const SectionChange kSectionChanges[] = {
    {"another format", [](auto &b) { put32At(b, 0, 2); }},
    {"a row more than it holds", [](auto &b) { put32At(b, 4, u32At(b, 4) + 1); }},
    {"rows counted as entries", [](auto &b) { put32At(b, 8, u32At(b, 4)); }},
    {"a bank code more than it holds", [](auto &b) { put32At(b, 12, u32At(b, 12) + 1); }},
    {"cut short", [](auto &b) { b.resize(b.size() - 1); }},
    {"empty", [](auto &b) { b.clear(); }},
    {"every block slot past the entries",
     [](auto &b) {
       for (size_t at = qev::kValidationHeaderBytes; at < qev::kValidationEntriesAt; at += 2) {
         b[at] = 0xFF;
         b[at + 1] = 0xFF;
       }
     }},
    {"every entry's rows past the rows",
     [](auto &b) {
       for (uint32_t e = 0; e < u32At(b, 8); ++e)
         put32At(b, qev::kValidationEntriesAt + e * qev::kValidationEntryBytes, 0xFFFFFF00u);
     }},
    {"every row without kinds",
     [](auto &b) {
       for (size_t n = 0; n < u32At(b, 4); ++n) b[rowAt(b, n) + 14] &= 0xFC;
     }},
    {"every row's forms out of range",
     [](auto &b) {
       for (size_t n = 0; n < u32At(b, 4); ++n) b[rowAt(b, n) + 15] = 7;
     }},
    {"every row's first record 0", [](auto &b) {
       for (size_t n = 0; n < u32At(b, 4); ++n) put32At(b, rowAt(b, n), 0);
     }},
    {"every row's records past the file",
     [](auto &b) {
       for (size_t n = 0; n < u32At(b, 4); ++n) put32At(b, rowAt(b, n), 0x7FFFFFF0u);
     }},
    {"every row's walk ending on its last record",
     [](auto &b) {
       for (size_t n = 0; n < u32At(b, 4); ++n) b[rowAt(b, n) + 6] = b[rowAt(b, n) + 7] = 0;
     }},
    {"every row's bank codes past the table",
     [](auto &b) {
       for (size_t n = 0; n < u32At(b, 4); ++n) b[rowAt(b, n) + 9] = b[rowAt(b, n) + 11] = 0xFE;
     }},
};

TEST_F(DirectBranches, HostileSectionsAreNotRead) {
  const qevbuild::DatasetImage image = qevtest::build(directorySource());
  qevbuild::IndexSectionBytes built;
  ASSERT_TRUE(qevbuild::validationRowsSection(image.bacs.data(), image.bacs.size(), image.bacsi.data(),
                                              image.bacsi.size(), &built));
  std::vector<std::string> sortCodes;
  for (const Group &g : kGroups) {
    char text[8];
    std::snprintf(text, sizeof text, "%06d", g.sortCode);
    sortCodes.push_back(text);
  }
  const std::vector<Input> inputs = inputsFor(sortCodes);
  for (const SectionChange &c : kSectionChanges) {
    qev::resetEngineState();
    std::vector<uint8_t> section = built.bytes;
    c.apply(section);
    openWithSection(image, section);
    expectSamePaths(inputs, c.change);
  }

  // A byte of the section changed after the index was made: its block fails
  // its check and the index is off.
  qev::resetEngineState();
  std::vector<uint8_t> index = qevbuild::buildSearchIndexWith(
      image.bacs.data(), image.bacs.size(), image.bacsi.data(), image.bacsi.size(), {built});
  index[index.size() - built.bytes.size() + rowAt(built.bytes, 3) + 14] ^= 0x03;
  qevtest::writeImage(image, dir_);
  qevtest::writeBytes(dir_.file(qev::kSearchIndexFile), index);
  SetDataPath(dir_.path().c_str());
  expectSamePaths(inputs, "a damaged block");
}

// The record a validation leaves current is decoded only when read, from
// the data set the validation read, even after a newer one was installed
// in the folder and the engine moved to it: the process-wide state and a
// session, each path.
TEST_F(DirectBranches, RecordLeftCurrentIsTheValidatedDataSetsAfterAnInstall) {
  const qevbuild::DatasetImage before = qevtest::build(directorySource());
  qevbuild::DatasetSource otherSource = directorySource();
  for (qevbuild::BranchRecord &b : otherSource.branches) b.branchName = "ANOTHER NAME";
  const qevbuild::DatasetImage after = qevtest::build(otherSource);
  auto install = [&](const qevbuild::DatasetImage &im) {
    const std::vector<uint8_t> index =
        qevbuild::buildSearchIndex(im.bacs.data(), im.bacs.size(), im.bacsi.data(), im.bacsi.size());
    std::vector<uint8_t> package;
    std::string error;
    ASSERT_TRUE(qevpack::buildPackage(
        7, {{"bacs.qev", im.bacs, ""}, {"bacsi.qev", im.bacsi, ""}, {qev::kSearchIndexFile, index, ""}},
        qevpack::kDefaultChunkSize, &package, &error))
        << error;
    qevtest::writeBytes(dir_.file("update.tmp"), package);
    ASSERT_EQ(qev_apply_update(dir_.path().c_str()), QEV_UPDATE_INSTALLED);
  };
  for (const bool inSession : {false, true}) {
    std::vector<Shown> shown;
    for (const Path path : {Path::Search, Path::Walk, Path::IndexRows}) {
      qev::resetEngineState();
      open(before);
      long rc = 0;
      session = inSession ? qev_open(dir_.path().c_str(), &rc) : nullptr;
      if (inSession) {
        ASSERT_NE(session, nullptr) << rc;
      }
      Shown out;
      const Shown first = run({"400001", "12345678", "", "", 0, Api::Acc3}, path);
      install(after);
      // A validation that ends at the sort code's form leaves the state as
      // it was, on the new data set.
      const Shown second = run({"40-00 01", "12345678", "", "", 0, Api::Acc3}, path);
      out.parts = first.parts;
      out.parts.insert(out.parts.end(), second.parts.begin(), second.parts.end());
      shown.push_back(out);
      if (session) qev_close(session);
      session = nullptr;
      install(before);
    }
    // (The states hold the addresses of data sets opened afresh for each
    // path: the records and outputs are compared.)
    for (size_t p = 1; p < shown.size(); ++p)
      for (size_t k = 0; k < shown[0].parts.size(); ++k) {
        if (shown[0].parts[k].first.find("state") != std::string::npos) continue;
        EXPECT_TRUE(shown[p].parts[k] == shown[0].parts[k])
            << (inSession ? "session, " : "process-wide, ") << kPathNames[3 - p] << ": " << shown[0].parts[k].first
            << " differs at byte " << firstDifference(shown[p].parts[k].second, shown[0].parts[k].second);
      }
  }
}

}  // namespace
