// What the session tests share: a data set in variants that differ in one
// branch, one weight row or one card range; the two kinds of caller (a
// session, or the functions of qevbank.h on the process-wide state) behind
// one interface; and units of work whose whole transcript (every result,
// every written-back text, every record presented) is compared.
#ifndef QEV_TESTS_SESSION_FIXTURE_H
#define QEV_TESTS_SESSION_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "card_table.h"
#include "install/package_signature.h"
#include "state/registry.h"
#include "format/snapshot.h"
#include "packer.h"
#include "qevbank.h"
#include "qevbank_session.h"
#include "search_indexes.h"
#include "state/folders.h"
#include "support/test_support.h"
#include "validation_tables.h"

namespace sesstest {

constexpr int kBranches = 40;
constexpr int kRecords = kBranches + 2;  // with the branches of the probe's two sort codes
constexpr int32_t kFirstSortCode = 400000;
constexpr int32_t kChangedSortCode = 400017;  // the branch a variant renames
constexpr const char *kName = "HIGH STREET";
constexpr const char *kOtherName = "HIGH STREAM";  // as long: the files keep their sizes
// The Visa Debit range a variant moves, and where it moves it.
constexpr int32_t kCardRangeFrom = 446200, kCardRangeTo = 446299;
constexpr int32_t kMovedRangeFrom = 446300, kMovedRangeTo = 446399;

// What a variant changes against the plain data set.
struct Changes {
  bool branch = false;     // branch kChangedSortCode is named kOtherName
  bool weightRow = false;  // the weight row of probe().sortCode checks with MOD11 instead of passing all
  bool cardRange = false;  // the Visa Debit range kCardRange... moves to kMovedRange...
  int key() const { return (branch ? 1 : 0) | (weightRow ? 2 : 0) | (cardRange ? 4 : 0); }
};

inline std::vector<int16_t> weights(int16_t w) { return std::vector<int16_t>(14, w); }

// The sort code and account whose answer the weight row decides, and the
// card number whose type the moved range decides.
struct Probe {
  std::string sortCode, account, card;
  std::string untested;  // a sort code no weight row holds: its accounts cannot be tested
};

inline std::string withCheckDigit(const std::string &body) {
  int sum = 0;
  for (size_t i = 0; i < body.size(); ++i) {
    int d = body[body.size() - 1 - i] - '0';
    if (i % 2 == 0) d = d * 2 > 9 ? d * 2 - 9 : d * 2;
    sum += d;
  }
  return body + static_cast<char>('0' + (10 - sum % 10) % 10);
}

// The published tables, with the weight row to change: one in the middle
// of the table whose range no neighbour shares, that no substitution or
// building-society row touches, and away from the fixture's own branches.
struct Tables {
  qevbuild::ValidationTables validation;
  std::vector<qevbuild::CardTypeGroup> cards;
  size_t row = 0;
  Probe probe;
};

inline const Tables &tables() {
  static const Tables t = [] {
    Tables out;
    std::string error;
    EXPECT_TRUE(qevbuild::readValidationTables(qevtest::referenceDir(), &out.validation, &error)) << error;
    EXPECT_TRUE(qevbuild::readCardTableCsv(qevtest::referenceDir() + "cards/ranges.csv", &out.cards, &error))
        << error;
    const std::vector<qevbuild::WeightRow> &w = out.validation.weights;
    auto touched = [&](int32_t code) {
      for (const auto &s : out.validation.substitutions)
        if (s.sortCodeFrom == code || s.sortCodeTo == code) return true;
      for (const auto &b : out.validation.buildingSocieties)
        if (b.sortCodeFrom <= code && code <= b.sortCodeTo) return true;
      return code >= kFirstSortCode && code < kFirstSortCode + 100;
    };
    for (size_t i = w.size() / 2; i + 1 < w.size(); ++i) {
      if (w[i - 1].sortCodeTo < w[i].sortCodeFrom && w[i + 1].sortCodeFrom > w[i].sortCodeTo &&
          !touched(w[i].sortCodeFrom)) {
        out.row = i;
        break;
      }
    }
    EXPECT_GT(out.row, 0u) << "no weight row fits";
    char code[8];
    std::snprintf(code, sizeof code, "%06d", static_cast<int>(w[out.row].sortCodeFrom));
    out.probe.sortCode = code;
    for (int32_t c = 100000; c < 1000000 && out.probe.untested.empty(); c += 7) {
      bool held = touched(c);
      for (const auto &r : w) held = held || (r.sortCodeFrom <= c && c <= r.sortCodeTo);
      std::snprintf(code, sizeof code, "%06d", static_cast<int>(c));
      if (!held) out.probe.untested = code;
    }
    EXPECT_FALSE(out.probe.untested.empty()) << "a sort code without a weight row";
    // Under MOD11 with every weight 1 an account fails unless the digits of
    // sort code and account add up to a multiple of 11.
    int sum = 0;
    for (const char c : out.probe.sortCode) sum += c - '0';
    out.probe.account = sum % 11 == 0 ? "00000001" : "00000000";
    out.probe.card = withCheckDigit("446200123456789");
    return out;
  }();
  return t;
}

inline qevbuild::DatasetSource source(const Changes &c) {
  const Tables &t = tables();
  qevbuild::DatasetSource s;
  for (int i = 0; i < kBranches; ++i) {
    const int32_t code = kFirstSortCode + i;
    qevbuild::BranchRecord b =
        qevtest::sampleBranch(code, code == kChangedSortCode && c.branch ? kOtherName : i % 2 ? kName : "MARKET PLACE");
    b.town = i % 3 ? "LEEDS" : "YORK";
    b.bankBIC = "NEXBGB2L";
    b.extension.FPSStatus = 'A';
    s.branches.push_back(b);
  }
  qevbuild::BranchRecord probeBranch = qevtest::sampleBranch(std::stoi(t.probe.sortCode), "PROBE ROAD");
  probeBranch.bankBIC = "NEXBGB2L";
  s.branches.push_back(probeBranch);
  qevbuild::BranchRecord untested = qevtest::sampleBranch(std::stoi(t.probe.untested), "UNTESTED ROAD");
  untested.bankBIC = "NEXBGB2L";
  s.branches.push_back(untested);
  std::string error;
  EXPECT_TRUE(qevbuild::addSearchTables(s, {{"LS1 6HD", "LS2 7EE"}},
                                        {{400001, 400002}, {400001, 400003}, {400005, 400006}}, &error))
      << error;
  qevbuild::ValidationTables v = t.validation;
  qevbuild::WeightRow &row = v.weights[t.row];
  row.algorithm = c.weightRow ? 1 : 0;  // MOD11 over weights 1, or MOD10 over weights 0: every account passes
  const std::vector<int16_t> w = weights(c.weightRow ? 1 : 0);
  for (size_t i = 0; i < 14; ++i) row.weights[i] = w[i];
  row.exceptionCode = 0;
  EXPECT_TRUE(qevbuild::addValidationTables(s, v, &error)) << error;
  std::vector<qevbuild::CardTypeGroup> groups = t.cards;
  bool moved = false;
  for (auto &g : groups)
    for (auto &r : g.ranges)
      if (c.cardRange && r.from == kCardRangeFrom && r.to == kCardRangeTo) {
        r.from = kMovedRangeFrom;
        r.to = kMovedRangeTo;
        moved = true;
      }
  EXPECT_EQ(moved, c.cardRange) << "the card range to move";
  std::vector<uint8_t> cards;
  EXPECT_TRUE(qevbuild::encodeCardTable(groups, &cards, &error)) << error;
  s.tables.push_back(qevbuild::cardTablePlacement(cards));
  return s;
}

// Each variant built once.
inline const qevbuild::DatasetImage &image(const Changes &c) {
  static std::map<int, qevbuild::DatasetImage> built;
  auto it = built.find(c.key());
  if (it == built.end()) it = built.emplace(c.key(), qevtest::build(source(c))).first;
  return it->second;
}

inline std::vector<uint8_t> updatePackage(const Changes &c, int32_t release) {
  const qevbuild::DatasetImage &im = image(c);
  std::vector<uint8_t> out;
  std::string error;
  EXPECT_TRUE(qevpack::buildPackage(release, {{"bacs.qev", im.bacs, ""}, {"bacsi.qev", im.bacsi, ""}},
                                    qevpack::kDefaultChunkSize, &out, &error))
      << error;
  return out;
}

// ---- Callers ------------------------------------------------------------------

class Caller {
 public:
  virtual ~Caller() = default;
  virtual long first(SearchRec *q, long *flags) = 0;
  virtual long next() = 0;
  virtual long jump(long key) = 0;
  virtual long bank(BankRec *r) = 0;
  virtual long bacs(BACSRec *r) = 0;
  virtual long chaps(CHAPSRec *r) = 0;
  virtual long cccc(CCCCRec *r) = 0;
  virtual long fps(FPSRec *r) = 0;
  virtual long account(long *flags, char *sc, char *acc, long *type, char *roll, long *need, char *iban,
                       char *country) = 0;
  virtual long card(long revision, const char *number, const char *expiry) = 0;
  // `to` receives the first 8 characters of sortCode, then the target.
  virtual long firstRedirect(const char *sortCode, char *to) = 0;
  virtual long nextRedirect(char *to) = 0;
};

// The functions of qevbank.h.
class DefaultCaller : public Caller {
 public:
  long first(SearchRec *q, long *flags) override { return BankGetFirst(q, flags); }
  long next() override { return BankGetNext(); }
  long jump(long key) override { return JumpToRecord(key); }
  long bank(BankRec *r) override { return GetBankRecord(r); }
  long bacs(BACSRec *r) override { return GetBACSRecord(r); }
  long chaps(CHAPSRec *r) override { return GetCHAPSRecord(r); }
  long cccc(CCCCRec *r) override { return GetCCCCRecord(r); }
  long fps(FPSRec *r) override { return GetFPSRecord(r); }
  long account(long *flags, char *sc, char *acc, long *type, char *roll, long *need, char *iban,
               char *country) override {
    return ValidateAcc3(flags, sc, acc, type, roll, need, iban, country);
  }
  long card(long revision, const char *number, const char *expiry) override {
    return ValidateCard(revision, number, expiry);
  }
  long firstRedirect(const char *sortCode, char *to) override {
    const size_t n = strnlen(sortCode, 8);
    std::memcpy(to, sortCode, n);
    to[n] = '\0';
    return GetFirstRedirect(to);
  }
  long nextRedirect(char *to) override { return GetNextRedirect(to); }
};

// A session.
class SessionCaller : public Caller {
 public:
  explicit SessionCaller(qev_session *s) : s_(s) {}
  long first(SearchRec *q, long *flags) override { return qev_search_first(s_, q, flags); }
  long next() override { return qev_search_next(s_); }
  long jump(long key) override { return qev_jump(s_, key); }
  long bank(BankRec *r) override { return qev_bank_record(s_, r); }
  long bacs(BACSRec *r) override { return qev_bacs_record(s_, r); }
  long chaps(CHAPSRec *r) override { return qev_chaps_record(s_, r); }
  long cccc(CCCCRec *r) override { return qev_cccc_record(s_, r); }
  long fps(FPSRec *r) override { return qev_fps_record(s_, r); }
  long account(long *flags, char *sc, char *acc, long *type, char *roll, long *need, char *iban,
               char *country) override {
    return qev_validate_account(s_, flags, sc, acc, type, roll, need, iban, country);
  }
  long card(long revision, const char *number, const char *expiry) override {
    return qev_validate_card(s_, revision, number, expiry);
  }
  long firstRedirect(const char *sortCode, char *to) override { return qev_first_redirect(s_, sortCode, to); }
  long nextRedirect(char *to) override { return qev_next_redirect(s_, to); }

 private:
  qev_session *s_;
};

// Opens and closes a session.
class Session {
 public:
  explicit Session(const std::string &dir) : s_(qev_open(dir.c_str(), &result_)), caller_(s_) {}
  ~Session() { qev_close(s_); }
  Session(const Session &) = delete;
  Session &operator=(const Session &) = delete;
  qev_session *get() const { return s_; }
  long result() const { return result_; }
  Caller &caller() { return caller_; }

 private:
  long result_ = 0;
  qev_session *s_;
  SessionCaller caller_;
};

// ---- Transcripts ------------------------------------------------------------------

inline std::string bytes(const void *p, size_t n) { return std::string(static_cast<const char *>(p), n); }
inline std::string num(long v) { return std::to_string(v); }

// How much of a unit its transcript keeps.
enum class Detail {
  Everything,  // every record presented in full: a difference shows where it is
  Digests,     // every record presented as a digest of its bytes: the same
               // answers with little memory to write, for many threads
  FirstCall,   // the outcome of the unit's first call alone: what the
               // specified functions guarantee under contention
};

// FNV-1a, 64 bits.
inline std::string digest(const std::string &b) {
  uint64_t h = 14695981039346656037ull;
  for (const char c : b) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return std::to_string(h);
}

// The current record as every presentation function presents it.
inline std::string presented(Caller &c, Detail detail = Detail::Everything) {
  BankRec b;
  BACSRec bacs;
  CHAPSRec chaps;
  CCCCRec cccc;
  FPSRec fps;
  std::memset(&b, 0, sizeof b);
  std::memset(&bacs, 0, sizeof bacs);
  std::memset(&chaps, 0, sizeof chaps);
  std::memset(&cccc, 0, sizeof cccc);
  std::memset(&fps, 0, sizeof fps);
  std::string out = "{" + num(c.bank(&b)) + num(c.bacs(&bacs)) + num(c.chaps(&chaps)) + num(c.cccc(&cccc)) +
                    num(c.fps(&fps)) + "#" + num(b.RecNo) + "|";
  const std::string shown =
      bytes(&b, sizeof b) + bytes(&bacs, sizeof bacs) + bytes(&chaps, sizeof chaps) + bytes(&cccc, sizeof cccc) +
      bytes(&fps, sizeof fps);
  return out + (detail == Detail::Digests ? digest(shown) : shown) + "}";
}

// A search request: a lookup string, or fields.
struct SearchRequest {
  const char *lookup;
  long flags;
  const char *town;  // a field search when lookup is empty
};

// A search walked one step at a time: the first search, then each next
// result, every record found presented, until the search ends.
class SearchWalk {
 public:
  // With Detail::FirstCall the walk's first call alone counts: the search,
  // its result and the request written back.
  explicit SearchWalk(const SearchRequest &request, Detail detail = Detail::Everything) : request_(request), detail_(detail) {}
  // One step; false once the search has ended.
  bool step(Caller &c) {
    if (done_) return false;
    long r;
    if (!started_) {
      started_ = true;
      SearchRec q;
      std::memset(&q, 0, sizeof q);
      std::strncpy(q.lookup, request_.lookup, sizeof q.lookup - 1);
      if (request_.town) std::strncpy(q.town, request_.town, sizeof q.town - 1);
      long flags = request_.flags;
      r = c.first(&q, &flags);
      out_ = "first " + num(r) + "|" + bytes(&q, sizeof q);
    } else {
      r = c.next();
      out_ += " next " + num(r);
    }
    if (detail_ == Detail::FirstCall) {
      done_ = true;
      return false;
    }
    if (r == QEV_OK) out_ += presented(c, detail_);
    if ((r != QEV_OK && r != QEV_SEARCH_MORE) || ++steps_ > kMaxSteps) done_ = true;
    return !done_;
  }
  bool started() const { return started_; }
  const std::string &transcript() const { return out_; }
  static constexpr int kMaxSteps = 400;  // far more results than the fixture has

 private:
  SearchRequest request_;
  Detail detail_;
  bool started_ = false, done_ = false;
  int steps_ = 0;
  std::string out_;
};

inline std::string walk(Caller &c, const SearchRequest &request, Detail detail) {
  SearchWalk w(request, detail);
  while (w.step(c)) {
  }
  return w.transcript();
}

inline std::string jumpTo(Caller &c, long key, Detail detail) {
  const long r = c.jump(key);
  return "jump " + num(r) + (r == QEV_OK && detail != Detail::FirstCall ? presented(c, detail) : "");
}

// A validation with every text it writes back; the branch it makes current
// presented when the sort code's branches were found.
inline std::string validate(Caller &c, const char *sort, const char *acc, const char *ibanText, long inFlags,
                            Detail detail) {
  char sortCode[QEV_TEXT_SIZE] = {}, account[QEV_TEXT_SIZE] = {}, roll[QEV_TEXT_SIZE] = {},
       iban[QEV_TEXT_SIZE] = {}, country[QEV_TEXT_SIZE] = {};
  std::strcpy(sortCode, sort);
  std::strcpy(account, acc);
  std::strcpy(iban, ibanText);
  long flags = inFlags, type = 0, need = 0;
  const long r = c.account(&flags, sortCode, account, &type, roll, &need, iban, country);
  std::string out = "acc " + num(r) + "|" + num(flags) + "|" + num(type) + "|" + num(need) + "|" + sortCode + "|" +
                    account + "|" + iban + "|" + country;
  const bool branchFound = r == QEV_OK || r == QEV_CANNOT_TEST || r == QEV_ERR_ACCOUNT || r == QEV_ERR_ROLL_NUMBER;
  if (branchFound && !*ibanText && detail != Detail::FirstCall) out += presented(c, detail);
  return out;
}

inline std::string redirects(Caller &c, const char *sortCode, Detail detail) {
  char to[16] = {};
  long r = c.firstRedirect(sortCode, to);
  std::string out = "redirect " + num(r) + "|" + to;
  for (int i = 0; r == QEV_OK && i < 20 && detail != Detail::FirstCall; ++i) {
    r = c.nextRedirect(to);
    out += " next " + num(r) + "|" + to;
  }
  return out;
}

inline std::string cardType(Caller &c, long revision, const char *number, const char *expiry) {
  return "card " + num(c.card(revision, number, expiry));
}

// A unit of work: from its search, jump or validation to its last presented
// result, kept in its transcript as `detail` says.
struct Unit {
  std::string name;
  std::function<std::string(Caller &, Detail)> run;
};

inline std::vector<Unit> units() {
  const Probe p = tables().probe;
  std::vector<Unit> u;
  auto search = [&u](const char *name, SearchRequest request) {
    u.push_back({name, [request](Caller &c, Detail detail) { return walk(c, request, detail); }});
  };
  search("sort code", {"400001", 0, nullptr});
  search("sort code with dashes", {"40-00-17", 0, nullptr});
  search("town", {"LEEDS", 0, nullptr});
  search("town first only", {"T=YORK", QEV_SEARCH_FIRST_ONLY, nullptr});
  search("postcode and its replacement", {"LS1 6HD", 0, nullptr});
  search("branch name pattern", {"N=HIGH*", 0, nullptr});
  search("renamed branch", {"N=HIGH STREAM", 0, nullptr});
  search("bank BIC", {"NEXBGB2L", 0, nullptr});
  search("town field", {"", 0, "YORK"});
  search("no match", {"999999", 0, nullptr});
  search("star", {"*", 0, nullptr});
  auto jump = [&u](const char *name, long key) {
    u.push_back({name, [key](Caller &c, Detail detail) { return jumpTo(c, key, detail); }});
  };
  jump("jump", 5);
  // Keys count the records in sort-code order from 2; the probe's branch
  // sorts among the fixture's own.
  const long renamedKey = 2 + (kChangedSortCode - kFirstSortCode) + (std::stoi(p.sortCode) < kChangedSortCode ? 1 : 0) +
                          (std::stoi(p.untested) < kChangedSortCode ? 1 : 0);
  jump("jump to the renamed branch", renamedKey);
  jump("jump past the end", kRecords + 5);
  jump("jump to a test branch", 200005);
  auto account = [&u](const char *name, std::string sc, std::string acc, std::string iban, long flags) {
    u.push_back({name, [sc, acc, iban, flags](Caller &c, Detail detail) {
                   return validate(c, sc.c_str(), acc.c_str(), iban.c_str(), flags, detail);
                 }});
  };
  account("account the weight row decides", p.sortCode, p.account, "", 0);
  account("account with an IBAN written back", "400001", "10000108", "", 0);
  account("account failing its checks", "400001", "12345678", "", 0);
  account("account that cannot be tested", p.untested, "12345678", "", 0);
  account("account, UK only", "40-00-17", "87654321", "", QEV_ACC_UK);
  account("account of no branch", "400099", "12345678", "", 0);
  account("malformed sort code", "12345", "12345678", "", 0);
  account("foreign IBAN", "", "", "DE89370400440532013000", 0);
  account("UK IBAN", "", "", "GB82WEST12345698765432", 0);
  auto redirect = [&u](const char *name, const char *sortCode) {
    u.push_back({name, [sortCode](Caller &c, Detail detail) { return redirects(c, sortCode, detail); }});
  };
  redirect("two redirects", "400001");
  redirect("one redirect", "40-00-05");
  redirect("no redirect", "400002");
  redirect("not a sort code", "4000");
  auto card = [&u](const char *name, long revision, std::string number, std::string expiry) {
    u.push_back({name, [revision, number, expiry](Caller &c, Detail) {
                   return cardType(c, revision, number.c_str(), expiry.c_str());
                 }});
  };
  card("card the moved range decides", 2, p.card, "");
  card("Visa", 2, "4111111111111111", "");
  card("Mastercard with expiry", 2, "5555555555554444", "12/99");
  card("wrong check digit", 2, "4111111111111112", "");
  card("no number tests", QEV_CARD_REVISION_NO_NUMBER_TESTS, "4111111111111112", "");
  card("expired", 2, "4111111111111111", "01/01");
  return u;
}

inline std::vector<std::string> transcripts(Caller &c, const std::vector<Unit> &work,
                                            Detail detail = Detail::Everything) {
  std::vector<std::string> out;
  for (const Unit &u : work) out.push_back(u.run(c, detail));
  return out;
}

// Every record of the data set of `dir` as GetBankRecord presents it, by
// key.
inline std::map<long, std::string> bankRecords(const std::string &dir) {
  std::map<long, std::string> out;
  Session s(dir);
  EXPECT_NE(s.get(), nullptr);
  for (long k = 2; k <= kRecords + 1; ++k) {
    EXPECT_EQ(qev_jump(s.get(), k), QEV_OK) << k;
    BankRec b;
    std::memset(&b, 0, sizeof b);
    qev_bank_record(s.get(), &b);
    out[k] = bytes(&b, sizeof b);
  }
  return out;
}

// A test with the engine put back around it and no update keys set.
class SessionTest : public qevtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    snapshotsAtStart_ = qev::liveSnapshots();
    foldersAtStart_ = qev::foldersInUse();
  }
  // No snapshot and no folder is held once the sessions are closed and the
  // engine is reset.
  void expectNothingHeld() {
    qev::resetEngineState();
    EXPECT_EQ(qev::liveSnapshots(), snapshotsAtStart_);
    EXPECT_EQ(qev::foldersInUse(), foldersAtStart_);
  }
  long snapshotsAtStart_ = 0, foldersAtStart_ = 0;
};

}  // namespace sesstest

#endif
