// qevbuild: compiles and inspects data sets.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>

#include "dataset_writer.h"
#include "dataset/datafiles.h"
#include "dataset/frame.h"
#include "dataset/reader.h"
#include "dataset/registry.h"
#include "qevbank.h"
#include "sample_directory.h"

namespace {

std::string withSeparator(std::string dir) {
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

int writeSample(const std::string &dir) {
  qevbuild::DatasetImage image;
  std::string error;
  if (!qevbuild::buildDataset(qevbuild::sampleDirectory(), &image, &error) ||
      !qevbuild::writeDataset(image, dir, &error)) {
    std::fprintf(stderr, "qevbuild: %s\n", error.c_str());
    return 2;
  }
  for (const std::string &note : image.notes) std::fprintf(stderr, "qevbuild: note: %s\n", note.c_str());
  return 0;
}

// Opens the data set through the engine, as a host would, and says what it
// found there.
int showInfo(const std::string &dir) {
  SetDataPath(withSeparator(dir).c_str());
  tlsType *S = nullptr;
  if (qev::operationFrame(&S, qev::Request::New) != QEV_OK) {
    std::fprintf(stderr, "qevbuild: %s holds no data set the engine can open\n", dir.c_str());
    return 2;
  }
  const datasetType *set = qev::currentDataset(S);
  long version = 0;
  qev::readLong(set->bacsHandle, 0, &version);
  std::printf("data set      %s\n", dir.c_str());
  std::printf("format        %ld\n", version);
  std::printf("records       %ld (%ld branches)\n", qev::lofBacs / QEV_RECORD_SIZE,
              qev::lofBacs / QEV_RECORD_SIZE - 2);
  std::printf("bacs.qev      %ld bytes\n", qev::lofBacs);
  std::printf("bacsi.qev     %ld bytes\n", qev::lofBacsi);
  struct Table {
    const char *name;
    int32_t where;
  } tables[] = {
      {"postcode index", set->pCodeIndex},        {"branch-name index", set->branchIndex},
      {"bank-name index", set->bankIndex},        {"town index", set->townIndex},
      {"dialling-code index", set->STDIndex},     {"postcode aliases", set->aliasPcodeIndex},
      {"BIC index", set->BICIndex},               {"redirect index", set->redirectIndex},
      {"bank-code index", set->bankCodeIndex},    {"modulus weights", set->validationCodeStart},
      {"sort-code substitutions", set->validationRedirectStart},
      {"building societies", set->validationBuildingStart},
      {"card ranges", set->validationBINRanges > 99 ? set->validationBINRanges : 0},
      {"extension area", set->crushRec2Pos},      {"IBAN countries", set->ibanCountry},
  };
  std::printf("tables\n");
  for (const Table &t : tables) std::printf("  %-24s %s\n", t.name, t.where ? "present" : "-");
  closeData();
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  CLI::App app{"qevbuild: compiles and inspects qevbank data sets"};
  app.require_subcommand(1);

  std::string sampleDir;
  CLI::App *sample = app.add_subcommand("sample", "Write the built-in sample data set into DIR");
  sample->add_option("DIR", sampleDir, "Output folder")->required();

  std::string infoDir;
  CLI::App *info = app.add_subcommand("info", "Open the data set in DIR through the engine and describe it");
  info->add_option("DIR", infoDir, "Data set folder")->required();

  CLI11_PARSE(app, argc, argv);
  if (*sample) return writeSample(sampleDir);
  if (*info) return showInfo(infoDir);
  return 2;
}
