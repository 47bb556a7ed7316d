// Several threads calling the engine at once on one data set.  Every
// exported call takes the engine lock, so each call is atomic: a call that is
// complete in itself (a first search step with its result and written-back
// request, a jump's result, a validation with its written-back texts, a
// redirect lookup, a text operation) gives exactly what it gives when one
// thread makes it alone.  A search step and the presentation calls after it
// are separate calls, and another thread may move the current record in
// between; what GetBankRecord presents is then still one whole record, the
// one its RecNo names, never a mix of two.  That is what this test checks.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "qevbank.h"
#include "search_indexes.h"
#include "support/test_support.h"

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

class Threads : public qevtest::EngineTest {};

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
