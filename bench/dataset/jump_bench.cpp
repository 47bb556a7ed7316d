// Jumping to a record and presenting it: what a result list costs per line.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

#include "state/registry.h"
#include "dataset_writer.h"
#include "qevbank.h"

namespace {

// A data set of `n` branches in a temporary folder, opened by the engine.
std::string openGenerated(int n) {
  // mkdtemp fills in the X's in place, hence a local array.
  char tmpl[] = "/tmp/qevbench.XXXXXX";
  std::string dir = std::string(mkdtemp(tmpl)) + "/";
  qevbuild::DatasetSource s;
  for (int i = 0; i < n; ++i) {
    qevbuild::BranchRecord r;
    // Codes climb by 7 from 100000, so no two branches share one; with 10,000 branches the last is
    // 169993, still six digits.
    r.sortCode = 100000 + i * 7;
    r.branchName = "HIGH STREET " + std::to_string(i);
    r.ownerBankFullName = "NORTHERN EXAMPLE BANK PLC";
    r.ownerBankShortName = "NORTHERN EXAMPLE";
    r.ownerBankCode = 4012;
    r.town = "LEEDS";
    r.postcode = "LS1 6HD";
    r.bacsStatus = "M";
    r.bacsSettlementBank = 4012;
    r.stdCode = 113;
    r.phone = 2440000 + i;
    s.branches.push_back(r);
  }
  qevbuild::DatasetImage image;
  std::string error;
  if (!qevbuild::buildDataset(s, &image, &error) || !qevbuild::writeDataset(image, dir, &error)) std::abort();
  qev::resetEngineState();
  SetDataPath(dir.c_str());
  return dir;
}

void BM_JumpAndPresentBranch(benchmark::State &state) {
  // The data set is built and opened before the loop, so its cost stays out of the timing.
  openGenerated(10000);
  long key = 2;
  BankRec bank;
  for (auto _ : state) {
    JumpToRecord(key);
    GetBankRecord(&bank);
    benchmark::DoNotOptimize(bank);
    // Keys run from 2 to 10001 and wrap, which is 10,000 keys, as many as the branches generated.
    key = key >= 10001 ? 2 : key + 1;
  }
}
BENCHMARK(BM_JumpAndPresentBranch);

void BM_JumpAndPresentAllFiveRecords(benchmark::State &state) {
  openGenerated(10000);
  long key = 2;
  BankRec bank;
  BACSRec bacs;
  CHAPSRec chaps;
  CCCCRec cccc;
  FPSRec fps;
  for (auto _ : state) {
    // The jump must come first: the calls below take no key and present the record it selected.
    // One iteration is thus one jump and five presentations.
    JumpToRecord(key);
    GetBankRecord(&bank);
    GetBACSRecord(&bacs);
    GetCHAPSRecord(&chaps);
    GetCCCCRecord(&cccc);
    GetFPSRecord(&fps);
    benchmark::DoNotOptimize(fps);
    key = key >= 10001 ? 2 : key + 1;
  }
}
BENCHMARK(BM_JumpAndPresentAllFiveRecords);

}  // namespace

BENCHMARK_MAIN();
