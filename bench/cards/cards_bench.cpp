// Card validation over a mix of card numbers, against the reference card
// number ranges.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

#include "card_table.h"
#include "state/registry.h"
#include "dataset_writer.h"
#include "qevbank.h"

namespace {

// Each step feeds the next: the CSV gives groups, the groups an encoded table, the table an image,
// the image files in a fresh folder. A failed step aborts the run, so no figure is taken without
// card ranges.
void openWithReferenceRanges() {
  std::vector<qevbuild::CardTypeGroup> groups;
  std::string error;
  const std::string csv = std::string(QEV_SOURCE_DIR) + "/data/reference/cards/ranges.csv";
  if (!qevbuild::readCardTableCsv(csv, &groups, &error)) std::abort();
  std::vector<uint8_t> table;
  if (!qevbuild::encodeCardTable(groups, &table, &error)) std::abort();
  qevbuild::DatasetSource s;
  qevbuild::BranchRecord r;
  r.sortCode = 401276;
  s.branches = {r};
  s.tables = {qevbuild::cardTablePlacement(table)};
  // mkdtemp writes the folder's name over the X's, so this has to be a writable array and not a
  // pointer to a literal.
  char tmpl[] = "/tmp/qevbench.XXXXXX";
  const std::string dir = std::string(mkdtemp(tmpl)) + "/";
  qevbuild::DatasetImage image;
  if (!qevbuild::buildDataset(s, &image, &error) || !qevbuild::writeDataset(image, dir, &error)) std::abort();
  qev::resetEngineState();
  // The files are complete on disk before the engine is given their folder.
  SetDataPath(dir.c_str());
}

void BM_ValidateCardMix(benchmark::State &state) {
  openWithReferenceRanges();
  // Published test numbers of several schemes, a bad check digit, an unknown
  // range and spaced digits.
  const char *const numbers[] = {"4111111111111111", "5555555555554444", "378282246310005",
                                 "4000056655665556", "6011111111111117", "4111111111111112",
                                 "9111111111111111", "4111 1111 1111 1111"};
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ValidateCard(2, numbers[i], "12/30"));
    // The index runs 0 to 7 and wraps, so the reported time is the average over the whole mix,
    // refusals included.
    i = (i + 1) % (sizeof numbers / sizeof numbers[0]);
  }
}
BENCHMARK(BM_ValidateCardMix);

}  // namespace

BENCHMARK_MAIN();
