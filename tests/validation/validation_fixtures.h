// Shared pieces of the validation tests: data sets with validation tables
// built by the writer, raw rows for tables the writer would not produce, and
// the engine state attached to the installed data set.
#ifndef QEV_TESTS_VALIDATION_FIXTURES_H
#define QEV_TESTS_VALIDATION_FIXTURES_H

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "building_society_table.h"
#include "core/engine_state.h"
#include "state/registry.h"
#include "iban_table.h"
#include "modulus_tables.h"
#include "qevbank.h"
#include "support/test_support.h"
#include "validation/building_society.h"
#include "validation/iban.h"
#include "validation/modulus.h"
#include "validation/table_cache.h"

namespace valtest {

// Little-endian bytes written by hand.
struct Raw {
  std::vector<uint8_t> bytes;
  Raw &u8(int v) {
    bytes.push_back(static_cast<uint8_t>(v));
    return *this;
  }
  Raw &u16(int32_t v) {
    bytes.push_back(static_cast<uint8_t>(v));
    bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> 8));
    return *this;
  }
  Raw &u32(int32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
    return *this;
  }
  Raw &text(const std::string &s) {
    bytes.insert(bytes.end(), s.begin(), s.end());
    return *this;
  }
};

// A weight row from its published text fields.
inline qevbuild::WeightRow weightRow(int32_t from, int32_t to, uint8_t algorithm, std::vector<int16_t> weights,
                                     int16_t exception = 0) {
  qevbuild::WeightRow r;
  r.sortCodeFrom = from;
  r.sortCodeTo = to;
  r.algorithm = algorithm;
  for (size_t i = 0; i < 14 && i < weights.size(); ++i) r.weights[i] = weights[i];
  r.exceptionCode = exception;
  return r;
}

// A data set with one branch and no tables.
inline qevbuild::DatasetSource baseSource() {
  qevbuild::DatasetSource s;
  s.branches = {qevtest::sampleBranch(401276)};
  return s;
}

// A table placed as it stands, with one header pointer.
inline qevbuild::PlacedTable rawTable(std::vector<uint8_t> bytes, qevbuild::HeaderSlot slot, size_t rowSize) {
  qevbuild::PlacedTable t;
  t.bytes = std::move(bytes);
  t.pointers = {{slot, rowSize}};
  return t;
}

// Installs `source` in `dir` and attaches the engine state to it.
inline tlsType *install(const qevbuild::DatasetSource &source, const qevtest::TempDir &dir) {
  qevtest::writeImage(qevtest::build(source), dir);
  SetDataPath(dir.path().c_str());
  closeData();
  tlsType *S = nullptr;
  EXPECT_EQ(qev::operationFrame(&S, qev::Request::New), 0);
  return S;
}

// Installs bytes of "bacsi.qev" changed after building, keeping "bacs.qev".
inline tlsType *installPatched(const qevbuild::DatasetImage &image, const qevtest::TempDir &dir) {
  qevtest::writeImage(image, dir);
  SetDataPath(dir.path().c_str());
  closeData();
  tlsType *S = nullptr;
  EXPECT_EQ(qev::operationFrame(&S, qev::Request::New), 0);
  return S;
}

// Writes a header long of a built image.
inline void patchLong(qevbuild::DatasetImage *image, size_t offset, int32_t v) {
  for (int i = 0; i < 4; ++i) image->bacsi[offset + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}

inline int32_t headerLong(const qevbuild::DatasetImage &image, size_t offset) {
  uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(image.bacsi[offset + i]) << (8 * i);
  return static_cast<int32_t>(u);
}

using ValidationTest = qevtest::EngineTest;

// The published weight table, compiled into a data set with one branch and
// installed.
class PublishedWeightsTest : public ValidationTest {
 protected:
  void SetUp() override {
    ValidationTest::SetUp();
    std::vector<qevbuild::WeightRow> rows;
    std::string error;
    ASSERT_TRUE(qevbuild::readWeightTable(qevtest::referenceDir() + "modulus/valacdos.txt", &rows, &error)) << error;
    qevbuild::DatasetSource source = baseSource();
    qevbuild::addWeightTable(&source, rows);
    S = install(source, dir);
  }
  qevtest::TempDir dir;
  tlsType *S = nullptr;
};

}  // namespace valtest

#endif
