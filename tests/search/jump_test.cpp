// Passing over candidates that cannot match: a search that jumps over them
// must return the same results in the same order, with the same budget
// results, and leave every cursor of the engine state where a search that
// tests every candidate leaves it.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/engine_state.h"
#include "format/reader.h"
#include "search/index_rows.h"
#include "search/postcode_jump.h"
#include "search_fixture.h"
#include "tuning.h"

namespace qevtest {
namespace {

const char *const kAreas[] = {"LS", "LS", "LS", "LS", "LS", "LS", "LS", "YO", "LU", "HU"};
const int kStdCodes[] = {113, 113, 113, 113, 113, 113, 113, 1904, 1582, 1482};
const char *const kUnits = "ABDEFGHJLNPQRSTUWXYZ";

// Many branches, most of them in one postcode area and mixed with the
// others in file order, so that the area's candidates come in short runs.
// Consecutive pairs share a sort code (for the first-only rule); every
// fifth is BACS status I.  "LS1 6HD" lies deep inside the area, once right
// after a branch of the area with the same sort code.
std::vector<qevbuild::BranchRecord> branches() {
  std::vector<qevbuild::BranchRecord> out;
  unsigned seed = 2024;
  auto next = [&seed](unsigned n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  for (int i = 0; i < 3000; ++i) {
    const unsigned place = next(10);
    char postcode[16];
    std::snprintf(postcode, sizeof postcode, "%s%u %u%c%c", kAreas[place], 1 + next(20), next(10), kUnits[next(20)],
                  kUnits[next(20)]);
    qevbuild::BranchRecord r = branch(100000 + (i / 2) * 7, "BRANCH " + std::to_string(i), "NORTHERN EXAMPLE BANK PLC",
                                      "LEEDS", postcode);
    if (i == 1700 || i == 1701 || i == 2400 || i == 2951) r.postcode = "LS1 6HD";
    if (i == 2401) r.postcode = "LS1 6HDX";
    if (i == 2950) r.postcode = "LS2 1AA";  // passed over just before a match of its sort code
    r.stdCode = kStdCodes[place];
    r.phone = 2000000 + static_cast<int32_t>(next(7000000));
    r.bacsStatus = i % 5 == 0 ? "I" : "M";
    out.push_back(r);
  }
  return out;
}

// The engine state after one search step.
struct Step {
  long result;
  long returnPos, lastRecPos, fileIndex, pCodeLookup;
  long pcodeStart, pcodeEnd, pcodeCurrent, pcodeRecs;
  long stdStart, stdEnd, stdCurrent, stdRecs;
  std::string lastSortCode;
  long sortCode;
  std::vector<long> nameCursors;  // branch, bank, town and BIC: start, end, current, recs

  bool operator==(const Step &o) const {
    return nameCursors == o.nameCursors && result == o.result && returnPos == o.returnPos && lastRecPos == o.lastRecPos && fileIndex == o.fileIndex &&
           pCodeLookup == o.pCodeLookup && pcodeStart == o.pcodeStart && pcodeEnd == o.pcodeEnd &&
           pcodeCurrent == o.pcodeCurrent && pcodeRecs == o.pcodeRecs && stdStart == o.stdStart && stdEnd == o.stdEnd &&
           stdCurrent == o.stdCurrent && stdRecs == o.stdRecs && lastSortCode == o.lastSortCode && sortCode == o.sortCode;
  }
};

void PrintTo(const Step &s, std::ostream *os) {
  *os << "{result " << s.result << ", returnPos " << s.returnPos << ", lastRecPos " << s.lastRecPos << ", fileIndex "
      << s.fileIndex << ", pCodeLookup " << s.pCodeLookup << ", pcode " << s.pcodeStart << "/" << s.pcodeEnd << "/"
      << s.pcodeCurrent << "/" << s.pcodeRecs << ", std " << s.stdStart << "/" << s.stdEnd << "/" << s.stdCurrent << "/"
      << s.stdRecs << ", lastSortCode " << s.lastSortCode << ", sortCode " << s.sortCode << ", names";
  for (long n : s.nameCursors) *os << " " << n;
  *os << "}";
}

Step snapshot(long result) {
  const tlsType &t = qev::UNIXtls;
  return {result,
          t.returnPos,
          t.lastRecPos,
          t.fileIndex,
          t.pCodeLookup,
          t.pcodeStartIndex,
          t.pcodeEndIndex,
          t.pCodeCurrent,
          t.pCodeRecs,
          t.STDStartIndex,
          t.STDEndIndex,
          t.STDCurrent,
          t.STDRecs,
          std::string(t.lastSortCode, strnlen(t.lastSortCode, sizeof t.lastSortCode)),
          result == QEV_OK ? t.crushed.sortCode : 0,
          {t.branchStartIndex, t.branchEndIndex, t.branchCurrent, t.branchRecs, t.bankStartIndex, t.bankEndIndex,
           t.bankCurrent, t.bankRecs, t.townStartIndex, t.townEndIndex, t.townCurrent, t.townRecs, t.BICStartIndex,
           t.BICEndIndex, t.BICCurrent, t.BICRecs}};
}

struct JumpCase {
  const char *lookup;    // lookup string, or null for a request given as fields
  const char *postcode;  // fields
  const char *phone;
  long flags;
  const char *why;
};

void PrintTo(const JumpCase &c, std::ostream *os) { *os << c.why; }

class JumpTest : public SearchTest, public ::testing::WithParamInterface<JumpCase> {
 protected:
  void SetUp() override {
    SearchTest::SetUp();
    open(branches(), {{"LS1 1ZZ", "LS1 6HD"}});
  }
  void TearDown() override {
    qev::tuning.postcodeJumps = true;
    qev::tuning.directoryBisection = true;
    SearchTest::TearDown();
  }

  // Every step of a search up to its end, from a freshly opened data set.
  std::vector<Step> trace(const JumpCase &c, bool jumps, bool bisection) {
    qev::resetEngineState();
    SetDataPath(dir_.path().c_str());
    qev::tuning.postcodeJumps = jumps;
    qev::tuning.directoryBisection = bisection;
    SearchRec q = c.lookup ? lookupRequest(c.lookup) : fieldRequest();
    if (!c.lookup) {
      if (c.postcode) std::memcpy(q.postcode, c.postcode, strnlen(c.postcode, sizeof q.postcode));
      if (c.phone) std::memcpy(q.phone, c.phone, strnlen(c.phone, sizeof q.phone));
    }
    long flags = c.flags;
    std::vector<Step> steps;
    long r = BankGetFirst(&q, &flags);
    steps.push_back(snapshot(r));
    for (int guard = 0; (r == QEV_OK || r == QEV_SEARCH_MORE) && guard < 20000; ++guard) {
      r = BankGetNext();
      steps.push_back(snapshot(r));
    }
    return steps;
  }
};

TEST_P(JumpTest, StepsAndStateAreThoseOfTheFullWalk) {
  const JumpCase &c = GetParam();
  const std::vector<Step> walked = trace(c, false, false);
  // Jumps with the keys of a row searched key by key, then by bisection;
  // the directory rows by bisection without jumps.
  const std::vector<Step> fast[] = {trace(c, true, false), trace(c, true, true), trace(c, false, true)};
  for (const std::vector<Step> &jumped : fast) {
    ASSERT_EQ(jumped.size(), walked.size()) << c.why;
    for (size_t i = 0; i < walked.size(); ++i) EXPECT_EQ(jumped[i], walked[i]) << c.why << ", step " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Searches, JumpTest,
    ::testing::Values(
        JumpCase{"LS1 6HD", nullptr, nullptr, 0, "a postcode deep inside its area"},
        JumpCase{"LS1 6HD", nullptr, nullptr, 16, "first only"},
        JumpCase{"LS1 6HD", nullptr, nullptr, 17, "first only, live branches only"},
        JumpCase{"LS1 6HD", nullptr, nullptr, 2, "closed branches only"},
        JumpCase{"LS1 1ZZ", nullptr, nullptr, 0, "a replaced postcode found under its replacement"},
        JumpCase{"LS1 6H", nullptr, nullptr, 0, "a postcode value that begins several postcodes"},
        JumpCase{"LS", nullptr, nullptr, 0, "an area alone: every candidate matches"},
        JumpCase{"LS99 9ZZ", nullptr, nullptr, 0, "a postcode of the area that no branch has"},
        JumpCase{"ZZ1 1ZZ", nullptr, nullptr, 0, "an area without a directory row"},
        JumpCase{"LEEDS,LS1 6HD", nullptr, nullptr, 0, "with free text"},
        JumpCase{"LS1*", nullptr, nullptr, 0, "a wildcard postcode is walked"},
        JumpCase{"XYZQGB2L", nullptr, nullptr, 0, "a BIC passes the dialling-code step"},
        JumpCase{"NEXBGB2L", nullptr, nullptr, 17, "a BIC with first only"},
        JumpCase{nullptr, "LS1 6HD", nullptr, 0, "fields: the budget runs out before the first match"},
        JumpCase{nullptr, "LS1 6HD", nullptr, 16, "fields: the budget with first only"},
        JumpCase{nullptr, "LS1 6HD", nullptr, 1, "fields: the budget, live branches only"},
        JumpCase{nullptr, "LS1 1ZZ", nullptr, 0, "fields: a replaced postcode"},
        JumpCase{nullptr, "LS99 9ZZ", nullptr, 0, "fields: nothing matches, the budget runs out again and again"},
        JumpCase{nullptr, nullptr, "01A", 0, "fields: a dialling code no number can match"},
        JumpCase{nullptr, nullptr, "1X", 16, "fields: a number no rendering can match, first only"},
        JumpCase{nullptr, "LS1 6HD", "0113", 0, "fields: postcode and dialling code"},
        JumpCase{nullptr, "LS1 6HD", "0113Q", 0, "fields: postcode and a hopeless dialling code"},
        JumpCase{"AA1 1AA", nullptr, nullptr, 0, "an area before every directory row"},
        JumpCase{"ZZ", nullptr, nullptr, 0, "an area after every directory row"},
        JumpCase{"HU1", nullptr, nullptr, 0, "the first area of the directory"},
        JumpCase{"YO", nullptr, nullptr, 16, "the last area of the directory, first only"},
        JumpCase{"NORTHERN EXAMPLE", nullptr, nullptr, 0, "a bank name"},
        JumpCase{"BRANCH 27", nullptr, nullptr, 0, "a branch name"},
        JumpCase{"LEEDS", nullptr, nullptr, 1, "a town, live branches only"},
        JumpCase{"AAAA BANK", nullptr, nullptr, 0, "a bank name before every row"},
        JumpCase{"ZZZZ", nullptr, nullptr, 0, "a name after every row"}));

// The results of a postcode search are the branches whose postcode begins
// with it, in file order, and the budget stops the field request at the
// 1,001st failing candidate.
TEST_F(JumpTest, APostcodeFindsItsBranchesInFileOrder) {
  const std::vector<qevbuild::BranchRecord> all = branches();
  std::vector<long> expected;
  for (const auto &b : all)
    if (b.postcode.compare(0, 7, "LS1 6HD") == 0) expected.push_back(b.sortCode);
  ASSERT_EQ(expected.size(), 5u);
  long end = 0;
  EXPECT_EQ(results("LS1 6HD", 0, &end), expected);
  EXPECT_EQ(end, QEV_ERR_NO_MORE);

  // Given as a field, the search asks to be called again before it reaches
  // the first of them: more than 1,000 branches of the area come first.
  SearchRec q = fieldRequest();
  std::strcpy(q.postcode, "LS1 6HD");
  long flags = 0;
  EXPECT_EQ(BankGetFirst(&q, &flags), QEV_SEARCH_MORE);
  std::vector<long> found;
  long r = QEV_SEARCH_MORE;
  while (r == QEV_OK || r == QEV_SEARCH_MORE) {
    r = BankGetNext();
    if (r == QEV_OK) found.push_back(qev::UNIXtls.crushed.sortCode);
  }
  EXPECT_EQ(found, expected);
  EXPECT_EQ(r, QEV_ERR_NO_MORE);
}

// A directory bound claiming a million rows on a small data set: the walks
// hold a place only for the rows inside the file, and the searches answer
// as a walk of every candidate does.
class CorruptBoundJumpTest : public SearchTest {
 protected:
  void TearDown() override {
    qev::tuning.postcodeJumps = true;
    qev::tuning.directoryBisection = true;
    SearchTest::TearDown();
  }
};

TEST_F(CorruptBoundJumpTest, KeepsNoMoreRowsThanTheFileHolds) {
  std::vector<qevbuild::BranchRecord> few;
  for (int i = 0; i < 20; ++i) {
    qevbuild::BranchRecord b = branch(400000 + i, "BRANCH", "NORTHERN EXAMPLE BANK PLC", "LEEDS", "LS1 6HD");
    b.stdCode = 113;
    few.push_back(b);
  }
  open(few);
  for (qevbuild::HeaderSlot head : {qevbuild::kPCodeIndex, qevbuild::kSTDIndex}) {
    const int32_t start = qev::le32(&image_.bacsi[head]);
    qevbuild::putLE32(&image_.bacsi[head + 4], start + (1 << 20));  // the largest bound a walk keeps
  }
  writeImage(image_, dir_);
  const long rowsInFile = static_cast<long>(image_.bacsi.size() / 6);
  for (const char *postcode : {"LS1 6HD", "LS99 9ZZ"})
    for (const char *phone : {"", "01A"}) {
      std::vector<long> answers[2];
      long ends[2] = {0, 0};
      for (bool jumps : {false, true}) {
        qev::resetEngineState();
        SetDataPath(dir_.path().c_str());
        qev::tuning.postcodeJumps = jumps;
        qev::tuning.directoryBisection = jumps;
        SearchRec q = fieldRequest();
        std::strcpy(q.postcode, postcode);
        std::strcpy(q.phone, phone);
        answers[jumps] = results(q, 0, &ends[jumps]);
        EXPECT_LE(qev::keptDirectorySlots(qev::currentDataset(&qev::UNIXtls)), rowsInFile) << postcode << " " << phone;
        // A dialling code no number can match leaves the postcode route
        // without a jump, so only the plain postcode keeps a walk.
        if (jumps && !*phone) {
          EXPECT_GT(qev::keptDirectorySlots(qev::currentDataset(&qev::UNIXtls)), 0) << postcode << ": the walk was kept";
        }
      }
      EXPECT_EQ(answers[1], answers[0]) << postcode << " " << phone;
      EXPECT_EQ(ends[1], ends[0]) << postcode << " " << phone;
      EXPECT_TRUE(ends[1] == QEV_ERR_NO_MATCH || ends[1] == QEV_ERR_NO_MORE) << ends[1];
    }
  SearchRec q = fieldRequest();
  std::strcpy(q.postcode, "LS99 9ZZ");
  EXPECT_TRUE(results(q).empty());
}

}  // namespace
}  // namespace qevtest
