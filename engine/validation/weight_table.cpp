// The modulus weight table: rows of 39 bytes numbered from 1 in "bacsi.qev",
// rows validationCodeStart to validationCodeStart + validationCodeRecs
// inclusive examined in file order, the first whose range holds the sort
// code winning.
//
// The rows are decoded once per snapshot and indexed by range, so a lookup
// takes a few steps; a data set whose rows cannot be kept is read row by
// row.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "../core/engine_state.h"
#include "../format/reader.h"
#include "../format/snapshot.h"
#include "modulus.h"
#include "table_cache.h"
#include "../tuning.h"

namespace qev {

namespace {

bool readRow(const qevDataFile *file, int64_t n, Validation *row) {
  const uint8_t *p = fileSpan(file, (n - 1) * kWeightRowSize, static_cast<size_t>(kWeightRowSize));
  if (!p) return false;
  row->sortCodeFrom = le32(p);
  row->sortCodeTo = le32(p + 4);
  row->algorithm = p[8];
  for (int i = 0; i < kWeightCount; ++i) row->weights[i] = le16(p + 9 + 2 * i);
  row->exceptionCode = le16(p + 37);
  return true;
}

bool holds(const Validation &row, int64_t value) { return row.sortCodeFrom <= value && value <= row.sortCodeTo; }

// The rows a header gives: validationCodeStart to validationCodeStart +
// validationCodeRecs, never past what the table can hold.
void tableRows(const datasetType &set, int64_t *first, int64_t *last) {
  *first = set.validationCodeStart;
  *last = lastRowWithin(&set, *first, *first + static_cast<int64_t>(set.validationCodeRecs), kWeightRowSize);
}

// The weights of a row as the checks take them.
using ReadyWeights = std::array<int32_t, kWeightCount>;

// The table decoded once in the snapshot, indexed by range, with each row's
// weights ready to be copied out.
struct WeightRows : Derived, DecodedRows<Validation> {
  std::vector<ReadyWeights> ready;  // ready[i]: the weights of rows[i]
  explicit WeightRows(const datasetType &set) {
    int64_t f = 0, l = 0;
    tableRows(set, &f, &l);
    fill(set, f, l, kWeightRowSize, kMaxCachedRows, readRow);
    if (scanFile) return;
    indexBy([](const Validation &r) { return std::pair<int64_t, int64_t>(r.sortCodeFrom, r.sortCodeTo); });
    ready.resize(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
      for (int k = 0; k < kWeightCount; ++k) ready[i][static_cast<size_t>(k)] = rows[i].weights[k];
  }
};

// The rows of `set`'s table, their bounds taken from the snapshot's decoded
// table when it has one (they depend on the files alone), and that table,
// or null when it must be read from the file.
const WeightRows *decoded(const datasetType *set, int64_t *first, int64_t *last) {
  const WeightRows *t = derivedPart<WeightRows>(set, DerivedPart::WeightTable);
  if (!t) {
    tableRows(*set, first, last);
    return nullptr;
  }
  *first = t->first;
  *last = t->last;
  return t->keptFor(*first, *last) ? t : nullptr;
}

long found(const Validation &row, int64_t n, long *algorithm, int32_t weights[kWeightCount], long *exceptionCode,
           const ReadyWeights *ready = nullptr) {
  if (algorithm) *algorithm = row.algorithm;
  if (weights && ready && switchedOn(tuning.readyWeights))
    std::memcpy(weights, ready->data(), sizeof(int32_t) * kWeightCount);
  else if (weights)
    for (int i = 0; i < kWeightCount; ++i) weights[i] = row.weights[i];
  if (exceptionCode) *exceptionCode = row.exceptionCode;
  return static_cast<long>(n);
}

}  // namespace

namespace {

// getAlgorithm on `set` for the value of a sort code, with the table's
// decoded rows (`table`, or null) and bounds.
long lookUp(const datasetType *set, const WeightRows *table, int64_t first, int64_t last,
            long startPos, int64_t value, long *algorithm, int32_t weights[kWeightCount], long *exceptionCode) {
  int64_t n = startPos ? static_cast<int64_t>(startPos) : first;
  if (n > last || n < 1) return QEV_ERR_NO_MATCH;

  if (table) {
    // Rows before the table's start are reached only by an explicit startPos.
    Validation row;
    for (; n < table->firstRow && n <= last; ++n) {
      if (!readRow(set->bacsiHandle, n, &row)) return QEV_ERR_NO_MATCH;
      if (holds(row, value)) return found(row, n, algorithm, weights, exceptionCode);
    }
    const int64_t i = table->index.first(value, n - table->firstRow);
    if (i < 0) return QEV_ERR_NO_MATCH;
    return found(table->rows[static_cast<size_t>(i)], table->firstRow + i, algorithm, weights, exceptionCode,
                 &table->ready[static_cast<size_t>(i)]);
  }

  // The whole file, row by row: every row read is inside the file, so the
  // walk ends within its size.
  Validation row;
  for (; n <= last; ++n) {
    if (!readRow(set->bacsiHandle, n, &row)) break;
    if (holds(row, value)) return found(row, n, algorithm, weights, exceptionCode);
  }
  return QEV_ERR_NO_MATCH;
}

}  // namespace

long getAlgorithm(long startPos, const char *sortCode, long *algorithm, int32_t weights[kWeightCount],
                  long *exceptionCode, const tlsType *tls) {
  return getAlgorithmOf(startPos, leadingNumber(sortCode), algorithm, weights, exceptionCode,
                        tls ? currentDataset(tls) : nullptr);
}

long getAlgorithmOf(long startPos, int64_t value, long *algorithm, int32_t weights[kWeightCount],
                    long *exceptionCode, const datasetType *set) {
  if (!set) return QEV_ERR_NO_MATCH;
  int64_t first = 0, last = 0;
  const WeightRows *table = decoded(set, &first, &last);
  return lookUp(set, table, first, last, startPos, value, algorithm, weights, exceptionCode);
}

long weightRowAt(long n, long startPos, int64_t value, long *algorithm, int32_t weights[kWeightCount],
                 long *exceptionCode, const datasetType *set) {
  if (!set) return QEV_ERR_NO_MATCH;
  int64_t first = 0, last = 0;
  const WeightRows *table = decoded(set, &first, &last);
  if (table && n >= table->firstRow && n <= last && n >= (startPos ? startPos : first)) {
    const size_t i = static_cast<size_t>(n - table->firstRow);
    const Validation &row = table->rows[i];
    if (holds(row, value)) return found(row, n, algorithm, weights, exceptionCode, &table->ready[i]);
  }
  return lookUp(set, table, first, last, startPos, value, algorithm, weights, exceptionCode);
}

std::vector<long> weightRowsFrom(const datasetType &set, const std::vector<std::pair<long, int64_t>> &lookups) {
  // The table decoded and indexed here, as a snapshot keeps it.
  const WeightRows rows(set);
  int64_t first = 0, last = 0;
  tableRows(set, &first, &last);
  const WeightRows *table = rows.keptFor(first, last) ? &rows : nullptr;
  std::vector<long> out;
  out.reserve(lookups.size());
  for (const auto &l : lookups)
    out.push_back(lookUp(&set, table, first, last, l.first, l.second, nullptr, nullptr, nullptr));
  return out;
}

}  // namespace qev
