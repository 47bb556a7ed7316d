// The sample data set for the benchmarks: its compile inputs (the sample's
// source tables and the reference tables), and a compile of inputs into a
// folder that stops the benchmark when it fails.
#ifndef QEV_BENCH_SAMPLE_DATA_SET_H
#define QEV_BENCH_SAMPLE_DATA_SET_H

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "compile.h"
#include "dataset_writer.h"

namespace qevbench {

inline qevbuild::CompileInputs sampleInputs() {
  const std::string root = std::string(QEV_SOURCE_DIR) + "/";
  qevbuild::CompileInputs in;
  in.branches = root + "data/sample/branches.csv";
  in.cards = root + "data/reference/cards/ranges.csv";
  in.aliases = root + "data/sample/postcode_aliases.csv";
  in.redirects = root + "data/sample/redirects.csv";
  in.reference = root + "data/reference";
  return in;
}

// Compiles `in` and writes the data set into `dir` (ending with "/").
inline void compileInto(const qevbuild::CompileInputs &in, const std::string &dir) {
  qevbuild::DatasetImage image;
  std::vector<std::string> errors;
  std::string error;
  if (qevbuild::compileDataSet(in, &image, &errors) && qevbuild::writeDataset(image, dir, &error)) return;
  for (const std::string &e : errors) std::fprintf(stderr, "%s\n", e.c_str());
  std::fprintf(stderr, "%s\n", error.c_str());
  std::abort();
}

}  // namespace qevbench

#endif
