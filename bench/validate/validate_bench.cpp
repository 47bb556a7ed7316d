// Account validation on the sample data set: single UK accounts with and
// without an IBAN, a building-society account with its roll number, a
// foreign IBAN, a batch of mixed sort codes and account numbers, and a
// batch over every branch of the sample.  The batches run a second time
// with the branch records found by the search machinery (a run-time switch
// of the engine, tuning.h), the way the validation found them before its
// direct walk.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "../sample_data_set.h"
#include "state/registry.h"
#include "qevbank.h"
#include "tuning.h"
#include "validation/iban.h"
#include "validation/sort_code_branches.h"

namespace {

void openSample() {
  static std::string dir;
  if (dir.empty()) {
    char tmpl[] = "/tmp/qevbench.XXXXXX";
    dir = std::string(mkdtemp(tmpl)) + "/";
    qevbench::compileInto(qevbench::sampleInputs(), dir);
  }
  qev::resetEngineState();
  SetDataPath(dir.c_str());
}

struct Texts {
  long flags = 0, type = 0, need = 0;
  char sortCode[256], accountNo[256], roll[256], iban[256], country[256];
};

void put(char *dest, const char *text) {
  const size_t n = strnlen(text, 255);
  std::memcpy(dest, text, n);
  dest[n] = '\0';
}

long validate(const char *sc, const char *acc, const char *roll, const char *iban, Texts *t) {
  t->flags = 0;
  put(t->sortCode, sc);
  put(t->accountNo, acc);
  put(t->roll, roll);
  put(t->iban, iban);
  return ValidateAcc3(&t->flags, t->sortCode, t->accountNo, &t->type, t->roll, &t->need, t->iban, t->country);
}

void runOne(benchmark::State &state, const char *sc, const char *acc, const char *roll, const char *iban,
            long expected) {
  openSample();
  Texts t;
  if (validate(sc, acc, roll, iban, &t) != expected) {
    state.SkipWithError("unexpected result");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(validate(sc, acc, roll, iban, &t));
}

void BM_UkValid(benchmark::State &s) { runOne(s, "089999", "66374958", "", "", 0); }
void BM_UkInvalid(benchmark::State &s) { runOne(s, "089999", "66374959", "", "", -14); }
void BM_UkTwoRowsValid(benchmark::State &s) { runOne(s, "202959", "63748472", "", "", 0); }

void BM_UkValidWithIban(benchmark::State &s) {
  openSample();
  Texts t;
  validate("089999", "66374958", "", "", &t);
  const std::string iban = t.iban;
  runOne(s, "089999", "66374958", "", iban.c_str(), 0);
}

// Sort code and account number taken from the IBAN.
void BM_UkFilledFromIban(benchmark::State &s) {
  openSample();
  Texts t;
  validate("089999", "66374958", "", "", &t);
  const std::string iban = t.iban;
  runOne(s, "", "", "", iban.c_str(), 0);
}

// An IBAN with correct check digits around an account that fails its check.
void BM_UkInvalidWithIban(benchmark::State &s) {
  openSample();
  Texts t;
  validate("089999", "66374958", "", "", &t);
  std::string iban = t.iban;
  iban[iban.size() - 1] = '9';  // ...66374959
  iban[2] = iban[3] = '0';
  const long c = 98 - qev::calcIBANChecksum(iban.c_str());
  iban[2] = static_cast<char>('0' + c / 10);
  iban[3] = static_cast<char>('0' + c % 10);
  runOne(s, "089999", "66374959", "", iban.c_str(), -14);
}

void BM_BuildingSocietyWithRoll(benchmark::State &s) { runOne(s, "070133", "21034567", "123456789X", "", 0); }
void BM_ForeignIban(benchmark::State &s) { runOne(s, "", "", "", "DE89 3704 0044 0532 0130 00", 0); }

// For comparison: the sort-code search the validation runs, alone.
void BM_SortCodeSearchAlone(benchmark::State &state) {
  openSample();
  for (auto _ : state) {
    SearchRec request;
    std::memset(&request, 0, sizeof request);
    std::memcpy(request.lookup, "089999", 6);
    long flags = 0;
    long r = BankGetFirst(&request, &flags);
    while (r == 0) r = BankGetNext();
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_SortCodeSearchAlone);

BENCHMARK(BM_UkValid);
BENCHMARK(BM_UkInvalid);
BENCHMARK(BM_UkTwoRowsValid);
BENCHMARK(BM_UkValidWithIban);
BENCHMARK(BM_UkFilledFromIban);
BENCHMARK(BM_UkInvalidWithIban);
BENCHMARK(BM_BuildingSocietyWithRoll);
BENCHMARK(BM_ForeignIban);

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Each pair validated once per iteration; the argument 1 finds the branch
// records through the search.
void runBatch(benchmark::State &state, const Pairs &pairs) {
  qev::tuning.validateBySearch = state.range(0) == 1;
  Texts t;
  long valid = 0;
  for (auto _ : state) {
    for (const auto &p : pairs) valid += validate(p.first.c_str(), p.second.c_str(), "", "", &t) == 0;
  }
  qev::tuning.validateBySearch = false;
  benchmark::DoNotOptimize(valid);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(pairs.size()));
}

std::string randomAccount(std::mt19937 &rng) {
  char acc[16];
  std::snprintf(acc, sizeof acc, "%08u", static_cast<unsigned>(rng() % 100000000u));
  return acc;
}

// 100,000 pairs: the published sort codes with their own accounts and with
// random ones, and a few sort codes without branches.
void BM_Batch(benchmark::State &state) {
  openSample();
  const char *const sortCodes[] = {"089999", "107999", "202959", "871427", "872427", "820000", "827999",
                                   "827101", "134020", "118765", "200915", "938063", "772798", "086090",
                                   "309070", "203099", "074456", "070116", "180002", "123456"};
  std::mt19937 rng(7);
  Pairs pairs;
  pairs.reserve(100000);
  for (int i = 0; i < 100000; ++i) {
    std::string acc = randomAccount(rng);
    pairs.emplace_back(sortCodes[rng() % (sizeof sortCodes / sizeof sortCodes[0])], std::move(acc));
  }
  runBatch(state, pairs);
}
BENCHMARK(BM_Batch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// 100,000 pairs: the sort code of a random branch of the sample's directory
// and a random account.
void BM_DirectoryBranches(benchmark::State &state) {
  openSample();
  std::vector<std::string> sortCodes;
  for (long rec = 2; JumpToRecord(rec) == 0; ++rec) {
    BankRec b;
    GetBankRecord(&b);
    sortCodes.emplace_back(b.SortCode, 6);
  }
  if (!sortCodes.empty()) sortCodes.pop_back();  // the record that ends the file
  std::mt19937 rng(11);
  Pairs pairs;
  pairs.reserve(100000);
  for (int i = 0; i < 100000 && !sortCodes.empty(); ++i) {
    std::string acc = randomAccount(rng);
    pairs.emplace_back(sortCodes[rng() % sortCodes.size()], std::move(acc));
  }
  runBatch(state, pairs);
}
BENCHMARK(BM_DirectoryBranches)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
