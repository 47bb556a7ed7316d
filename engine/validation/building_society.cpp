// The building-society table: rows of 84 bytes numbered from 1, rows
// validationBuildingStart up to but not including validationBuildingStart +
// validationBuildingRecs examined in file order, as far as the table can
// hold them (never into the table, extension area or tail that follows).
//
// Rows are decoded once per data set, each with its presented form ready,
// and indexed by range.
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "../core/engine_state.h"
#include "../format/codec.h"
#include "../format/reader.h"
#include "../format/snapshot.h"
#include "../text/primitives.h"
#include "building_society.h"
#include "table_cache.h"

namespace qev {

namespace {

constexpr size_t kNameWidth = sizeof(static_cast<BuildingSocietyRec *>(nullptr)->buildingSocietyName);

bool readRow(const qevDataFile *file, int64_t n, ValidationBuildingRec *row) {
  const uint8_t *p = fileSpan(file, (n - 1) * kBuildingRowSize, static_cast<size_t>(kBuildingRowSize));
  if (!p) return false;
  row->sortCodeFrom = le32(p);
  row->sortCodeTo = le32(p + 4);
  for (int i = 0; i < kListedAccounts; ++i) row->accountNumber[i] = le32(p + 8 + 4 * i);
  std::memcpy(row->bankName, p + 28, sizeof row->bankName);
  row->rollNumber = p[81];
  row->debits = p[82];
  row->applied = p[83];
  return true;
}

// The row's name as presented: unpacked and capitalised.
void rowName(const ValidationBuildingRec &row, char *out) {
  uncrush(reinterpret_cast<const unsigned char *>(row.bankName), out, sizeof row.bankName);
  capitalise(out, static_cast<long>(std::strlen(out)));
}

// Fills every presented field of `row` except `reserved`; the name comes
// from the row alone.
void prepare(const ValidationBuildingRec &row, BuildingSocietyRec *out) {
  char name[kUncrushMax];
  rowName(row, name);
  out->buildingSociety[0] = 'Y';
  out->requireRollNumber[0] = row.rollNumber == 0 ? 'N' : 'Y';
  std::memset(out->buildingSocietyName, ' ', kNameWidth);
  std::memcpy(out->buildingSocietyName, name, strnlen(name, kNameWidth));
  for (int i = 0; i < kListedAccounts; ++i) {
    char *dest = out->accountNumber[i];
    const int32_t account = row.accountNumber[i];
    if (account == -1) {
      std::memcpy(dest, "00000000", 8);
    } else if (account == 0) {
      std::memset(dest, ' ', 8);
    } else {
      char text[24];
      std::snprintf(text, sizeof text, "%08d", static_cast<int>(account));
      std::memcpy(dest, text, 8);
    }
  }
  switch (row.debits) {
    case 0: out->debits[0] = 'N'; break;
    case 1: out->debits[0] = 'Y'; break;
    case 2: out->debits[0] = 'D'; break;
    case 3: out->debits[0] = 'O'; break;
    default: out->debits[0] = ' '; break;
  }
  const char *applied = row.applied == 0 ? "3  " : row.applied == 1 ? "3/4" : row.applied == 2 ? "4  " : "   ";
  std::memcpy(out->fundsApplied, applied, 3);
}

// Copies the prepared fields to the caller's record, the owner bank's name
// standing in for a row without one.
void present(const BuildingSocietyRec &shown, const char *ownerBankFullName, BuildingSocietyRec *out) {
  const size_t upToReserved = offsetof(BuildingSocietyRec, reserved);
  std::memcpy(out, &shown, upToReserved);
  if (out->buildingSocietyName[0] == ' ' && ownerBankFullName)
    std::memcpy(out->buildingSocietyName, ownerBankFullName, strnlen(ownerBankFullName, kNameWidth));
}

void presentMiss(BuildingSocietyRec *out) {
  out->buildingSociety[0] = ' ';
  out->requireRollNumber[0] = ' ';
  out->buildingSocietyName[0] = ' ';
  out->buildingSocietyName[1] = ' ';
  out->buildingSociety[0] = 'N';
}

bool holds(const ValidationBuildingRec &row, int64_t value) {
  return row.sortCodeFrom <= value && value <= row.sortCodeTo;
}

// A row with its presented fields ready (all of BuildingSocietyRec but the
// name's fallback to the owner bank).
struct BuildingRow {
  ValidationBuildingRec stored;
  BuildingSocietyRec shown;
};

void decodeRow(const qevDataFile *file, int64_t n, BuildingRow *row) {
  readRow(file, n, &row->stored);
  prepare(row->stored, &row->shown);
}

// Rows the table cannot hold are not rows: a count past them is read as the
// rows that fit.
void tableRows(const datasetType &set, int64_t *first, int64_t *last) {
  *first = set.validationBuildingStart;
  *last = lastRowWithin(&set, *first, *first + static_cast<int64_t>(set.validationBuildingRecs) - 1, kBuildingRowSize);
}

struct BuildingRows : Derived, DecodedRows<BuildingRow> {
  explicit BuildingRows(const datasetType &set) {
    int64_t f = 0, l = 0;
    tableRows(set, &f, &l);
    if (f < 1 || f > l) return;  // no table: nothing is looked up in it
    fill(set, f, l, kBuildingRowSize, kMaxCachedBuildingRows, decodeRow);
    if (!scanFile)
      indexBy([](const BuildingRow &r) { return std::pair<int64_t, int64_t>(r.stored.sortCodeFrom, r.stored.sortCodeTo); });
  }
};

// The rows of `set`'s table, their bounds taken from the snapshot's decoded
// table when it has one (they depend on the files alone; a table without
// rows keeps 0 and 0, which hold none either), and that table, or null when
// it must be read from the file.
const DecodedRows<BuildingRow> *decoded(const datasetType *set, int64_t *first, int64_t *last) {
  const BuildingRows *t = derivedPart<BuildingRows>(set, DerivedPart::BuildingSocietyTable);
  if (!t) {
    tableRows(*set, first, last);
    return nullptr;
  }
  *first = t->first;
  *last = t->last;
  return t->keptFor(*first, *last);
}

}  // namespace

namespace {

// The first row of rows first to last holding `value`, from the decoded
// table (`table`, or null: the file): true with *hit its stored row and
// *hitShown its presented fields (in *shown when read from the file).
// *validationRec receives the last row read in any case.
bool lookUp(const datasetType *set, const DecodedRows<BuildingRow> *table, int64_t first, int64_t last,
            int64_t value, ValidationBuildingRec *validationRec, const ValidationBuildingRec **hit,
            const BuildingSocietyRec **hitShown, BuildingSocietyRec *shown) {
  if (first < 1 || first > last) return false;
  if (table) {
    const int64_t i = table->index.first(value, 0);
    if (i >= 0) {
      *hit = &table->rows[static_cast<size_t>(i)].stored;
      *hitShown = &table->rows[static_cast<size_t>(i)].shown;
      *validationRec = **hit;
      return true;
    }
    if (!table->rows.empty()) *validationRec = table->rows.back().stored;
    return false;
  }
  ValidationBuildingRec row;
  for (int64_t n = first; n <= last; ++n) {
    if (!readRow(set->bacsiHandle, n, &row)) break;
    *validationRec = row;
    if (holds(row, value)) {
      prepare(row, shown);
      *hit = validationRec;
      *hitShown = shown;
      return true;
    }
  }
  return false;
}

}  // namespace

long getBuildingValidationRecord(long sortCode, const char *ownerBankFullName,
                                 BuildingSocietyRec *buildingSocietyRecord, long *rollNumberType,
                                 ValidationBuildingRec *validationRec, const tlsType *tls) {
  ValidationBuildingRec scratch;
  if (!validationRec) validationRec = &scratch;
  const datasetType *set = tls ? currentDataset(tls) : nullptr;
  const ValidationBuildingRec *hit = nullptr;
  const BuildingSocietyRec *hitShown = nullptr;
  BuildingSocietyRec shown;
  if (set) {
    int64_t first = 0, last = 0;
    const DecodedRows<BuildingRow> *table = decoded(set, &first, &last);
    lookUp(set, table, first, last, sortCode, validationRec, &hit, &hitShown, &shown);
  }

  if (!hit) {
    if (buildingSocietyRecord) presentMiss(buildingSocietyRecord);
    return 0;
  }
  if (rollNumberType) *rollNumberType = static_cast<long>(hit->rollNumber) - 1;
  if (buildingSocietyRecord) present(*hitShown, ownerBankFullName, buildingSocietyRecord);
  return 1;
}

std::vector<bool> buildingSocietiesHolding(const datasetType &set, const std::vector<int64_t> &values) {
  // The table decoded and indexed here, as a snapshot keeps it.
  const BuildingRows rows(set);
  int64_t first = 0, last = 0;
  tableRows(set, &first, &last);
  const DecodedRows<BuildingRow> *table = rows.keptFor(first, last);
  std::vector<bool> out;
  out.reserve(values.size());
  for (int64_t v : values) {
    ValidationBuildingRec row;
    const ValidationBuildingRec *hit = nullptr;
    const BuildingSocietyRec *hitShown = nullptr;
    BuildingSocietyRec shown;
    out.push_back(lookUp(&set, table, first, last, v, &row, &hit, &hitShown, &shown));
  }
  return out;
}

long getBuildingSocietyRecord(tlsType *S, BuildingSocietyRec *buildingSocietyRecord) {
  char owner[kUncrushMax];
  uncrush(reinterpret_cast<const unsigned char *>(S->crushed.ownerBankFullName), owner,
          sizeof S->crushed.ownerBankFullName);
  capitalise(owner, static_cast<long>(std::strlen(owner)));
  long rollNumberType = 0;
  ValidationBuildingRec validationRec;
  return getBuildingValidationRecord(S->crushed.sortCode, owner, buildingSocietyRecord, &rollNumberType,
                                     &validationRec, S);
}

}  // namespace qev
