// The process-wide frame's shortcut for a new request that would change
// nothing: a run of calls through installs, a search across them, a closed
// and a blocked data set, a transaction on another data set and the engine
// options gives the same transcript (every result, every text written back
// and the engine state a caller can read) with the shortcut and without it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "session_fixture.h"
#include "tuning.h"
#include "update_fixture.h"

namespace {

using namespace sesstest;

const Changes kMovedCard{false, false, true};
const Changes kOtherRow{false, true, false};

// The state a caller may read after a call, and what the call wrote back.
std::string state(const std::string &what, long result) {
  const tlsType &t = qev::UNIXtls;
  return what + " " + std::to_string(result) + " ret " + std::to_string(t.returnPos) + " last " +
         std::to_string(t.lastRecPos) + " slot " + std::to_string(t.curDataset) + " id " +
         std::to_string(t.datasetId) + " file " + std::to_string(t.fileIndex);
}

class FrameShortcut : public SessionTest {
 protected:
  std::vector<std::string> run(bool shortcut) {
    qev::resetEngineState();
    qev::tuning.frameShortcut = shortcut;
    qevtest::TempDir dir, other, empty;
    qevtest::writeImage(image({}), dir);
    qevtest::writeImage(image(kOtherRow), other);
    SetDataPath(dir.path().c_str());
    std::vector<std::string> out;
    DefaultCaller d;
    const Probe &p = tables().probe;
    auto account = [&](const std::string &sortCode, const std::string &accountNo) {
      long flags = 0, type = -1, need = -1;
      char sc[QEV_TEXT_SIZE], acc[QEV_TEXT_SIZE], roll[QEV_TEXT_SIZE] = "", iban[QEV_TEXT_SIZE] = "",
          country[QEV_TEXT_SIZE] = "";
      std::strcpy(sc, sortCode.c_str());
      std::strcpy(acc, accountNo.c_str());
      const long r = ValidateAcc3(&flags, sc, acc, &type, roll, &need, iban, country);
      out.push_back(state("account", r) + " " + sc + "|" + acc + "|" + iban + "|" + country + " " +
                    std::to_string(flags) + " " + std::to_string(type) + " " + std::to_string(need));
    };
    auto card = [&] { out.push_back(state("card", ValidateCard(2, p.card.c_str(), ""))); };
    auto foreign = [&] {
      long flags = 0, type = -1, need = -1;
      char sc[QEV_TEXT_SIZE] = "", acc[QEV_TEXT_SIZE] = "", roll[QEV_TEXT_SIZE] = "x",
           iban[QEV_TEXT_SIZE] = "DE89 3704 0044 0532 0130 00", country[QEV_TEXT_SIZE] = "";
      const long r = ValidateAcc3(&flags, sc, acc, &type, roll, &need, iban, country);
      out.push_back(state("iban", r) + " " + sc + "|" + acc + "|" + iban + "|" + country);
    };
    auto steps = [&](SearchWalk &w, int n) {
      for (int i = 0; i < n && w.step(d); ++i) {
      }
      out.push_back(state("walk", 0) + " " + w.transcript());
    };

    card();
    account(p.sortCode, p.account);
    foreign();
    SearchWalk walk({"N=HIGH*", 0, nullptr});
    steps(walk, 2);
    card();  // a new request in the middle of a search
    steps(walk, 2);
    // An install by the folder's update: the next new request moves on, the
    // search finishes where it began.
    qevtest::writeBytes(dir.file("update.tmp"), updatePackage(kMovedCard, 5));
    out.push_back(state("install", ApplyUpdate(0)));
    steps(walk, 1);
    card();
    steps(walk, 1000);
    account(p.sortCode, p.account);
    account(p.untested, "12345678");
    // An install through the folder, as another process's would be: the
    // slot stays open and learns of it from the folder's stamp.
    qevtest::writeBytes(dir.file("update.tmp"), updatePackage(kOtherRow, 6));
    out.push_back(state("folder install", qev_apply_update(dir.path().c_str())));
    account(p.sortCode, p.account);
    card();
    // Closed, then reopened by the next call.
    closeData();
    card();
    foreign();
    // A folder without a data set blocks every call until it has one.
    SetDataPath(empty.path().c_str());
    closeData();
    card();
    account(p.sortCode, p.account);
    SetDataPath(dir.path().c_str());
    card();
    // A transaction on another data set keeps the state where it is.
    const long slot = qev::vqLoadDataset("other", other.path().c_str(), 0);
    out.push_back("other slot " + std::to_string(slot));
    transaction = 1;
    qev::UNIXtls.curDataset = slot;
    std::snprintf(qev::UNIXtls.datasetName, sizeof qev::UNIXtls.datasetName, "other");
    qev::UNIXtls.datasetId = qev::dataset[slot].uniqueId;
    account(p.sortCode, p.account);
    card();
    transaction = 0;
    account(p.sortCode, p.account);
    // The engine options, changed between calls.
    testNumbers = 1;
    account("089999", "66374958");
    out.push_back(state("test card", ValidateCard(2, "9990200000000000", "")));
    testNumbers = 0;
    returnValid = 1;
    account(p.untested, "12345678");
    returnValid = 0;
    account(p.untested, "12345678");
    qev::tuning.frameShortcut = true;
    qev::resetEngineState();
    return out;
  }
};

TEST_F(FrameShortcut, SameTranscriptWithAndWithout) {
  const std::vector<std::string> plain = run(false), shortcut = run(true);
  ASSERT_EQ(plain.size(), shortcut.size());
  for (size_t i = 0; i < plain.size(); ++i) EXPECT_EQ(shortcut[i], plain[i]) << "call " << i;
  // The run did what it says: the install moved the card's range, and the
  // blocked folder refused.
  std::string all;
  for (const std::string &s : plain) all += s + "\n";
  EXPECT_NE(all.find("card -4"), std::string::npos) << all;
  EXPECT_NE(plain.front().substr(0, 8), std::string("card -4 ")) << all;
}

}  // namespace
