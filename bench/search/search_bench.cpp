// Searching a generated directory of 100,000 branches: the first result and
// the whole iteration of each kind of search.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "../generated_places.h"
#include "state/registry.h"
#include "dataset_writer.h"
#include "qevbank.h"
#include "search_index_file.h"
#include "search_indexes.h"

namespace {

using namespace qevbench;

// Builds a pseudo-random directory in a temporary folder, points the engine at it and times
// searches through the process-wide functions. openDirectory does the building once, and the
// runners call it before their timed loops, so the benchmarks share one data set and one engine
// state. firstResult times only the opening search, fullIteration follows it to its last result,
// and warmIteration makes one untimed pass before handing over to fullIteration.
constexpr int kBranches = 99990;

// Builds the directory once and opens it.
void openDirectory() {
  static bool done = false;
  if (done) return;
  done = true;
  char tmpl[] = "/tmp/qevsearchbench.XXXXXX";
  const std::string dir = std::string(mkdtemp(tmpl)) + "/";
  qevbuild::DatasetSource s;
  // The fixed seed repeats the same directory on a given C library. Adding or removing a rand call
  // in the loop changes the values drawn after it.
  std::srand(12345);
  for (int i = 0; i < kBranches; ++i) {
    qevbuild::BranchRecord r;
    const int place = std::rand() % 36, bank = std::rand() % 8;
    // Steps of 6 keep the codes distinct and within six digits: the last is 300000 + 99989 * 6 =
    // 899934.
    r.sortCode = 300000 + i * 6;
    r.branchName = std::string(kStreets[std::rand() % 10]) + " " + std::to_string(i % 97);
    r.shortBranchTitle = kTowns[place];
    r.fullBranchTitle = std::string(kBanks[bank]) + " " + kTowns[place];
    r.ownerBankFullName = kBanks[bank];
    r.ownerBankCode = 4000 + bank;
    r.bankBIC = kBICs[bank];
    r.town = kTowns[place];
    r.street = kStreets[std::rand() % 10];
    r.postcode = std::string(kAreas[place]) + std::to_string(1 + std::rand() % 20) + " " +
                 std::to_string(std::rand() % 10) + kUnits[std::rand() % 20] + kUnits[std::rand() % 20];
    r.stdCode = kStdCodes[place];
    // Gives 2000000 to 8999999, so the number has seven digits throughout.
    r.phone = 2000000 + std::rand() % 7000000;
    r.bacsStatus = "M";
    r.bacsSettlementBank = 4000 + bank;
    s.branches.push_back(r);
  }
  // Guarantees a hit for the "LS1 6HD" searches, whatever was drawn; this branch has sort code
  // 600000.
  s.branches[50000].postcode = "LS1 6HD";
  std::string error;
  qevbuild::DatasetImage image;
  // The order matters: the search tables go into the source before the image is built from it, and
  // the index is made from the finished image. The chain stops at the first failure, whose message
  // is printed.
  if (!qevbuild::addSearchTables(s, {{"LS1 1ZZ", "LS1 6HD"}}, {{300006, 400000}}, &error) ||
      !qevbuild::buildDataset(s, &image, &error) || !qevbuild::writeDataset(image, dir, &error) ||
      // QEV_BENCH_NO_INDEX=1: the pair alone, as another tool writes it.
      (!std::getenv("QEV_BENCH_NO_INDEX") && !qevbuild::writeSearchIndex(image.bacs, image.bacsi, dir, &error))) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::abort();
  }
  // Only now are the files complete, so the engine is reset and given the folder here.
  qev::resetEngineState();
  SetDataPath(dir.c_str());
}

// Copies no more than the field holds; the zeroed record ends a shorter lookup.
SearchRec request(const char *lookup) {
  SearchRec q;
  std::memset(&q, 0, sizeof q);
  std::memcpy(q.lookup, lookup, strnlen(lookup, sizeof q.lookup));
  return q;
}

void firstResult(benchmark::State &state, const char *lookup) {
  openDirectory();
  long flags = 0;
  for (auto _ : state) {
    SearchRec q = request(lookup);
    benchmark::DoNotOptimize(BankGetFirst(&q, &flags));
  }
}

// Code 0 is a result and 5 means carry on without one; any other code ends the search. Codes 0, 5,
// 0 and then an end count as 2 results.
void fullIteration(benchmark::State &state, const char *lookup) {
  openDirectory();
  long flags = 0;
  long results = 0;
  for (auto _ : state) {
    SearchRec q = request(lookup);
    long r = BankGetFirst(&q, &flags);
    // Restarted in each iteration, so the counter shows the results of one search and not the sum
    // over all iterations.
    results = 0;
    while (r == 0 || r == 5) {
      results += r == 0;
      r = BankGetNext();
    }
    benchmark::DoNotOptimize(r);
  }
  state.counters["results"] = static_cast<double>(results);
}

// The same after one untimed iteration, so that kept texts are built.
void warmIteration(benchmark::State &state, const char *lookup) {
  openDirectory();
  long flags = 0;
  SearchRec warm = request(lookup);
  // Walks the search to its end as fullIteration does, but outside the timing.
  for (long r = BankGetFirst(&warm, &flags); r == 0 || r == 5;) r = BankGetNext();
  fullIteration(state, lookup);
}

// 300600 is the code of generated branch 100, as 300000 + 100 * 6.
BENCHMARK_CAPTURE(firstResult, SortCode, "30-06-00");
BENCHMARK_CAPTURE(fullIteration, SortCode, "30-06-00");
BENCHMARK_CAPTURE(firstResult, Postcode, "LS1 6HD");
BENCHMARK_CAPTURE(fullIteration, Postcode, "LS1 6HD");
BENCHMARK_CAPTURE(firstResult, ReplacedPostcode, "LS1 1ZZ");
BENCHMARK_CAPTURE(firstResult, BankName, "Southern Trust");
BENCHMARK_CAPTURE(fullIteration, BankName, "Southern Trust");
BENCHMARK_CAPTURE(firstResult, Town, "Harrogate");
BENCHMARK_CAPTURE(fullIteration, Town, "Harrogate");
BENCHMARK_CAPTURE(firstResult, DiallingCode, "01423");
BENCHMARK_CAPTURE(fullIteration, DiallingCode, "01423");
BENCHMARK_CAPTURE(firstResult, BIC, "HIBKGB2E");
BENCHMARK_CAPTURE(fullIteration, BIC, "HIBKGB2E");
BENCHMARK_CAPTURE(fullIteration, FreeTextNoMatch, "ZQXJ,X=A");
BENCHMARK_CAPTURE(fullIteration, FreeTextLongNoMatch, "NOWHERE IN PARTICULAR AT ALL,X=A");
// Same lookups as the two fullIteration lines above, so the pairs of figures can be set side by
// side.
BENCHMARK_CAPTURE(warmIteration, FreeTextNoMatch, "ZQXJ,X=A");
BENCHMARK_CAPTURE(warmIteration, FreeTextLongNoMatch, "NOWHERE IN PARTICULAR AT ALL,X=A");

}  // namespace

// The supplied main only runs the selected benchmarks, so listing them does not build the
// directory.
BENCHMARK_MAIN();
