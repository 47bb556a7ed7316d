// Batch account validation on sessions: 1, 2, 4 and 8 threads, each on a
// session of its own over one data set, in validations per second of all
// threads together; beside them the same batch through ValidateAcc3 (one
// process-wide state under one lock).  The data set is the sample directory
// and its reference tables with 20,000 generated branches more, about the
// size of the national directory.  On a shared machine interleave the runs:
//   bench_sessions --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true
//                  --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "../sample_data_set.h"
#include "state/registry.h"
#include "qevbank.h"
#include "qevbank_session.h"

namespace {

constexpr int kExtraBranches = 20000;
constexpr size_t kPairs = 100000;
// The validations one thread runs in one iteration.
constexpr size_t kPerIteration = 1000;

struct Pair {
  std::string sortCode, accountNo, roll;
  long expected;  // ValidateAcc3's result
};

// The data set in a folder of its own, removed at exit, and the batch.
struct Fixture {
  Fixture();
  ~Fixture() {
    for (const char *name : {"bacs.qev", "bacsi.qev", "branches.csv"}) std::remove((dir + name).c_str());
    rmdir(dir.c_str());
  }
  Fixture(const Fixture &) = delete;
  Fixture &operator=(const Fixture &) = delete;

  std::string dir;
  std::vector<Pair> pairs;
};

struct Texts {
  long flags = 0, type = 0, need = 0;
  char sortCode[QEV_TEXT_SIZE], accountNo[QEV_TEXT_SIZE], roll[QEV_TEXT_SIZE], iban[QEV_TEXT_SIZE],
      country[QEV_TEXT_SIZE];

  void load(const Pair &p) {
    flags = 0;
    std::snprintf(sortCode, sizeof sortCode, "%s", p.sortCode.c_str());
    std::snprintf(accountNo, sizeof accountNo, "%s", p.accountNo.c_str());
    std::snprintf(roll, sizeof roll, "%s", p.roll.c_str());
    iban[0] = '\0';
  }
};

long validateShared(const Pair &p, Texts *t) {
  t->load(p);
  return ValidateAcc3(&t->flags, t->sortCode, t->accountNo, &t->type, t->roll, &t->need, t->iban, t->country);
}

long validateOn(qev_session *s, const Pair &p, Texts *t) {
  t->load(p);
  return qev_validate_account(s, &t->flags, t->sortCode, t->accountNo, &t->type, t->roll, &t->need, t->iban,
                              t->country);
}

// The sample's branches file with kExtraBranches more, each a copy of its
// first branch under a sort code of its own, spread over the whole range.
std::vector<int> writeBranches(const std::string &from, const std::string &to) {
  std::ifstream in(from);
  std::string header, first, line;
  std::getline(in, header);
  std::getline(in, first);
  std::set<int> taken;
  std::string rows = header + "\n" + first + "\n";
  taken.insert(std::atoi(first.substr(0, 6).c_str()));
  while (std::getline(in, line)) {
    if (line.size() < 6) continue;
    taken.insert(std::atoi(line.substr(0, 6).c_str()));
    rows += line + "\n";
  }
  std::vector<int> added;
  for (int i = 0; static_cast<int>(added.size()) < kExtraBranches; ++i) {
    const int code = (i * 49999 + 17) % 1000000;  // 49999 is prime to 10^6: every code once
    if (taken.count(code)) continue;
    char sc[16];
    std::snprintf(sc, sizeof sc, "%06d", code);
    rows += sc + first.substr(6) + "\n";
    added.push_back(code);
  }
  std::ofstream(to) << rows;
  return added;
}

Fixture::Fixture() {
  char tmpl[] = "/tmp/qevsessionbench.XXXXXX";
  if (!mkdtemp(tmpl)) std::abort();
  dir = std::string(tmpl) + "/";
  qevbuild::CompileInputs in = qevbench::sampleInputs();
  const std::vector<int> added = writeBranches(in.branches, dir + "branches.csv");
  in.branches = dir + "branches.csv";
  qevbench::compileInto(in, dir);
  std::remove((dir + "branches.csv").c_str());

  // A quarter accounts known to be valid, the rest random accounts at the
  // published sort codes, at generated branches and at a few sort codes
  // without branches.
  const Pair valid[] = {{"089999", "66374958", "", 0}, {"107999", "88837491", "", 0},
                        {"202959", "63748472", "", 0}, {"070133", "21034567", "123456789X", 0}};
  const char *const published[] = {"089999", "107999", "202959", "871427", "872427", "820000", "827999",
                                   "827101", "134020", "118765", "200915", "938063", "772798", "086090",
                                   "309070", "203099", "074456", "070116", "180002", "123456"};
  std::mt19937 rng(7);
  pairs.reserve(kPairs);
  for (size_t i = 0; i < kPairs; ++i) {
    char acc[16], sc[16];
    std::snprintf(acc, sizeof acc, "%08u", static_cast<unsigned>(rng() % 100000000u));
    const unsigned kind = rng() % 4;
    if (kind == 0) {
      pairs.push_back(valid[rng() % 4]);
    } else if (kind == 1) {
      pairs.push_back({published[rng() % 20], acc, "", 0});
    } else {
      std::snprintf(sc, sizeof sc, "%06d", added[rng() % added.size()]);
      pairs.push_back({sc, acc, "", 0});
    }
  }
  qev::resetEngineState();
  SetDataPath(dir.c_str());
  Texts t;
  for (Pair &p : pairs) p.expected = validateShared(p, &t);
}

const Fixture &fixture() {
  static const Fixture f;
  return f;
}

// Where thread `index` of `threads` starts in the batch.
size_t startOf(const benchmark::State &state) {
  return static_cast<size_t>(state.thread_index()) * (kPairs / static_cast<size_t>(state.threads()));
}

void BM_SessionBatch(benchmark::State &state) {
  const Fixture &f = fixture();
  long rc = 0;
  qev_session *s = qev_open(f.dir.c_str(), &rc);
  Texts t;
  size_t at = startOf(state);
  // The session answers as ValidateAcc3 does, checked before timing.
  for (size_t i = 0; s && i < kPerIteration; ++i) {
    const Pair &p = f.pairs[(at + i) % kPairs];
    if (validateOn(s, p, &t) != p.expected) {
      state.SkipWithError("a session answers otherwise than ValidateAcc3");
      break;
    }
  }
  if (!s) state.SkipWithError("no session opens on the data set");
  long valid = 0;
  for (auto _ : state) {
    for (size_t i = 0; i < kPerIteration; ++i, at = at + 1 == kPairs ? 0 : at + 1)
      valid += validateOn(s, f.pairs[at], &t) == QEV_OK;
  }
  benchmark::DoNotOptimize(valid);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kPerIteration));
  qev_close(s);
}
BENCHMARK(BM_SessionBatch)->Threads(1)->Threads(2)->Threads(4)->Threads(8)->UseRealTime();

// The same batch through ValidateAcc3: one thread, and eight queueing for
// the process-wide lock.
void BM_DefaultApiBatch(benchmark::State &state) {
  const Fixture &f = fixture();
  if (state.thread_index() == 0) {
    qev::resetEngineState();
    SetDataPath(f.dir.c_str());
  }
  Texts t;
  size_t at = startOf(state);
  long valid = 0;
  for (auto _ : state) {
    for (size_t i = 0; i < kPerIteration; ++i, at = at + 1 == kPairs ? 0 : at + 1)
      valid += validateShared(f.pairs[at], &t) == QEV_OK;
  }
  benchmark::DoNotOptimize(valid);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kPerIteration));
}
BENCHMARK(BM_DefaultApiBatch)->Threads(1)->Threads(8)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
