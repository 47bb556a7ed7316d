// Several threads calling the engine at once on one data set.  Every
// exported call takes the engine lock, so each call is atomic: a call that is
// complete in itself (a first search step with its result and written-back
// request, a jump's result, a validation with its written-back texts, a
// redirect lookup, a text operation) gives exactly what it gives when one
// thread makes it alone.  A search step and the presentation calls after it
// are separate calls, and another thread may move the current record in
// between; what GetBankRecord presents is then still one whole record, the
// one its RecNo names, never a mix of two.  That is what the first test
// checks; the tests after it run sessions, beside the specified functions
// and while updates install.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "qevbank.h"
#include "search_indexes.h"
#include "session_fixture.h"
#include "support/test_support.h"
#include "update_fixture.h"

namespace {

constexpr int kBranches = 40;
constexpr int kThreads = 8;
constexpr int kRounds = 400;  // units of work per thread

qevbuild::DatasetSource source() {
  qevbuild::DatasetSource s;
  for (int i = 0; i < kBranches; ++i) {
    qevbuild::BranchRecord b = qevtest::sampleBranch(400000 + i, i % 2 ? "HIGH STREET" : "MARKET PLACE");
    b.town = i % 3 ? "LEEDS" : "YORK";
    b.bankBIC = "NEXBGB2L";
    b.extension.FPSStatus = 'A';
    s.branches.push_back(b);
  }
  std::string error;
  EXPECT_TRUE(qevbuild::addSearchTables(s, {{"LS1 6HD", "LS2 7EE"}}, {{400001, 400002}, {400001, 400003}}, &error))
      << error;
  qevtest::addReferenceValidationTables(&s);
  qevtest::addReferenceCardTable(&s);
  return s;
}

std::string bytes(const void *p, size_t n) { return std::string(static_cast<const char *>(p), n); }

std::string search(const char *lookup, long flags) {
  SearchRec q;
  std::memset(&q, 0, sizeof q);
  std::strncpy(q.lookup, lookup, sizeof q.lookup - 1);
  const long r = BankGetFirst(&q, &flags);
  return std::to_string(r) + "|" + bytes(&q, sizeof q);
}

std::string validate(const char *sort, const char *acc, const char *ibanText) {
  char sortCode[256] = {}, account[256] = {}, roll[256] = {}, iban[256] = {}, country[256] = {};
  std::strcpy(sortCode, sort);
  std::strcpy(account, acc);
  std::strcpy(iban, ibanText);
  long flags = 0, type = 0, need = 0;
  const long r = ValidateAcc3(&flags, sortCode, account, &type, roll, &need, iban, country);
  return std::to_string(r) + "|" + std::to_string(flags) + "|" + std::to_string(type) + "|" +
         std::to_string(need) + "|" + sortCode + "|" + account + "|" + iban + "|" + country;
}

std::string redirect(const char *sortCode) {
  char text[16] = {};
  std::strcpy(text, sortCode);
  const long r = GetFirstRedirect(text);
  return std::to_string(r) + "|" + text;
}

std::string key(const char *text) {
  char dest[256];
  MakeCompare(text, dest);
  return dest;
}

// Work whose whole outcome is one call's.
std::vector<std::function<std::string()>> units() {
  return {
      [] { return search("400001", 0); },
      [] { return search("40-00-17", 0); },
      [] { return search("LEEDS", 0); },
      [] { return search("T=YORK", QEV_SEARCH_FIRST_ONLY); },
      [] { return search("LS1 6HD", 0); },
      [] { return search("N=HIGH*", 0); },
      [] { return search("NEXBGB2L", 0); },
      [] { return search("999999", 0); },
      [] { return std::to_string(JumpToRecord(5)); },
      [] { return std::to_string(JumpToRecord(kBranches + 5)); },
      [] { return std::to_string(ValidateCard(2, "4111111111111111", "")); },
      [] { return std::to_string(ValidateCard(2, "5555555555554444", "12/99")); },
      [] { return std::to_string(ValidateCard(2, "4111111111111112", "")); },
      [] { return std::to_string(ValidCard("378282246310005", "", 0)); },
      [] { return validate("400001", "12345678", ""); },
      [] { return validate("400017", "87654321", ""); },
      [] { return validate("", "", "DE89370400440532013000"); },
      [] { return validate("", "", "GB82WEST12345698765432"); },
      [] { return redirect("400001"); },
      [] { return redirect("400002"); },
      [] { return key("The Royal Bank of Scotland plc"); },
      [] { return std::to_string(LikeComp("L*D", "LONDON")); },
  };
}

class Threads : public sesstest::SessionTest {};

TEST_F(Threads, EachCallAnswersAsItDoesAlone) {
  qevtest::TempDir dir;
  qevtest::writeImage(qevtest::build(source()), dir);
  SetDataPath(dir.path().c_str());

  // Alone: every unit's outcome, and every record's presentation.
  const std::vector<std::function<std::string()>> work = units();
  std::vector<std::string> expected;
  for (const auto &u : work) expected.push_back(u());
  for (size_t i = 0; i < work.size(); ++i) ASSERT_EQ(work[i](), expected[i]) << "unit " << i << " alone, again";
  ASSERT_EQ(expected[0].substr(0, 2), "0|") << "the data set answers";
  ASSERT_EQ(expected[10], "2") << "the card table answers";
  std::map<long, std::string> records;
  for (long k = 2; k <= kBranches + 1; ++k) {
    ASSERT_EQ(JumpToRecord(k), QEV_OK);
    BankRec b;
    std::memset(&b, 0, sizeof b);
    GetBankRecord(&b);
    ASSERT_EQ(b.RecNo, k);
    records[k] = bytes(&b, sizeof b);
  }

  std::atomic<int> mismatches{0}, torn{0};
  std::mutex noteLock;
  std::string firstNote;
  auto note = [&](const std::string &what) {
    std::lock_guard<std::mutex> hold(noteLock);
    if (firstNote.empty()) firstNote = what;
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < kRounds; ++round) {
        const size_t u = static_cast<size_t>(t * 7 + round * 13) % work.size();
        const std::string got = work[u]();
        if (got != expected[u]) {
          ++mismatches;
          note("unit " + std::to_string(u) + " on thread " + std::to_string(t));
        }
        // Present whatever record is current now: one whole record.
        BankRec b;
        std::memset(&b, 0, sizeof b);
        GetBankRecord(&b);
        const auto it = records.find(b.RecNo);
        if (it == records.end() || it->second != bytes(&b, sizeof b)) {
          ++torn;
          note("record " + std::to_string(b.RecNo) + " presented on thread " + std::to_string(t));
        }
      }
    });
  }
  for (std::thread &th : threads) th.join();
  EXPECT_EQ(mismatches.load(), 0) << firstNote;
  EXPECT_EQ(torn.load(), 0) << firstNote;

  // And alone again afterwards.
  for (size_t i = 0; i < work.size(); ++i) EXPECT_EQ(work[i](), expected[i]) << "unit " << i << " after the threads";
}

}  // namespace

// ---- Sessions --------------------------------------------------------------------
//
// Threads with a session each run whole units of work (a search walked to
// its end with every result presented, a jump and its presentation, a
// redirect walk, a validation) with no lock between them: each unit answers
// exactly as it does for one thread alone.  Beside them two threads call the
// specified functions, whose whole calls answer as they do alone.

namespace {

constexpr int kSessionThreads = 14;
constexpr int kDefaultThreads = 2;

// The first of the faults the threads note, and how many there were.
class Faults {
 public:
  void note(const std::string &what) {
    std::lock_guard<std::mutex> hold(lock_);
    if (count_++ == 0) first_ = what;
  }
  int count() {
    std::lock_guard<std::mutex> hold(lock_);
    return count_;
  }
  std::string first() {
    std::lock_guard<std::mutex> hold(lock_);
    return first_;
  }

 private:
  std::mutex lock_;
  int count_ = 0;
  std::string first_;
};

std::string at(const std::vector<sesstest::Unit> &work, size_t u, int thread) {
  return "unit \"" + work[u].name + "\" on thread " + std::to_string(thread);
}

// Every thread waits here until all have arrived, so that they start at once.
class Gate {
 public:
  explicit Gate(int n) : n_(n) {}
  void arriveAndWait() {
    ++arrived_;
    while (arrived_.load() < n_) std::this_thread::yield();
  }

 private:
  const int n_;
  std::atomic<int> arrived_{0};
};

// The start of a transcript, for a message.
std::string printable(const std::string &transcript) {
  std::string out = transcript.substr(0, 48);
  for (char &c : out)
    if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) c = '.';
  return out;
}

// The unit of round `round` on thread `t`: every unit in turn, each thread
// from another place.
size_t unitOf(int t, int round, size_t n) { return static_cast<size_t>(t * 7 + round * 13) % n; }

}  // namespace

TEST_F(Threads, SessionsAnswerAsOneThreadAloneBesideTheSpecifiedFunctions) {
  constexpr int kRounds = 800;  // units per thread
  qevtest::TempDir dir, alone;
  qevtest::writeImage(sesstest::image({}), dir);
  qevtest::writeImage(sesstest::image({}), alone);
  const std::vector<sesstest::Unit> work = sesstest::units();
  const size_t n = work.size();
  ASSERT_EQ(std::gcd(n, size_t{13}), 1u) << "the rounds reach every unit";
  // One thread alone, on a folder of its own: the threads below build every
  // table of their snapshot themselves, at the same moment.
  std::vector<std::string> expected;
  {
    sesstest::Session s(alone.path());
    ASSERT_NE(s.get(), nullptr);
    expected = sesstest::transcripts(s.caller(), work, sesstest::Detail::Digests);
  }
  const std::map<long, std::string> records = sesstest::bankRecords(alone.path());
  SetDataPath(dir.path().c_str());
  sesstest::DefaultCaller d;
  const std::vector<std::string> expectedWhole = sesstest::transcripts(d, work, sesstest::Detail::FirstCall);
  ASSERT_EQ(JumpToRecord(2), QEV_OK);  // a record is current from the start

  Faults faults, torn;
  Gate gate(kSessionThreads + kDefaultThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kSessionThreads; ++t) {
    threads.emplace_back([&, t] {
      sesstest::Session s(dir.path());
      if (!s.get()) faults.note("no session on thread " + std::to_string(t));
      gate.arriveAndWait();
      if (!s.get()) return;
      for (int round = 0; round < kRounds; ++round) {
        const size_t u = unitOf(t, round, n);
        if (work[u].run(s.caller(), sesstest::Detail::Digests) != expected[u]) faults.note(at(work, u, t));
      }
    });
  }
  for (int t = 0; t < kDefaultThreads; ++t) {
    threads.emplace_back([&, t] {
      sesstest::DefaultCaller caller;
      gate.arriveAndWait();
      for (int round = 0; round < kRounds; ++round) {
        const size_t u = unitOf(t, round, n);
        if (work[u].run(caller, sesstest::Detail::FirstCall) != expectedWhole[u]) faults.note(at(work, u, -1 - t));
        BankRec b;
        std::memset(&b, 0, sizeof b);
        GetBankRecord(&b);
        const auto it = records.find(b.RecNo);
        if (it == records.end() || it->second != sesstest::bytes(&b, sizeof b))
          torn.note("record " + std::to_string(b.RecNo) + " presented on thread " + std::to_string(-1 - t));
      }
    });
  }
  for (std::thread &th : threads) th.join();
  EXPECT_EQ(faults.count(), 0) << faults.first();
  EXPECT_EQ(torn.count(), 0) << torn.first();
  expectNothingHeld();
}

// While the sessions run, updates alternate the folder between two data sets
// that differ in one branch and one weight row.  Every unit a session runs
// answers wholly from one of them; once the last install is done every unit
// answers from its data set; and no snapshot outlives its sessions.
TEST_F(Threads, SessionsAnswerFromOneWholeDataSetWhileUpdatesInstall) {
  constexpr int kInstalls = 15;  // odd: the last installs the other data set
  constexpr int kMaxRounds = 1000000;  // only a bound, should the installs never end
  const sesstest::Changes other{true, true, false};
  qevtest::TempDir live, plainDir, otherDir;
  qevtest::writeImage(sesstest::image({}), live);
  qevtest::writeImage(sesstest::image({}), plainDir);
  qevtest::writeImage(sesstest::image(other), otherDir);
  const std::vector<sesstest::Unit> work = sesstest::units();
  const size_t n = work.size();
  std::vector<std::string> answersA, answersB;
  {
    sesstest::Session a(plainDir.path()), b(otherDir.path());
    ASSERT_NE(a.get(), nullptr);
    ASSERT_NE(b.get(), nullptr);
    answersA = sesstest::transcripts(a.caller(), work, sesstest::Detail::Digests);
    answersB = sesstest::transcripts(b.caller(), work, sesstest::Detail::Digests);
  }
  size_t differing = 0;
  for (size_t u = 0; u < n; ++u) differing += answersA[u] != answersB[u];
  ASSERT_GE(differing, 4u) << "the data sets differ in searches, jumps and validations";
  sesstest::DefaultCaller d;
  std::vector<std::string> wholeA, wholeB;
  SetDataPath(plainDir.path().c_str());
  wholeA = sesstest::transcripts(d, work, sesstest::Detail::FirstCall);
  closeData();
  SetDataPath(otherDir.path().c_str());
  wholeB = sesstest::transcripts(d, work, sesstest::Detail::FirstCall);
  closeData();
  const std::map<long, std::string> recordsA = sesstest::bankRecords(plainDir.path()),
                                    recordsB = sesstest::bankRecords(otherDir.path());
  SetDataPath(live.path().c_str());
  ASSERT_EQ(JumpToRecord(2), QEV_OK);
  const std::vector<uint8_t> packageA = sesstest::updatePackage({}, 1), packageB = sesstest::updatePackage(other, 2);

  std::atomic<bool> installsDone{false};
  std::atomic<int> warmedUp{0}, seenA{0}, seenB{0};
  Faults mixed, stale, torn;
  std::vector<std::thread> threads;
  // Runs units until every unit has run once after the last install.
  auto runUnits = [&](int t, sesstest::Caller &caller, sesstest::Detail detail, const std::vector<std::string> &a,
                      const std::vector<std::string> &b) {
    int roundsAfter = 0;
    for (int round = 0; round < kMaxRounds && roundsAfter < static_cast<int>(n); ++round) {
      const bool afterInstalls = installsDone.load();
      const size_t u = unitOf(t, round, n);
      const std::string got = work[u].run(caller, detail);
      if (got == a[u]) {
        if (a[u] != b[u]) ++seenA;
      } else if (got == b[u]) {
        ++seenB;
      } else {
        mixed.note(at(work, u, t) + " in round " + std::to_string(round) + ": " + printable(got));
      }
      if (afterInstalls) {
        ++roundsAfter;
        if (got != b[u]) stale.note(at(work, u, t) + " after the last install");
      }
      if (round + 1 == static_cast<int>(n)) ++warmedUp;
      if (detail == sesstest::Detail::FirstCall) {
        BankRec rec;
        std::memset(&rec, 0, sizeof rec);
        GetBankRecord(&rec);
        const std::string shown = sesstest::bytes(&rec, sizeof rec);
        const auto inA = recordsA.find(rec.RecNo), inB = recordsB.find(rec.RecNo);
        if ((inA == recordsA.end() || inA->second != shown) && (inB == recordsB.end() || inB->second != shown))
          torn.note("record " + std::to_string(rec.RecNo) + " presented on thread " + std::to_string(t));
      }
    }
  };
  for (int t = 0; t < kSessionThreads; ++t) {
    threads.emplace_back([&, t] {
      sesstest::Session s(live.path());
      if (!s.get()) {
        mixed.note("no session on thread " + std::to_string(t));
        ++warmedUp;
        return;
      }
      runUnits(t, s.caller(), sesstest::Detail::Digests, answersA, answersB);
    });
  }
  for (int t = 0; t < kDefaultThreads; ++t) {
    threads.emplace_back([&, t] {
      sesstest::DefaultCaller caller;
      runUnits(-1 - t, caller, sesstest::Detail::FirstCall, wholeA, wholeB);
    });
  }
  // The installs start once every thread has run every unit once.
  while (warmedUp.load() < kSessionThreads + kDefaultThreads) std::this_thread::yield();
  int failedInstalls = 0;
  for (int i = 0; i < kInstalls; ++i) {
    qevtest::writeBytes(live.file("update.tmp"), i % 2 == 0 ? packageB : packageA);
    if (qev_apply_update(live.path().c_str()) != QEV_UPDATE_INSTALLED) ++failedInstalls;
    // Some units on each data set; and now and then the next install at
    // once, while the sessions are still opening the new data set.
    if (i % 3 != 2) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  installsDone = true;
  for (std::thread &th : threads) th.join();

  EXPECT_EQ(failedInstalls, 0);
  EXPECT_EQ(mixed.count(), 0) << "an answer from neither data set, first: " << mixed.first();
  EXPECT_EQ(stale.count(), 0) << "an answer from the old data set after the last install, first: " << stale.first();
  EXPECT_EQ(torn.count(), 0) << torn.first();
  EXPECT_GT(seenA.load(), 0);
  EXPECT_GT(seenB.load(), 0);
  EXPECT_TRUE(qevtest::readFile(live.file("bacsi.qev")) == sesstest::image(other).bacsi);
  expectNothingHeld();
}

// A session that opens the folder while an install is writing into it
// (each open with no other session on the folder reads the files afresh)
// neither disturbs the install nor answers from half of it: the install
// puts every file of its package in place, and each session answers from
// the old data set or the new one.
TEST_F(Threads, SessionsOpeningDuringAnInstallLeaveItWhole) {
  constexpr int kInstalls = 6;
  const sesstest::Changes other{true, true, false};
  qevtest::TempDir live;
  qevtest::writeImage(sesstest::image({}), live);
  // A large file in the package, so that the install takes a while.
  std::vector<uint8_t> filler(2u << 20);
  uint32_t x = 12345;
  for (uint8_t &b : filler) {
    x = x * 1103515245u + 12345u;
    b = static_cast<uint8_t>(x >> 23);
  }
  auto package = [&](const sesstest::Changes &c, int32_t release) {
    const qevbuild::DatasetImage &im = sesstest::image(c);
    return qevtest::package(release, {{"bacs.qev", im.bacs, ""}, {"filler.bin", filler, ""}, {"bacsi.qev", im.bacsi, ""}});
  };
  const std::vector<uint8_t> packages[2] = {package(other, 2), package({}, 3)};
  const std::vector<sesstest::Unit> work = sesstest::units();
  std::vector<size_t> probes;
  for (size_t u = 0; u < work.size(); ++u)
    if (work[u].name == "jump to the renamed branch" || work[u].name == "account the weight row decides")
      probes.push_back(u);
  ASSERT_EQ(probes.size(), 2u);
  std::vector<std::string> answers[2];
  for (int v = 0; v < 2; ++v) {
    qevtest::TempDir d;
    qevtest::writeImage(sesstest::image(v == 0 ? sesstest::Changes{} : other), d);
    sesstest::Session s(d.path());
    ASSERT_NE(s.get(), nullptr);
    for (size_t u : probes) answers[v].push_back(work[u].run(s.caller(), sesstest::Detail::Everything));
  }

  Faults faults;
  for (int i = 0; i < kInstalls; ++i) {
    const int next = i % 2 == 0 ? 1 : 0;  // the data set the install brings
    qevtest::writeBytes(live.file("update.tmp"), packages[i % 2]);
    std::atomic<bool> installing{true};
    std::thread opener([&] {
      do {
        sesstest::Session s(live.path());
        if (!s.get()) {
          faults.note("no data set to open during install " + std::to_string(i));
          continue;
        }
        // A session moves to an install that ends between two of its calls;
        // pinned, both probes answer from the data set it opened.
        const int64_t now = std::chrono::duration_cast<std::chrono::microseconds>(
                                std::chrono::system_clock::now().time_since_epoch())
                                .count();
        if (qev_pin(s.get(), now) == QEV_ERR_DATA_CHANGED) continue;  // an install ended just then
        std::vector<std::string> got;
        for (size_t u : probes) got.push_back(work[u].run(s.caller(), sesstest::Detail::Everything));
        if (got != answers[0] && got != answers[1]) faults.note("a session on half of install " + std::to_string(i));
      } while (installing.load());
    });
    const long r = qev_apply_update(live.path().c_str());
    installing = false;
    opener.join();
    EXPECT_EQ(r, QEV_UPDATE_INSTALLED) << i;
    const qevbuild::DatasetImage &im = sesstest::image(next == 1 ? other : sesstest::Changes{});
    EXPECT_TRUE(qevtest::readFile(live.file("bacs.qev")) == im.bacs) << i;
    EXPECT_TRUE(qevtest::readFile(live.file("bacsi.qev")) == im.bacsi) << i;
    EXPECT_EQ(qevtest::readFile(live.file("filler.bin")).size(), filler.size()) << i;
    EXPECT_EQ(qevtest::readFile(live.file("vqrelease.qev")).size(), 4u) << i;
    sesstest::Session after(live.path());
    ASSERT_NE(after.get(), nullptr);
    std::vector<std::string> got;
    for (size_t u : probes) got.push_back(work[u].run(after.caller(), sesstest::Detail::Everything));
    EXPECT_EQ(got, answers[next]) << i;
  }
  EXPECT_EQ(faults.count(), 0) << faults.first();
  expectNothingHeld();
}
