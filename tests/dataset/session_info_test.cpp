// What a session says it holds: the release, format and counts of its data
// set, its branch in all five records at once, the building-society details
// of the branch it validated, and the countries of its IBAN table; none of
// it behind the engine lock.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include "lock.h"
#include "qevbank_session.h"
#include "support/test_support.h"
#include "packer.h"

namespace {

// Three branches, one of them a building society's that lists accounts
// (070131, Midshire: 21034567), with the published tables.
qevbuild::DatasetImage smallSet() {
  qevbuild::DatasetSource s;
  // The codes are plain decimal integers, because a leading zero would make C++ read the literal
  // as octal. Record keys count from 2 in sort-code order, so key 2 is 070131, key 3 is 089999 and
  // key 4 is 400001.
  for (const int32_t code : {70131, 89999, 400001}) {
    qevbuild::BranchRecord b = qevtest::sampleBranch(code, code == 70131 ? "SOCIETY ROW" : "HIGH STREET");
    b.bankBIC = "NEXBGB2L";
    s.branches.push_back(b);
  }
  qevtest::addReferenceValidationTables(&s);
  qevtest::addReferenceCardTable(&s);
  return qevtest::build(s);
}

class SessionInfo : public qevtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The files must lie in the folder before qev_open runs, since it gives null where no data set
    // opens.
    qevtest::writeImage(smallSet(), dir_);
    s_ = qev_open(dir_.path().c_str(), nullptr);
    ASSERT_NE(s_, nullptr);
  }
  void TearDown() override {
    // Google Test runs TearDown even after a failed ASSERT in SetUp, so s_ may be null here. The
    // session closes before the base class puts the engine back.
    qev_close(s_);
    EngineTest::TearDown();
  }
  qevtest::TempDir dir_;
  qev_session *s_ = nullptr;
};

TEST_F(SessionInfo, ReleaseFormatAndCounts) {
  qev_data_set_info info;
  ASSERT_EQ(qev_data_info(s_, &info), QEV_OK);
  EXPECT_EQ(info.release, 0);
  EXPECT_GE(info.format, 2000);
  // The branch count is exact because smallSet pushes three records. The counts below it are lower
  // bounds, because those rows come from the reference tables and not from this test.
  EXPECT_EQ(info.branches, 3);
  EXPECT_GT(info.weight_rows, 100);
  EXPECT_GT(info.substitution_rows, 0);
  EXPECT_GT(info.building_societies, 5);
  // QevDataInfo agrees on the same folder.
  SetDataPath(dir_.path().c_str());
  long release = -1, format = -1;
  ASSERT_EQ(QevDataInfo(&release, &format), QEV_OK);
  EXPECT_EQ(format, info.format);

  // An install records its release; the session reads the folder's.
  std::vector<uint8_t> package;
  std::string error;
  const qevbuild::DatasetImage im = smallSet();
  ASSERT_TRUE(qevpack::buildPackage(7, {{"bacs.qev", im.bacs, ""}, {"bacsi.qev", im.bacsi, ""}},
                                    qevpack::kDefaultChunkSize, &package, &error))
      << error;
  qevtest::writeBytes(dir_.file("update.tmp"), package);
  ASSERT_EQ(qev_apply_update(dir_.path().c_str()), QEV_UPDATE_INSTALLED);
  // The session has made no search, jump or validation since the install, so the new release has
  // to show without any of them.
  ASSERT_EQ(qev_data_info(s_, &info), QEV_OK);
  EXPECT_EQ(info.release, 7);

  EXPECT_EQ(qev_data_info(nullptr, &info), QEV_ERR_OPENING_FILES);
  EXPECT_EQ(qev_data_info(s_, nullptr), QEV_ERR_OPENING_FILES);
}

TEST_F(SessionInfo, BranchInFiveRecordsAtOnce) {
  ASSERT_EQ(qev_jump(s_, 3), QEV_OK);
  qev_branch_records all, each;
  // Both structs get the same fill, so padding and any byte that neither way of presenting writes
  // compare equal, while a byte that just one of them writes shows up as a difference.
  std::memset(&all, 0x55, sizeof all);
  std::memset(&each, 0x55, sizeof each);
  ASSERT_EQ(qev_present_branch(s_, &all), QEV_OK);
  qev_bank_record(s_, &each.bank);
  qev_bacs_record(s_, &each.bacs);
  qev_chaps_record(s_, &each.chaps);
  qev_cccc_record(s_, &each.cccc);
  qev_fps_record(s_, &each.fps);
  EXPECT_EQ(std::memcmp(&all.bank, &each.bank, sizeof all.bank), 0);
  EXPECT_EQ(std::memcmp(&all.bacs, &each.bacs, sizeof all.bacs), 0);
  EXPECT_EQ(std::memcmp(&all.chaps, &each.chaps, sizeof all.chaps), 0);
  EXPECT_EQ(std::memcmp(&all.cccc, &each.cccc, sizeof all.cccc), 0);
  EXPECT_EQ(std::memcmp(&all.fps, &each.fps, sizeof all.fps), 0);
  const char *text = nullptr;
  // Key 3 is 089999: the text keeps its leading zero, and the string is built from the returned
  // length rather than from a terminator.
  const size_t n = qev_field_value(&all, qev_field_named("sort_code"), &text);
  EXPECT_EQ(std::string(text, n), "089999");
  EXPECT_EQ(qev_present_branch(nullptr, &all), QEV_ERR_OPENING_FILES);
  EXPECT_EQ(qev_present_branch(s_, nullptr), QEV_OK);
}

// The details of the validated branch, as GetBuildingSocietyRecord gives
// them after the same validation through the process-wide state.
TEST_F(SessionInfo, BuildingSocietyOfTheLastValidation) {
  SetDataPath(dir_.path().c_str());
  struct Case {
    const char *sortCode, *account;
    long expected;
  } cases[] = {{"070131", "21034567", 1}, {"089999", "66374958", 0}};
  for (const Case &c : cases) {
    char sc[QEV_TEXT_SIZE], acc[QEV_TEXT_SIZE], roll[QEV_TEXT_SIZE] = "", iban[QEV_TEXT_SIZE] = "",
         country[QEV_TEXT_SIZE];
    long flags = 0, type = 0, need = 0;
    std::strcpy(sc, c.sortCode);
    std::strcpy(acc, c.account);
    qev_validate_account(s_, &flags, sc, acc, &type, roll, &need, iban, country);
    BuildingSocietyRec fromSession;
    // The two records start from different fills, 0x55 here and spaces for the engine's. A byte
    // the session's call left unwritten would stay 0x55 and fail the memcmp below, also in the
    // case that returns 0.
    std::memset(&fromSession, 0x55, sizeof fromSession);
    EXPECT_EQ(qev_building_society_record(s_, &fromSession), c.expected) << c.sortCode;

    // Validation gets these buffers as writable text, so both are filled again before the second
    // call.
    std::strcpy(sc, c.sortCode);
    std::strcpy(acc, c.account);
    flags = 0;
    ValidateAcc3(&flags, sc, acc, &type, roll, &need, iban, country);
    BuildingSocietyRec fromEngine;
    std::memset(&fromEngine, ' ', sizeof fromEngine);
    EXPECT_EQ(GetBuildingSocietyRecord(&fromEngine), c.expected) << c.sortCode;
    EXPECT_EQ(std::memcmp(&fromSession, &fromEngine, sizeof fromEngine), 0) << c.sortCode;
  }
  BuildingSocietyRec r;
  EXPECT_EQ(qev_building_society_record(nullptr, &r), QEV_ERR_OPENING_FILES);
  // The last case validated 089999, which has no building-society details, so the answer is 0 even
  // without a record to fill.
  EXPECT_EQ(qev_building_society_record(s_, nullptr), 0);
}

TEST_F(SessionInfo, IbanCountries) {
  qev_iban_country_info c;
  // A whole IBAN works as well as a bare code: spaces and lower case are accepted and the country
  // comes from its first two letters. Without its spaces this one has the 22 characters that the
  // table gives for DE.
  ASSERT_EQ(qev_iban_country(s_, "de89 3704 0044 0532 0130 00", &c), QEV_OK);
  EXPECT_STREQ(c.code, "DE");
  EXPECT_STREQ(c.name, "Germany");
  EXPECT_EQ(c.length, 22);
  EXPECT_EQ(qev_iban_country(s_, "GB", &c), QEV_OK);
  EXPECT_EQ(c.length, 22);
  // The struct still holds GB and 22 from the call before, so the empty code and zero length show
  // that a failed lookup clears it.
  EXPECT_EQ(qev_iban_country(s_, "XX00", &c), QEV_ERR_NO_MATCH);
  EXPECT_STREQ(c.code, "");
  EXPECT_EQ(c.length, 0);
  EXPECT_EQ(qev_iban_country(s_, "", &c), QEV_ERR_NO_MATCH);
  EXPECT_EQ(qev_iban_country(s_, nullptr, &c), QEV_ERR_NO_MATCH);
  EXPECT_EQ(qev_iban_country(nullptr, "DE", &c), QEV_ERR_OPENING_FILES);
  EXPECT_EQ(qev_iban_country(s_, "DE", nullptr), QEV_OK);
}

// A thread that holds the engine lock keeps no session from any of these.
TEST_F(SessionInfo, NoneTakesTheEngineLock) {
  // None of these starting values is an expected result, so a call that delivered nothing fails
  // the checks at the end.
  qev_data_set_info info{};
  long society = -1, country = -1, present = -1;
  {
    // The lock is released only after other.join(), so a call that waited for it would hang the
    // test instead of failing an assertion.
    qev::EngineLock held;
    std::thread other([&] {
      char sc[QEV_TEXT_SIZE] = "070131", acc[QEV_TEXT_SIZE] = "21034567", roll[QEV_TEXT_SIZE] = "",
           iban[QEV_TEXT_SIZE] = "", name[QEV_TEXT_SIZE];
      long flags = 0, type = 0, need = 0;
      qev_validate_account(s_, &flags, sc, acc, &type, roll, &need, iban, name);
      qev_data_info(s_, &info);
      // No jump is needed first: the validation above has made 070131 the current branch.
      qev_branch_records b;
      present = qev_present_branch(s_, &b);
      BuildingSocietyRec r;
      society = qev_building_society_record(s_, &r);
      qev_iban_country_info c;
      country = qev_iban_country(s_, "IE", &c);
    });
    other.join();
  }
  EXPECT_EQ(info.branches, 3);
  EXPECT_EQ(present, QEV_OK);
  EXPECT_EQ(society, 1);
  EXPECT_EQ(country, QEV_OK);
}

}  // namespace
