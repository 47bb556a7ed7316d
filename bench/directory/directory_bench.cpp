// Compiling a generated directory file of 20,000 offices in the 96-field
// layout, the size of a weekly issue of the industry file (goal: under a
// second).  The file is made once, the same on every run: forty banks,
// sub-branches, closed offices and some accented names among them.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "compile.h"
#include "dataset_writer.h"
#include "search_index_file.h"

namespace {

constexpr int kOffices = 20000;

const char *const kTowns[] = {"Leeds", "York", "Hull", "Bradford", "Harrogate", "Wakefield", "Sheffield", "Doncaster"};
const char *const kAreas[] = {"LS", "YO", "HU", "BD", "HG", "WF", "S", "DN"};
const char *const kStd[] = {"0113", "01904", "01482", "01274", "01423", "01924", "0114", "01302"};
const char *const kStreets[] = {"High Street", "Market Place", "Station Road", "Church Street", "Bridge Street"};
const char kInward[] = "ABDEFGHJLNPQRSTUWXYZ";

std::string generate() {
  std::string text;
  unsigned seed = 20240611;
  auto below = [&](unsigned n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  auto date = [&]() {
    char d[16];
    std::snprintf(d, sizeof d, "%02u/%02u/%04u", 1 + below(28), 1 + below(12), 2008 + below(16));
    return std::string(d);
  };
  int sortCode = 300000;
  for (int i = 0; i < kOffices; ++i) {
    std::vector<std::string> f(97);
    const int bank = i * 40 / kOffices;
    char code[8], shortCode[8], bic[16];
    std::snprintf(code, sizeof code, "%04d", 101 + bank * 3);
    std::snprintf(shortCode, sizeof shortCode, "%03d", (101 + bank * 3) % 1000);
    std::snprintf(bic, sizeof bic, "GB%02dBK2L", bank);
    const bool sub = i % 20 == 19;  // a sub-branch of the office before it
    if (!sub) sortCode += 1 + static_cast<int>(below(3));
    const unsigned t = below(8);
    const std::string town = kTowns[t], street = kStreets[below(5)];
    const std::string name = (i % 97 == 0 ? std::string("Caf\xC3\xA9 ") : std::string()) + town + " " + street;
    const std::string bankName = "Bank " + std::to_string(bank) + " of Example";
    f[1] = std::to_string(sortCode);
    f[2] = bic;
    f[3] = "XXX";
    f[4] = sub ? "01" : "";
    f[5] = name.substr(0, 27);
    f[6] = "Example " + std::to_string(bank);
    f[7] = bankName + " PLC";
    f[9] = code;
    f[10] = "GB";
    f[11] = "A";
    f[15] = "M";
    f[16] = date();
    if (i % 100 == 7) f[17] = date();
    f[20] = f[23] = code;
    f[39] = "D";
    f[40] = date();
    f[42] = shortCode;
    f[45] = "N";
    f[54] = "M";
    f[55] = date();
    f[57] = shortCode;
    f[60] = "G";
    f[61] = "M";
    f[62] = date();
    f[68] = f[71] = code;
    f[72] = "1";
    f[75] = sub ? "S" : "M";
    f[76] = sub ? f[1] : "";
    f[77] = town;
    f[78] = street;
    f[79] = name;
    f[82] = bankName + " PLC,";
    f[83] = name;
    f[86] = std::to_string(1 + below(180)) + " " + street;
    f[89] = town;
    f[90] = "Yorkshire";
    f[91] = std::string(kAreas[t]) + std::to_string(1 + below(9));
    f[92] = std::to_string(1 + below(9)) + kInward[below(20)] + kInward[below(20)];
    f[93] = kStd[t];
    f[94] = std::to_string(2 + below(7)) + std::to_string(100000 + below(900000));
    for (int n = 1; n <= 96; ++n) text += f[static_cast<size_t>(n)] + (n == 96 ? "\n" : "\t");
  }
  return text;
}

// A scratch folder for the run (left in /tmp for a look afterwards).
const std::string &scratch() {
  static const std::string dir = [] {
    char name[] = "/tmp/qevbench-directory-XXXXXX";
    if (!mkdtemp(name)) std::abort();
    return std::string(name) + "/";
  }();
  return dir;
}

// The generated file, written once.
const std::string &directoryFile() {
  static const std::string path = [] {
    const std::string p = scratch() + "directory.txt";
    std::ofstream(p, std::ios::binary) << generate();
    return p;
  }();
  return path;
}

// The generated file with the reference tables, as a publisher compiles it.
qevbuild::CompileInputs directoryInputs() {
  qevbuild::CompileInputs in;
  in.directory = directoryFile();
  in.reference = std::string(QEV_SOURCE_DIR) + "/data/reference";
  in.cards = in.reference + "/cards/ranges.csv";
  return in;
}

// Compiles `in`, stopping the run on an error.
void compileOrStop(const qevbuild::CompileInputs &in, qevbuild::DatasetImage *image) {
  std::vector<std::string> errors;
  if (qevbuild::compileDataSet(in, image, &errors)) return;
  for (const std::string &e : errors) std::fprintf(stderr, "%s\n", e.c_str());
  std::abort();
}

// The data set in memory, as compile builds it before writing.
void CompileDirectory(benchmark::State &state) {
  const qevbuild::CompileInputs in = directoryInputs();
  for (auto _ : state) {
    qevbuild::DatasetImage image;
    compileOrStop(in, &image);
    benchmark::DoNotOptimize(image.bacs.data());
  }
  state.counters["offices"] = kOffices;
}
BENCHMARK(CompileDirectory)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The whole of `qevbuild compile --directory`: read, build, and write the
// pair with its search index.
void CompileAndWriteDirectory(benchmark::State &state) {
  const qevbuild::CompileInputs in = directoryInputs();
  for (auto _ : state) {
    qevbuild::DatasetImage image;
    std::string error;
    compileOrStop(in, &image);
    if (!qevbuild::writeDatasetWithIndex(image.bacs, image.bacsi, scratch(), &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      std::abort();
    }
  }
  state.counters["offices"] = kOffices;
}
BENCHMARK(CompileAndWriteDirectory)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
