// The sorted prefix directories: postcode, branch name, bank name, town and
// bank BIC.  A directory row holds a short key and the first run slot of the
// records under it; its runs end where the next row's begin.
#include <cstring>

#include "../dataset/codec.h"
#include "../dataset/reader.h"
#include "../dataset/registry.h"
#include "../text/names.h"
#include "../text/primitives.h"
#include "index_rows.h"
#include "search.h"

namespace qev {

namespace {

// Where a directory lies and how its rows read.
struct Directory {
  long first;  // slot of a fresh scan
  long last;   // last slot examined
  int64_t rowSize;
};

Directory directoryOf(const datasetType *set, IndexKind kind) {
  switch (kind) {
    case IndexKind::Postcode:
      return {static_cast<long>(set->pCodeIndex) + 1, set->pCodeIndexEnd, kDirectoryRowSize};
    case IndexKind::Branch:
      return {static_cast<long>(set->branchIndex) + 1, set->branchIndexEnd, kDirectoryRowSize};
    case IndexKind::Bank:
      return {static_cast<long>(set->bankIndex) + 1, set->bankIndexEnd, kDirectoryRowSize};
    case IndexKind::Town:
      return {static_cast<long>(set->townIndex) + 1, set->townIndexEnd, kDirectoryRowSize};
    case IndexKind::STD:
      return {static_cast<long>(set->STDIndex) + 1, set->STDIndexEnd, kDirectoryRowSize};
    case IndexKind::BIC:
      break;
  }
  // The BIC directory starts at its header slot itself.
  return {set->BICIndex, set->BICIndexEnd, kBICRowSize};
}

// A directory row: its key as text and its run pointer.  False when the row
// lies outside the file.
bool readDirectoryRow(const datasetType *set, IndexKind kind, long slot, char key[16], long *pointer) {
  const int64_t rowSize = kind == IndexKind::BIC ? kBICRowSize : kDirectoryRowSize;
  const uint8_t *row = fileSpan(set->bacsiHandle, slotOffset(slot, rowSize), static_cast<size_t>(rowSize));
  if (!row) return false;
  switch (kind) {
    case IndexKind::Postcode:
      std::memcpy(key, row, 2);
      key[2] = '\0';
      *pointer = le32(row + 2);
      break;
    case IndexKind::BIC:
      uncrush(row, key, 6);
      *pointer = le32(row + 6);
      break;
    default:  // IndexIndexRec2: three key bytes, then a 24-bit pointer
      std::memcpy(key, row, 3);
      key[3] = '\0';
      *pointer = static_cast<long>(row[3]) * 65536 + static_cast<uint16_t>(le16(row + 4));
      break;
  }
  return true;
}

// Opens the next directory row, from fileIndex on, whose key begins with K.
long openPrefix(IndexKind kind, const char *K, tlsType *tls) {
  const datasetType *set = currentDataset(tls);
  if (!set) return 0;
  const Directory dir = directoryOf(set, kind);
  const size_t klen = std::strlen(K);
  long s = tls->fileIndex == 0 ? dir.first : tls->fileIndex + 1;
  tls->fileIndex = s;
  if (s > dir.last) return 0;
  for (;;) {
    char key[16];
    long pointer = 0;
    if (!readDirectoryRow(set, kind, s, key, &pointer)) return 0;
    const int order = std::strncmp(key, K, klen);
    if (order == 0) {
      char nextKey[16];
      long end = pointer;
      // The following row supplies the end of this prefix's runs.
      if (!readDirectoryRow(set, kind, s + 1, nextKey, &end)) end = pointer;
      return openRuns(set, runCursor(tls, kind), pointer, end);
    }
    tls->fileIndex = s + 1;
    if (order > 0) return 0;  // sorted: no later row can match
    if (tls->fileIndex > dir.last) return 0;
    s = tls->fileIndex;
  }
}

// The key of a name directory: the first three characters of the plain key.
long openName(IndexKind kind, const char *name, tlsType *tls) {
  char K[kKeySize];
  const size_t n = searchCompare(name, K, sizeof K);
  if (n > 2) K[3] = '\0';
  return openPrefix(kind, K, tls);
}

long nextOf(IndexKind kind, tlsType *tls) {
  const datasetType *set = currentDataset(tls);
  if (!set) return 0;
  const long rec = nextInRuns(set, runCursor(tls, kind));
  if (rec != 0) return rec;
  // The prefix is spent: resume the directory after the matching row.
  const SearchRec &q = tls->lookupData;
  char value[kTextBuffer];
  switch (kind) {
    case IndexKind::Postcode:
      fieldText(q.postcode, 8, value);
      return getPostcodeIndexPoint(value, tls);
    case IndexKind::Branch:
      fieldText(q.branchName, sizeof q.branchName, value);
      return getBranchIndexPoint(value, tls);
    case IndexKind::Bank:
      fieldText(q.bankName, sizeof q.bankName, value);
      return getBankIndexPoint(value, tls);
    case IndexKind::Town:
      fieldText(q.town, sizeof q.town, value);
      return getTownIndexPoint(value, tls);
    case IndexKind::STD:
      fieldText(q.phone, sizeof q.phone, value);
      return getSTDIndexPoint(value, tls);
    case IndexKind::BIC:
      break;
  }
  fieldText(q.bankBIC, 8, value);
  trim(value);
  return getBICIndexPoint(value, tls);
}

}  // namespace

long getPostcodeIndexPoint(const char *postCode, tlsType *tls) {
  char K[kKeySize];
  const size_t n = searchCompare(postCode, K, sizeof K);
  if (n > 1) K[2] = '\0';
  toUpper(K);
  return openPrefix(IndexKind::Postcode, K, tls);
}

long getBranchIndexPoint(const char *branchName, tlsType *tls) { return openName(IndexKind::Branch, branchName, tls); }
long getBankIndexPoint(const char *bankName, tlsType *tls) { return openName(IndexKind::Bank, bankName, tls); }
long getTownIndexPoint(const char *town, tlsType *tls) { return openName(IndexKind::Town, town, tls); }

long getBICIndexPoint(const char *bankBIC, tlsType *tls) {
  const size_t n = bankBIC ? strnlen(bankBIC, 9) : 0;
  if (n > 8) return 0;
  char K[9];
  std::memcpy(K, bankBIC, n);
  K[n] = '\0';
  toUpper(K);
  return openPrefix(IndexKind::BIC, K, tls);
}

long getNextPostcodeIndexPoint(tlsType *tls) { return nextOf(IndexKind::Postcode, tls); }
long getNextBranchIndexPoint(tlsType *tls) { return nextOf(IndexKind::Branch, tls); }
long getNextBankIndexPoint(tlsType *tls) { return nextOf(IndexKind::Bank, tls); }
long getNextTownIndexPoint(tlsType *tls) { return nextOf(IndexKind::Town, tls); }
long getNextSTDIndexPoint(tlsType *tls) { return nextOf(IndexKind::STD, tls); }
long getNextBICIndexPoint(tlsType *tls) { return nextOf(IndexKind::BIC, tls); }

}  // namespace qev
