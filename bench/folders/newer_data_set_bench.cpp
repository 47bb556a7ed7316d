// What it costs to notice a newer data set: the check every search, jump and
// validation starts with (is the folder's generation, shared by every
// process, still that of the snapshot in use?), and account validation by a
// session and by the functions of qevbank.h, which each make it.  Run the
// validation figures beside those of a build before the check to compare:
//   bench_folders --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../sample_data_set.h"
#include "qevbank.h"
#include "qevbank_session.h"
#include "state/folders.h"
#include "state/session.h"

namespace {

// The sample data set in a folder of its own, removed at exit.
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

qev_session *session() {
  static qev_session *s = qev_open(folder().c_str(), nullptr);
  return s;
}

// The check alone: two loads and a compare while nothing was installed.
void BM_NewerDataSetCheck(benchmark::State &state) {
  qev_session *s = session();
  for (auto _ : state) {
    qev::startOnNewest(s);
    benchmark::DoNotOptimize(s->stamp);
  }
}
BENCHMARK(BM_NewerDataSetCheck);

// The check once an install was seen: the move to the new snapshot is made
// by the first call after it, and the check is two loads again after that.
void BM_StampRead(benchmark::State &state) {
  qev_session *s = session();
  for (auto _ : state) benchmark::DoNotOptimize(qev::folderStampNow(s->folder));
}
BENCHMARK(BM_StampRead);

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
  qev_session *s = session();
  Texts t;
  for (auto _ : state) {
    t.load();
    benchmark::DoNotOptimize(
        qev_validate_account(s, &t.flags, t.sortCode, t.accountNo, &t.type, t.roll, &t.need, t.iban, t.country));
  }
}
BENCHMARK(BM_SessionValidation);

void BM_ProcessWideValidation(benchmark::State &state) {
  SetDataPath(folder().c_str());
  Texts t;
  for (auto _ : state) {
    t.load();
    benchmark::DoNotOptimize(ValidateAcc3(&t.flags, t.sortCode, t.accountNo, &t.type, t.roll, &t.need, t.iban, t.country));
  }
}
BENCHMARK(BM_ProcessWideValidation);

}  // namespace

BENCHMARK_MAIN();
