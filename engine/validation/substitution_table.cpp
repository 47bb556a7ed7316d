// The sort-code substitution table: pairs of 8 bytes numbered from 1, rows
// validationRedirectStart to validationRedirectStart + validationRedirectRecs
// inclusive, the first whose sortCodeFrom equals the sort code winning.
//
// Decoded once per snapshot into the first pair of each sortCodeFrom, sorted.
#include <algorithm>
#include <cstring>
#include <vector>

#include "../core/engine_state.h"
#include "../format/reader.h"
#include "../format/snapshot.h"
#include "modulus.h"
#include "table_cache.h"

namespace qev {

namespace {

bool readRow(const qevDataFile *file, int64_t n, ValidationRedirect *row) {
  const uint8_t *p = fileSpan(file, (n - 1) * kSubstitutionRowSize, static_cast<size_t>(kSubstitutionRowSize));
  if (!p) return false;
  row->sortCodeFrom = le32(p);
  row->sortCodeTo = le32(p + 4);
  return true;
}

void tableRows(const datasetType &set, int64_t *first, int64_t *last) {
  *first = set.validationRedirectStart;
  *last = lastRowWithin(&set, *first, *first + static_cast<int64_t>(set.validationRedirectRecs), kSubstitutionRowSize);
}

// Decoded once in the snapshot and reordered: the first row of each
// sortCodeFrom, sorted by sortCodeFrom.
struct SubstitutionRows : Derived, DecodedRows<ValidationRedirect> {
  explicit SubstitutionRows(const datasetType &set) {
    int64_t f = 0, l = 0;
    tableRows(set, &f, &l);
    fill(set, f, l, kSubstitutionRowSize, kMaxCachedRows, readRow);
    // Stable: among equal sortCodeFrom the row met first stays first.
    std::stable_sort(rows.begin(), rows.end(), [](const ValidationRedirect &x, const ValidationRedirect &y) {
      return x.sortCodeFrom < y.sortCodeFrom;
    });
    rows.erase(std::unique(rows.begin(), rows.end(),
                           [](const ValidationRedirect &x, const ValidationRedirect &y) {
                             return x.sortCodeFrom == y.sortCodeFrom;
                           }),
               rows.end());
  }
};

// The rows of `set`'s table, their bounds taken from the snapshot's decoded
// table when it has one (they depend on the files alone), and that table,
// or null when it must be read from the file.
const DecodedRows<ValidationRedirect> *decoded(const datasetType *set, int64_t *first, int64_t *last) {
  const SubstitutionRows *t = derivedPart<SubstitutionRows>(set, DerivedPart::SubstitutionTable);
  if (!t) {
    tableRows(*set, first, last);
    return nullptr;
  }
  *first = t->first;
  *last = t->last;
  return t->keptFor(*first, *last);
}

// "000000" followed by the substitute as "%i" writes it; its last six
// characters become the sort code.
void writeSubstitute(char *sortCode, int32_t to) {
  char text[24];
  char *end = text + sizeof text;
  char *p = end;
  uint32_t magnitude = to < 0 ? 0u - static_cast<uint32_t>(to) : static_cast<uint32_t>(to);
  do {
    *--p = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude);
  if (to < 0) *--p = '-';
  for (int i = 0; i < 6; ++i) *--p = '0';
  std::memcpy(sortCode, end - 6, 6);
  sortCode[6] = '\0';
}

}  // namespace

long subsituteSortcode(char *sortCode, const tlsType *tls) {
  const datasetType *set = tls ? currentDataset(tls) : nullptr;
  if (!set || !sortCode) return 0;
  const int64_t value = leadingNumber(sortCode);
  int64_t first = 0, last = 0;
  const DecodedRows<ValidationRedirect> *table = decoded(set, &first, &last);
  if (first < 1 || first > last) return 0;

  if (table) {
    auto it = std::lower_bound(
        table->rows.begin(), table->rows.end(), value,
        [](const ValidationRedirect &r, int64_t v) { return static_cast<int64_t>(r.sortCodeFrom) < v; });
    if (it == table->rows.end() || it->sortCodeFrom != value) return 0;
    writeSubstitute(sortCode, it->sortCodeTo);
    return 1;
  }
  ValidationRedirect row;
  for (int64_t n = first; n <= last; ++n) {
    if (!readRow(set->bacsiHandle, n, &row)) break;
    if (row.sortCodeFrom == value) {
      writeSubstitute(sortCode, row.sortCodeTo);
      return 1;
    }
  }
  return 0;
}

}  // namespace qev
