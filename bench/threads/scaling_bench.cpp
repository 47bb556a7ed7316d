// How the calls that share no engine state scale with threads: Trim and
// ResultText (pure functions, no lock) and account validation on a session
// of each thread's own, on 1, 2, 4 and 8 threads; beside them ValidateAcc3,
// whose process-wide state takes one lock.  Items per second of all threads
// together; the goal is at least 6 times one thread's at 8 threads.
//   bench_threads --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../sample_data_set.h"
#include "qevbank.h"
#include "qevbank_session.h"

namespace {

constexpr int kMaxThreads = 8;

struct Folder {
  std::string dir;
  Folder() {
    char name[] = "/tmp/qevbench.XXXXXX";
    if (!mkdtemp(name)) std::abort();
    dir = std::string(name) + "/";
    qevbench::compileInto(qevbench::sampleInputs(), dir);
  }
  ~Folder() {
    for (const char *f : {"bacs.qev", "bacsi.qev", "vqlock.qev"}) std::remove((dir + f).c_str());
    rmdir(dir.c_str());
  }
};
const std::string &folder() {
  static Folder f;
  return f.dir;
}

qev_session *sessionOf(int thread) {
  static qev_session *sessions[kMaxThreads] = {};
  static const bool opened = [] {
    for (qev_session *&s : sessions) s = qev_open(folder().c_str(), nullptr);
    return true;
  }();
  (void)opened;
  return sessions[thread];
}

void BM_Trim(benchmark::State &state) {
  char text[64];
  for (auto _ : state) {
    std::strcpy(text, "   Leeds Market Street   ");
    benchmark::DoNotOptimize(Trim(text));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Trim)->ThreadRange(1, kMaxThreads)->UseRealTime();

void BM_ResultText(benchmark::State &state) {
  long code = -2;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ResultText(code));
    code = code == -2 ? -14 : -2;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ResultText)->ThreadRange(1, kMaxThreads)->UseRealTime();

struct Texts {
  long flags = 0, type = 0, need = 0;
  char sortCode[QEV_TEXT_SIZE], accountNo[QEV_TEXT_SIZE], roll[QEV_TEXT_SIZE], iban[QEV_TEXT_SIZE],
      country[QEV_TEXT_SIZE];
  void load() {
    flags = 0;
    std::strcpy(sortCode, "089999");
    std::strcpy(accountNo, "66374958");
    roll[0] = iban[0] = '\0';
  }
};

void BM_SessionValidation(benchmark::State &state) {
  qev_session *s = sessionOf(state.thread_index());
  Texts t;
  for (auto _ : state) {
    t.load();
    benchmark::DoNotOptimize(
        qev_validate_account(s, &t.flags, t.sortCode, t.accountNo, &t.type, t.roll, &t.need, t.iban, t.country));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SessionValidation)->ThreadRange(1, kMaxThreads)->UseRealTime();

void BM_ProcessWideValidation(benchmark::State &state) {
  if (state.thread_index() == 0) SetDataPath(folder().c_str());
  Texts t;
  for (auto _ : state) {
    t.load();
    benchmark::DoNotOptimize(ValidateAcc3(&t.flags, t.sortCode, t.accountNo, &t.type, t.roll, &t.need, t.iban, t.country));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ProcessWideValidation)->ThreadRange(1, kMaxThreads)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
