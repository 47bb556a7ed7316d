// Reading the rows of the secondary indexes and keeping their cursors.
//
// Every row is read through the reader layer: a row that lies outside
// "bacsi.qev" reads as absent, so a corrupt pointer or bound ends the walk
// at the end of the file at the latest.
#ifndef QEV_SEARCH_INDEX_ROWS_H
#define QEV_SEARCH_INDEX_ROWS_H

#include <cstdint>
#include <vector>

#include "../format/format.h"
#include "../core/engine_state.h"
#include "qevbank.h"

namespace qev {

// The six directories.
enum class IndexKind { Postcode, Branch, Bank, Town, STD, BIC };

// Row sizes: run rows, the 6-byte directories and the BIC directory.
// kRunRowSize and kBICRowSize: format.h.
constexpr int64_t kDirectoryRowSize = kRunRowSize;

// The run cursor of one index inside the engine state.
struct RunCursor {
  long *start;    // run slot of the current run
  long *end;      // run slot one past the last run of the current prefix
  short *recs;    // records left in the current run
  long *current;  // current record number
};
RunCursor runCursor(tlsType *tls, IndexKind kind);

// Byte offset of slot `slot` (from 1) of `rowSize`-byte rows; negative for a
// slot below 1, which no read accepts.
inline int64_t slotOffset(int64_t slot, int64_t rowSize) { return (slot - 1) * rowSize; }

// A run row; false when it lies outside the file.
bool readRunRow(const datasetType *set, long slot, long *startRec, short *recs);

// Opens the run list that starts at run slot `first` and ends before run
// slot `end`: the cursor moves to its first run, whose first record is
// returned (0 when the run cannot be read).
long openRuns(const datasetType *set, RunCursor c, long first, long end);

// Steps the cursor to the next record of its runs; 0 when the runs of the
// current prefix are spent.
long nextInRuns(const datasetType *set, RunCursor c);

// The key each directory is searched with (`K` has room for kKeySize),
// built from the search value as the opening functions of search.h build
// it: the first two characters of a postcode's plain key, upper-cased; the
// first three of a name's; the digits of a dialling code before its first
// wildcard; a bank BIC upper-cased (false, and no key, when it is longer
// than 8 characters).
void postcodeIndexKey(const char *postCode, char *K);
void nameIndexKey(const char *name, char *K);
void diallingIndexKey(const char *STDCode, char *K);
bool bicIndexKey(const char *bankBIC, char *K);

// Opens the next directory row of `kind`, from the state's fileIndex on,
// that key K opens, and returns its first record (0: none); the next
// candidate of the index, reopening the directory with K when the current
// prefix is spent.
long openIndex(IndexKind kind, const char *K, tlsType *tls);
long nextIndexCandidate(IndexKind kind, const char *K, tlsType *tls);
long openDiallingCode(const char *K, tlsType *tls);

// The codes of the dialling-code directory of a snapshot, for proving that
// no row can match a key: every code of the rows from `first` to
// `lastRead` (the last row inside the file, at most `last`), sorted, each
// once.  Null when the snapshot cannot tell (no snapshot, a directory too
// long, a row unreadable).
struct DiallingCodeValues {
  bool usable = false;
  long first = 0, last = 0, lastRead = 0;
  std::vector<int16_t> sorted;
  uint64_t present[32768 / 64] = {};  // a bit for each code from 0 to 32767 among them

  bool has(long code) const {
    return code >= 0 && code < 32768 && (present[code >> 6] >> (code & 63) & 1u) != 0;
  }
};
const DiallingCodeValues *diallingCodeValues(const datasetType *set);

// Whether the row of code `code` matches key K (its digits), compared on the
// numbers or on the rendered texts; whether any of `codes` can match K.
bool diallingRowMatches(const char *K, int code, bool onNumbers);
bool diallingKeyCanMatch(const char *K, const DiallingCodeValues &codes);

}  // namespace qev

#endif
