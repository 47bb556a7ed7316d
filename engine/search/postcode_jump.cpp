// The postcode and dialling-code directories in memory.
//
// A directory row is read into memory the first time a search walks it,
// and kept until another data set (or the same one reopened) is searched:
// its candidates in walk order (as positions: its runs one after the other,
// a run of recs 0 or below yielding its first record once), the positions
// that end a walk early (a record outside the file or an end marker) and,
// for the postcode directory, each candidate's decoded postcode.  A plain
// postcode value matches exactly the candidates whose decoded postcode
// begins with it; those positions are kept for the last value searched.
#include "postcode_jump.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "../dataset/positioning.h"
#include "../dataset/reader.h"
#include "candidate.h"
#include "index_rows.h"

namespace qev {

#ifdef QEV_TESTING
bool postcodeJumps = true;
#else
constexpr bool postcodeJumps = true;
#endif

namespace {

constexpr size_t kKeyWidth = 16;
// A directory with more rows than this, or a value with more matching
// candidates in a row, is walked.  Only rows that lie inside "bacsi.qev"
// get a place, and a row is allocated when a search first walks it, so a
// corrupt bound costs no more than the file holds.
constexpr long kMaxRows = 1L << 20;
constexpr long kMaxMatches = 1L << 16;

struct Run {
  int64_t startRec;
  int64_t pos;  // position of its first candidate in the row
  short recs;
};

constexpr int kValuesKept = 4;

struct Matches {
  char value[kKeyWidth] = "";
  bool ready = false, tooMany = false;
  int64_t *positions = nullptr;
  long count = 0;
};

struct Row {
  bool read = false, usable = false;
  long pointer = 0;  // its first run slot
  long end = 0;      // the end slot the walk keeps for it
  Run *runs = nullptr;
  long runCount = 0;
  int64_t len = 0;
  int64_t *stops = nullptr;  // ascending
  long stopCount = 0;
  char (*keys)[kKeyWidth] = nullptr;  // by position; postcode rows only

  // The matching positions of the last values searched in this row (a
  // replaced postcode and its replacement take turns).
  Matches values[kValuesKept];
  int nextValue = 0;
};

struct Walk {
  uint32_t uniqueId = 0;
  const qevDataFile *bacs = nullptr, *bacsi = nullptr;
  const uint8_t *bacsData = nullptr, *bacsiData = nullptr;
  size_t bacsSize = 0, bacsiSize = 0;
  long first = 0, last = 0;
  long records = 0;
  bool built = false, failed = false;
  Row **rows = nullptr;  // by row, each allocated on first use
  long rowCount = 0;     // rows that lie inside the file
};

Walk postcodes, diallingCodes;

void freeRow(Row &w) {
  std::free(w.runs);
  std::free(w.stops);
  std::free(w.keys);
  for (Matches &v : w.values) std::free(v.positions);
  w = Row();
}

void drop(Walk &m) {
  for (long i = 0; m.rows && i < m.rowCount; ++i)
    if (m.rows[i]) {
      freeRow(*m.rows[i]);
      m.rows[i]->~Row();
      std::free(m.rows[i]);
    }
  std::free(m.rows);
  m = Walk();
}

bool same(const Walk &m, const datasetType *set, long first, long last) {
  const qevDataFile *b = set->bacsHandle, *bi = set->bacsiHandle;
  return m.built && m.uniqueId == set->uniqueId && m.bacs == b && m.bacsi == bi && b && bi && m.bacsData == b->data &&
         m.bacsSize == b->size && m.bacsiData == bi->data && m.bacsiSize == bi->size && m.first == first &&
         m.last == last;
}

// Binds a walk to the data set, dropping the rows of another one.
bool bind(Walk &m, const datasetType *set, long first, long last) {
  if (same(m, set, first, last)) return !m.failed;
  drop(m);
  const qevDataFile *b = set->bacsHandle, *bi = set->bacsiHandle;
  m.built = true;
  m.uniqueId = set->uniqueId;
  m.bacs = b;
  m.bacsi = bi;
  m.first = first;
  m.last = last;
  if (!b || !bi) {
    m.failed = true;
    return false;
  }
  m.bacsData = b->data;
  m.bacsSize = b->size;
  m.bacsiData = bi->data;
  m.bacsiSize = bi->size;
  m.records = recordCount(set);
  // Rows past the end of the file are unreadable, and the walk ends there.
  const int64_t inFile = static_cast<int64_t>(fileSize(bi)) / kDirectoryRowSize;
  const int64_t lastRow = std::min<int64_t>(last, inFile);
  if (first < 1 || lastRow < first || static_cast<int64_t>(last) - first + 1 > kMaxRows || m.records < 0) {
    m.failed = true;
    return false;
  }
  m.rowCount = static_cast<long>(lastRow - first + 1);
  m.rows = static_cast<Row **>(std::calloc(static_cast<size_t>(m.rowCount), sizeof(Row *)));
  if (!m.rows) m.failed = true;
  return !m.failed;
}

bool addRun(Row &w, long *capacity, int64_t startRec, short recs, int64_t pos) {
  if (w.runCount == *capacity) {
    const long grown = *capacity * 2 + 64;
    Run *runs = static_cast<Run *>(std::realloc(w.runs, static_cast<size_t>(grown) * sizeof(Run)));
    if (!runs) return false;
    w.runs = runs;
    *capacity = grown;
  }
  w.runs[w.runCount++] = {startRec, pos, recs};
  return true;
}

const uint8_t *storedRecord(const datasetType *set, const Walk &m, int64_t rec) {
  if (rec < 1 || rec > m.records) return nullptr;
  return fileSpan(set->bacsHandle, (rec - 1) * QEV_RECORD_SIZE, QEV_RECORD_SIZE);
}

// Reads directory row i (6-byte rows, a 4-byte run pointer after the key)
// and its runs as the walk reads them.  False when it cannot be kept.
bool readRow(Walk &m, const datasetType *set, long i, bool withKeys) {
  Row &w = *m.rows[i];
  const long s = m.first + i;
  const uint8_t *row = fileSpan(set->bacsiHandle, slotOffset(s, kDirectoryRowSize), kDirectoryRowSize);
  if (!row) return false;  // the walk ends at an unreadable row
  w.pointer = le32(row + 2);
  w.end = w.pointer;
  if (const uint8_t *next = fileSpan(set->bacsiHandle, slotOffset(s + 1, kDirectoryRowSize), kDirectoryRowSize))
    w.end = le32(next + 2);
  // A row names each record once; a few times the records is a corrupt row,
  // not kept (its positions would be sized by the runs' claims).
  const int64_t maxLen = 4 * static_cast<int64_t>(m.records) + 64;
  long capacity = 0;
  int64_t pos = 0;
  // The first run is read whatever the end; the rest while below it.
  for (long j = w.pointer;; ++j) {
    if (j != w.pointer && j >= w.end) break;
    long startRec = 0;
    short recs = 0;
    if (!readRunRow(set, j, &startRec, &recs)) break;
    if (!addRun(w, &capacity, startRec, recs, pos)) return false;
    pos += recs > 0 ? recs : 1;
    if (pos > maxLen) return false;
    if (j == LONG_MAX) break;
  }
  if (w.runCount == 0) return false;
  w.len = pos;

  w.stops = static_cast<int64_t *>(std::malloc(static_cast<size_t>(pos) * sizeof(int64_t)));
  if (!w.stops) return false;
  if (withKeys) {
    w.keys = static_cast<char(*)[kKeyWidth]>(std::calloc(static_cast<size_t>(pos), kKeyWidth));
    if (!w.keys) return false;
  }
  for (long k = 0; k < w.runCount; ++k) {
    const Run &u = w.runs[k];
    const int64_t n = u.recs > 0 ? u.recs : 1;
    for (int64_t off = 0; off < n; ++off) {
      const int64_t rec = u.startRec + off;
      const uint8_t *stored = storedRecord(set, m, rec);
      if (!stored || le32(stored + kSortCodeAt) == kEndMarkerSortCode) {
        w.stops[w.stopCount++] = u.pos + off;
        continue;
      }
      if (withKeys) {
        char text[kCandidateText];
        const char *p = Candidate{set, static_cast<long>(rec), stored}.plain(TextField::postcode, text);
        while (*p == ' ') ++p;  // as the comparison skips them
        const size_t len = strnlen(p, kKeyWidth - 1);
        std::memcpy(w.keys[u.pos + off], p, len);
        w.keys[u.pos + off][len] = '\0';
      }
    }
  }
  return true;
}

// The row the cursor stands in, read on first use; null when it is not kept.
Row *rowOf(Walk &m, const datasetType *set, long fileIndex, bool withKeys) {
  const long i = fileIndex - m.first;
  if (fileIndex < m.first || i >= m.rowCount) return nullptr;
  if (!m.rows[i]) {
    void *place = std::malloc(sizeof(Row));
    if (!place) return nullptr;
    m.rows[i] = new (place) Row();
  }
  Row &w = *m.rows[i];
  if (!w.read) {
    w.read = true;
    w.usable = readRow(m, set, i, withKeys);
  }
  return w.usable ? &w : nullptr;
}

// The positions of the row's candidates whose postcode begins with `text`;
// null when there are too many to be worth it.
const Matches *prepareValue(Row &w, const char *text, size_t len) {
  if (len == 0 || len >= kKeyWidth || !w.keys) return nullptr;
  for (const Matches &v : w.values)
    if (v.ready && std::strlen(v.value) == len && std::memcmp(v.value, text, len) == 0)
      return v.tooMany ? nullptr : &v;
  Matches &v = w.values[w.nextValue];
  w.nextValue = (w.nextValue + 1) % kValuesKept;
  std::free(v.positions);
  v = Matches();
  std::memcpy(v.value, text, len);
  v.value[len] = '\0';
  // Keys are NUL-padded, so a shorter key differs within len bytes.
  auto matches = [&](int64_t p) { return w.keys[p][0] == text[0] && std::memcmp(w.keys[p], text, len) == 0; };
  long count = 0;
  for (int64_t p = 0; p < w.len; ++p) count += matches(p);
  v.ready = true;
  v.tooMany = count > kMaxMatches;
  if (!v.tooMany) v.positions = static_cast<int64_t *>(std::malloc(static_cast<size_t>(count + 1) * sizeof(int64_t)));
  if (!v.positions) {
    v.tooMany = true;
    return nullptr;
  }
  for (int64_t p = 0; p < w.len; ++p)
    if (matches(p)) v.positions[v.count++] = p;
  return &v;
}

int64_t firstFrom(const int64_t *v, long n, int64_t pos) {
  if (!v) return INT64_MAX;
  const int64_t *p = std::lower_bound(v, v + n, pos);
  return p == v + n ? INT64_MAX : *p;
}

// The run a position of a row lies in.
const Run &runAt(const Row &w, int64_t pos) {
  const Run *r =
      std::upper_bound(w.runs, w.runs + w.runCount, pos, [](int64_t p, const Run &u) { return p < u.pos; });
  return *(r - 1);
}

// Passes over candidates of row `w` under cursor `c` up to the first of
// `matches` or a stop; see passNonMatchingPostcodes.
long pass(const Row &w, tlsType *tls, RunCursor c, const int64_t *matches, long matchCount, long limit,
          long *lastPassed) {
  // Where the cursor stands, checked against the row.
  if (*c.end != w.end) return 0;
  const long k = *c.start - w.pointer;
  if (*c.start < w.pointer || k >= w.runCount) return 0;
  const Run &u = w.runs[k];
  int64_t off = 0;
  if (u.recs > 0) {
    off = static_cast<int64_t>(u.recs) - *c.recs;
    if (off < 0 || off >= u.recs) return 0;
  } else if (*c.recs != u.recs) {
    return 0;
  }
  if (*c.current != u.startRec + off || tls->lastRecPos != *c.current) return 0;

  const int64_t g = u.pos + off;
  const int64_t target = std::min(firstFrom(w.stops, w.stopCount, g), firstFrom(matches, matchCount, g));
  // The last candidate of a row is left to the walk, which opens the next.
  const int64_t land = target < w.len ? target : w.len - 1;
  int64_t count = land - g;
  if (count > limit) count = limit;
  if (count <= 0) return 0;

  const int64_t at = g + count;
  const Run &v = runAt(w, at);
  const int64_t o = at - v.pos;
  *c.start = w.pointer + static_cast<long>(&v - w.runs);
  *c.recs = static_cast<short>(v.recs > 0 ? v.recs - o : v.recs);
  *c.current = static_cast<long>(v.startRec + o);
  tls->lastRecPos = *c.current;
  const Run &p = runAt(w, at - 1);
  *lastPassed = static_cast<long>(p.startRec + (at - 1 - p.pos));
  return static_cast<long>(count);
}

}  // namespace

long passNonMatchingPostcodes(const datasetType *set, tlsType *tls, const char *text, size_t len, long limit,
                              long *lastPassed) {
  // The first row follows the header slot; a slot of INT32_MAX has none.
  if (!postcodeJumps || !set || limit <= 0 || set->pCodeIndex == INT32_MAX) return 0;
  if (!bind(postcodes, set, static_cast<long>(set->pCodeIndex) + 1, set->pCodeIndexEnd)) return 0;
  Row *w = rowOf(postcodes, set, tls->fileIndex, true);
  const Matches *v = w ? prepareValue(*w, text, len) : nullptr;
  if (!v) return 0;
  return pass(*w, tls, runCursor(tls, IndexKind::Postcode), v->positions, v->count, limit, lastPassed);
}

#ifdef QEV_TESTING
long keptDirectorySlots() {
  long n = 0;
  for (const Walk *m : {&postcodes, &diallingCodes})
    if (m->rows) n += m->rowCount;
  return n;
}
#endif

long passDiallingCodeCandidates(const datasetType *set, tlsType *tls, long limit, long *lastPassed) {
  if (!postcodeJumps || !set || limit <= 0 || set->STDIndex == INT32_MAX) return 0;
  if (!bind(diallingCodes, set, static_cast<long>(set->STDIndex) + 1, set->STDIndexEnd)) return 0;
  Row *w = rowOf(diallingCodes, set, tls->fileIndex, false);
  if (!w) return 0;
  return pass(*w, tls, runCursor(tls, IndexKind::STD), nullptr, 0, limit, lastPassed);
}

}  // namespace qev
