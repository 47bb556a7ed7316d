// Presenting a branch: the five records of the current record, through the
// process-wide functions and a session, with the texts the search index
// carries and the plain way (qev::tuning.presentFromIndex off).
//   bench_present DIR [benchmark flags]
// DIR is a data set folder, for example one that
// "bench_peers_cold generate DIR" made.  The rows:
//   present_same         the five Get...Record calls on the branch a search found
//   search_then_present  the search ("30-00-17", else the first record's
//                        sort code) and the five calls, as the speed table times it
//   jump_spread          a jump to each of 100 records spread over the file
//   jump_present_spread  the same jumps, each followed by the five calls: the
//                        difference from jump_spread is presenting them
//   session_present_same, session_jump_present_spread, session_jump_spread:
//                        the same through one session and qev_present_branch
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "qevbank.h"
#include "qevbank_session.h"
#include "tuning.h"

namespace {

std::string dir;
std::string lookup = "30-00-17";
std::vector<long> spread;  // 100 record keys
qev_session *session = nullptr;

struct Five {
  BankRec bank;
  BACSRec bacs;
  CHAPSRec chaps;
  CCCCRec cccc;
  FPSRec fps;
};

void presentAll(Five *f) {
  GetBankRecord(&f->bank);
  GetBACSRecord(&f->bacs);
  GetCHAPSRecord(&f->chaps);
  GetCCCCRecord(&f->cccc);
  GetFPSRecord(&f->fps);
}

long search() {
  SearchRec q;
  std::memset(&q, 0, sizeof q);
  std::memcpy(q.lookup, lookup.data(), lookup.size());
  long flags = 0;
  return BankGetFirst(&q, &flags);
}

// The switch for one run: 1 the carried texts, 0 the plain way.
void useIndex(const benchmark::State &state) { qev::tuning.presentFromIndex.store(state.range(0) != 0); }

void presentSame(benchmark::State &state) {
  useIndex(state);
  search();
  Five f;
  for (auto _ : state) {
    presentAll(&f);
    benchmark::DoNotOptimize(f);
  }
}

void searchThenPresent(benchmark::State &state) {
  useIndex(state);
  Five f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(search());
    presentAll(&f);
    benchmark::DoNotOptimize(f);
  }
}

void jumpSpread(benchmark::State &state) {
  useIndex(state);
  for (auto _ : state)
    for (long key : spread) benchmark::DoNotOptimize(JumpToRecord(key));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(spread.size()));
}

void jumpPresentSpread(benchmark::State &state) {
  useIndex(state);
  Five f;
  for (auto _ : state)
    for (long key : spread) {
      benchmark::DoNotOptimize(JumpToRecord(key));
      presentAll(&f);
      benchmark::DoNotOptimize(f);
    }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(spread.size()));
}

void sessionPresentSame(benchmark::State &state) {
  useIndex(state);
  SearchRec q;
  std::memset(&q, 0, sizeof q);
  std::memcpy(q.lookup, lookup.data(), lookup.size());
  long flags = 0;
  qev_search_first(session, &q, &flags);
  qev_branch_records b;
  for (auto _ : state) {
    qev_present_branch(session, &b);
    benchmark::DoNotOptimize(b);
  }
}

void sessionJumpSpread(benchmark::State &state) {
  useIndex(state);
  for (auto _ : state)
    for (long key : spread) benchmark::DoNotOptimize(qev_jump(session, key));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(spread.size()));
}

void sessionJumpPresentSpread(benchmark::State &state) {
  useIndex(state);
  qev_branch_records b;
  for (auto _ : state)
    for (long key : spread) {
      benchmark::DoNotOptimize(qev_jump(session, key));
      qev_present_branch(session, &b);
      benchmark::DoNotOptimize(b);
    }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(spread.size()));
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2 || argv[1][0] == '-') {
    std::fprintf(stderr, "usage: %s DIR [benchmark flags]\n", argv[0]);
    return 2;
  }
  dir = argv[1];
  if (dir.back() != '/') dir += '/';
  SetDataPath(dir.c_str());
  long records = 0;
  while (JumpToRecord(records + 1) == QEV_OK) ++records;
  if (records < 3) {
    std::fprintf(stderr, "%s: no data set with branches here\n", dir.c_str());
    return 2;
  }
  if (search() != QEV_OK) {
    JumpToRecord(2);
    BankRec b;
    GetBankRecord(&b);
    lookup.assign(b.SortCode, sizeof b.SortCode);
  }
  for (int i = 0; i < 100; ++i) spread.push_back(2 + (records - 3) * i / 99);
  long rc = 0;
  session = qev_open(dir.c_str(), &rc);
  if (!session) {
    std::fprintf(stderr, "%s: no session (%ld)\n", dir.c_str(), rc);
    return 2;
  }
  for (auto &b : {std::make_pair("present_same", presentSame), std::make_pair("search_then_present", searchThenPresent),
                  std::make_pair("jump_spread", jumpSpread), std::make_pair("jump_present_spread", jumpPresentSpread),
                  std::make_pair("session_present_same", sessionPresentSame),
                  std::make_pair("session_jump_spread", sessionJumpSpread),
                  std::make_pair("session_jump_present_spread", sessionJumpPresentSpread)})
    benchmark::RegisterBenchmark(b.first, b.second)->ArgName("index")->Arg(1)->Arg(0);
  int n = argc - 1;
  argv[1] = argv[0];
  benchmark::Initialize(&n, argv + 1);
  benchmark::RunSpecifiedBenchmarks();
  qev_close(session);
  return 0;
}
