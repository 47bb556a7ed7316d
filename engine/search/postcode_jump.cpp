// The postcode and dialling-code directories in memory.
//
// Each directory of a snapshot is a part of it: a directory row is read into
// memory the first time a search walks it (once, under its own
// std::call_once) and kept with the snapshot: its candidates in walk order
// (as positions: its runs one after the other, a run of recs 0 or below
// yielding its first record once), the positions that end a walk early (a
// record outside the file or an end marker) and, for the postcode directory,
// each candidate's decoded postcode.  A plain postcode value matches exactly
// the candidates whose decoded postcode begins with it; each thread keeps
// those positions for the last few values it searched, by snapshot.
#include "../core/engine_state.h"
#include "postcode_jump.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "../core/positioning.h"
#include "../format/reader.h"
#include "../format/snapshot.h"
#include "../tuning.h"
#include "candidate.h"
#include "index_rows.h"
#include "search_index.h"

namespace qev {

namespace {

constexpr size_t kKeyWidth = kPostcodeKeyWidth;
constexpr size_t kIndexedEntry = kKeyWidth + 4;
// A directory with more rows than this, or a value with more matching
// candidates in a row, is walked.  Only rows that lie inside "bacsi.qev"
// get a place, and a row is read when a search first walks it, so a
// corrupt bound costs no more than the file holds.
constexpr long kMaxRows = 1L << 20;
constexpr long kMaxMatches = 1L << 16;

struct Run {
  int64_t startRec;
  int64_t pos;  // position of its first candidate in the row
  short recs;
};

struct Row {
  long pointer = 0;  // its first run slot
  long end = 0;      // the end slot the walk keeps for it
  std::vector<Run> runs;
  int64_t len = 0;
  std::vector<int64_t> stops;                   // ascending
  std::vector<std::array<char, kKeyWidth>> keys;  // by position; postcode rows only
  std::vector<uint32_t> byKey;                    // positions in key order, then position order
  // Or, for a postcode row the search index keeps: its len entries in key
  // order (a key, then its u32 position), read in place; keys stays empty.
  const uint8_t *indexed = nullptr;
};

struct RowSlot {
  std::once_flag once;
  std::atomic<bool> ready{false};  // read: taken without call_once, far dearer
  bool usable = false;
  Row row;
};

// One directory of a snapshot: rows first..last of "bacsi.qev".
struct Walk : Derived {
  const datasetType &set;  // the snapshot's
  const bool withKeys;
  long first = 0, last = 0;
  long records = 0;
  bool failed = false;
  long rowCount = 0;  // rows that lie inside the file
  std::unique_ptr<RowSlot[]> rows;

  Walk(const datasetType &s, int32_t slot, int32_t end, bool keys)
      : set(s), withKeys(keys), last(end), records(recordCount(&s)) {
    // The first row follows the header slot; a slot of INT32_MAX has none.
    if (slot == INT32_MAX) {
      failed = true;
      return;
    }
    first = static_cast<long>(slot) + 1;
    // Rows past the end of the file are unreadable, and the walk ends there.
    const int64_t inFile = static_cast<int64_t>(fileSize(s.bacsiHandle)) / kDirectoryRowSize;
    const int64_t lastRow = std::min<int64_t>(last, inFile);
    if (first < 1 || lastRow < first || static_cast<int64_t>(last) - first + 1 > kMaxRows ||
        records < 0) {
      failed = true;
      return;
    }
    rowCount = static_cast<long>(lastRow - first + 1);
    rows.reset(new (std::nothrow) RowSlot[static_cast<size_t>(rowCount)]);
    if (!rows) failed = true;
  }

  // The row the cursor stands in, read on first use; null when it is not kept.
  const Row *rowOf(long fileIndex) const;
  // Reads row i from the files.  False when it cannot be kept.
  bool readRow(long i, Row &w) const;

 private:
  bool readRuns(long i, Row &w) const;
  bool readIndexedRow(long i, Row &w) const;
  const uint8_t *storedRecord(int64_t rec) const {
    if (rec < 1 || rec > records) return nullptr;
    return fileSpan(set.bacsHandle, (rec - 1) * QEV_RECORD_SIZE, QEV_RECORD_SIZE);
  }
};

struct PostcodeWalk : Walk {
  explicit PostcodeWalk(const datasetType &s) : Walk(s, s.pCodeIndex, s.pCodeIndexEnd, true) {}
};
struct DiallingCodeWalk : Walk {
  explicit DiallingCodeWalk(const datasetType &s) : Walk(s, s.STDIndex, s.STDIndexEnd, false) {}
};

// The walk of `set` when it covers the rows its header gives, else null.
template <class W>
const Walk *walkOf(const datasetType *set, DerivedPart part, int32_t slot, int32_t end) {
  const Walk *m = derivedPart<W>(set, part);
  if (!m || m->failed || m->first != static_cast<long>(slot) + 1 || m->last != end) return nullptr;
  return m;
}

// Reads directory row i (6-byte rows, a 4-byte run pointer after the key)
// and its runs as the walk reads them.  False when it cannot be kept.
bool Walk::readRuns(long i, Row &w) const {
  const long s = first + i;
  const uint8_t *row = fileSpan(set.bacsiHandle, slotOffset(s, kDirectoryRowSize), kDirectoryRowSize);
  if (!row) return false;  // the walk ends at an unreadable row
  w.pointer = le32(row + 2);
  w.end = w.pointer;
  if (const uint8_t *next = fileSpan(set.bacsiHandle, slotOffset(s + 1, kDirectoryRowSize), kDirectoryRowSize))
    w.end = le32(next + 2);
  // A row names each record once; a few times the records is a corrupt row,
  // not kept (its positions would be sized by the runs' claims).
  const int64_t maxLen = 4 * static_cast<int64_t>(records) + 64;
  int64_t pos = 0;
  // The first run is read whatever the end; the rest while below it.
  for (long j = w.pointer;; ++j) {
    if (j != w.pointer && j >= w.end) break;
    long startRec = 0;
    short recs = 0;
    if (!readRunRow(&set, j, &startRec, &recs)) break;
    w.runs.push_back({startRec, pos, recs});
    pos += recs > 0 ? recs : 1;
    if (pos > maxLen) return false;
    if (j == LONG_MAX) break;
  }
  if (w.runs.empty()) return false;
  w.len = pos;
  return true;
}

// The row's runs, then its candidates' records: the stops and, for
// postcodes, the keys.
bool Walk::readRow(long i, Row &w) const {
  if (!readRuns(i, w)) return false;
  const int64_t pos = w.len;
  if (withKeys) w.keys.assign(static_cast<size_t>(pos), std::array<char, kKeyWidth>{});
  for (const Run &u : w.runs) {
    const int64_t n = u.recs > 0 ? u.recs : 1;
    for (int64_t off = 0; off < n; ++off) {
      const int64_t rec = u.startRec + off;
      const uint8_t *stored = storedRecord(rec);
      if (!stored || le32(stored + kSortCodeAt) == kEndMarkerSortCode) {
        w.stops.push_back(u.pos + off);
        continue;
      }
      if (withKeys) {
        char text[kCandidateText];
        const char *p = Candidate{&set, static_cast<long>(rec), stored}.plain(TextField::postcode, text);
        while (*p == ' ') ++p;  // as the comparison skips them
        const size_t len = strnlen(p, kKeyWidth - 1);
        std::memcpy(w.keys[static_cast<size_t>(u.pos + off)].data(), p, len);
      }
    }
  }
  if (withKeys && pos <= static_cast<int64_t>(UINT32_MAX)) {
    w.byKey.resize(static_cast<size_t>(pos));
    for (size_t p = 0; p < w.byKey.size(); ++p) w.byKey[p] = static_cast<uint32_t>(p);
    std::stable_sort(w.byKey.begin(), w.byKey.end(), [&w](uint32_t a, uint32_t b) {
      return std::memcmp(w.keys[a].data(), w.keys[b].data(), kKeyWidth) < 0;
    });
  }
  return true;
}

// The row's runs from the files, its stops and keys from the search index,
// which must describe the same candidates.
bool Walk::readIndexedRow(long i, Row &w) const {
  IndexedPostcodeRow x;
  if (!indexedPostcodeRow(&set, rowCount, i, &x) || !readRuns(i, w) || w.len != x.len) return false;
  for (uint32_t k = 0; k < x.stopCount; ++k) {
    const int64_t stop = le32(x.stops + 4 * static_cast<size_t>(k)) & 0xFFFFFFFFll;
    if (stop >= w.len) return false;
    w.stops.push_back(stop);
  }
  for (int64_t k = 0; k < w.len; ++k)
    if ((le32(x.entries + kIndexedEntry * static_cast<size_t>(k) + kKeyWidth) & 0xFFFFFFFFll) >= w.len) return false;
  w.indexed = x.entries;
  return true;
}

const Row *Walk::rowOf(long fileIndex) const {
  const long i = fileIndex - first;
  if (fileIndex < first || i >= rowCount) return nullptr;
  RowSlot &slot = rows[static_cast<size_t>(i)];
  if (slot.ready.load(std::memory_order_acquire)) return slot.usable ? &slot.row : nullptr;
  std::call_once(slot.once, [&] {
    slot.usable = withKeys && readIndexedRow(i, slot.row);
    if (!slot.usable) {
      slot.row = Row();
      slot.usable = readRow(i, slot.row);
    }
    if (!slot.usable) slot.row = Row();
    slot.ready.store(true, std::memory_order_release);
  });
  return slot.usable ? &slot.row : nullptr;
}

// The matching positions of the last values this thread searched, by the
// walk (its snapshot's serial number never comes back) and row.
struct Matches {
  uint64_t serial = 0;
  const Walk *walk = nullptr;
  long row = -1;
  char value[kKeyWidth] = "";
  bool tooMany = false;
  std::vector<int64_t> positions;
};
constexpr int kValuesKept = 8;
struct MatchMemo {
  Matches values[kValuesKept];
  int next = 0;
};
thread_local MatchMemo matchMemo;

// The positions of the row's candidates whose postcode begins with `text`;
// null when there are too many to be worth it.
const Matches *prepareValue(const Walk &m, long fileIndex, const Row &w, const char *text, size_t len) {
  if (len == 0 || len >= kKeyWidth || (w.keys.empty() && !w.indexed)) return nullptr;
  const uint64_t serial = m.set.snapshot->serial;
  for (const Matches &v : matchMemo.values)
    if (v.walk == &m && v.serial == serial && v.row == fileIndex && std::strlen(v.value) == len &&
        std::memcmp(v.value, text, len) == 0)
      return v.tooMany ? nullptr : &v;
  Matches &v = matchMemo.values[matchMemo.next];
  matchMemo.next = (matchMemo.next + 1) % kValuesKept;
  v = Matches();
  // Keys are NUL-padded, so a shorter key differs within len bytes.
  auto matches = [&](int64_t p) {
    const char *key = w.keys[static_cast<size_t>(p)].data();
    return key[0] == text[0] && std::memcmp(key, text, len) == 0;
  };
  if (w.indexed) {
    // The index keeps the keys in key order: the stretch that begins with
    // the value, found in place.
    auto keyAt = [&](int64_t k) { return w.indexed + kIndexedEntry * static_cast<size_t>(k); };
    int64_t lo = 0, hi = w.len;
    while (lo < hi) {
      const int64_t mid = lo + (hi - lo) / 2;
      if (std::memcmp(keyAt(mid), text, len) < 0) lo = mid + 1; else hi = mid;
    }
    int64_t end = lo;
    hi = w.len;
    while (end < hi) {
      const int64_t mid = end + (hi - end) / 2;
      if (std::memcmp(keyAt(mid), text, len) <= 0) end = mid + 1; else hi = mid;
    }
    v.tooMany = end - lo > kMaxMatches;
    if (!v.tooMany) {
      for (int64_t k = lo; k < end; ++k) v.positions.push_back(le32(keyAt(k) + kKeyWidth) & 0xFFFFFFFFll);
      std::sort(v.positions.begin(), v.positions.end());
    }
  } else if (switchedOn(tuning.directoryBisection) && static_cast<int64_t>(w.byKey.size()) == w.len) {
    // The keys that begin with the value are one stretch of the key order.
    auto before = [&](uint32_t p, int) { return std::memcmp(w.keys[p].data(), text, len) < 0; };
    auto after = [&](int, uint32_t p) { return std::memcmp(w.keys[p].data(), text, len) > 0; };
    const auto from = std::lower_bound(w.byKey.begin(), w.byKey.end(), 0, before);
    const auto to = std::upper_bound(from, w.byKey.end(), 0, after);
    v.tooMany = to - from > kMaxMatches;
    if (!v.tooMany) {
      v.positions.assign(from, to);
      std::sort(v.positions.begin(), v.positions.end());
    }
  } else {
    long count = 0;
    for (int64_t p = 0; p < w.len; ++p) count += matches(p);
    v.tooMany = count > kMaxMatches;
    if (!v.tooMany) {
      v.positions.reserve(static_cast<size_t>(count));
      for (int64_t p = 0; p < w.len; ++p)
        if (matches(p)) v.positions.push_back(p);
    }
  }
  v.serial = serial;
  v.walk = &m;
  v.row = fileIndex;
  std::memcpy(v.value, text, len);
  v.value[len] = '\0';
  return v.tooMany ? nullptr : &v;
}

int64_t firstFrom(const std::vector<int64_t> *v, int64_t pos) {
  if (!v) return INT64_MAX;
  const auto p = std::lower_bound(v->begin(), v->end(), pos);
  return p == v->end() ? INT64_MAX : *p;
}

// The run a position of a row lies in.
const Run &runAt(const Row &w, int64_t pos) {
  const auto r = std::upper_bound(w.runs.begin(), w.runs.end(), pos, [](int64_t p, const Run &u) { return p < u.pos; });
  return *(r - 1);
}

// Passes over candidates of row `w` under cursor `c` up to the first of
// `matches` or a stop; see passNonMatchingPostcodes.
long pass(const Row &w, tlsType *tls, RunCursor c, const std::vector<int64_t> *matches, long limit, long *lastPassed) {
  // Where the cursor stands, checked against the row.
  if (*c.end != w.end) return 0;
  const long k = *c.start - w.pointer;
  if (*c.start < w.pointer || k >= static_cast<long>(w.runs.size())) return 0;
  const Run &u = w.runs[static_cast<size_t>(k)];
  int64_t off = 0;
  if (u.recs > 0) {
    off = static_cast<int64_t>(u.recs) - *c.recs;
    if (off < 0 || off >= u.recs) return 0;
  } else if (*c.recs != u.recs) {
    return 0;
  }
  if (*c.current != u.startRec + off || tls->lastRecPos != *c.current) return 0;

  const int64_t g = u.pos + off;
  const int64_t target = std::min(firstFrom(&w.stops, g), firstFrom(matches, g));
  // The last candidate of a row is left to the walk, which opens the next.
  const int64_t land = target < w.len ? target : w.len - 1;
  int64_t count = land - g;
  if (count > limit) count = limit;
  if (count <= 0) return 0;

  const int64_t at = g + count;
  // The run of the last one passed over, and the landing one's: the same
  // run or the next (a row's positions run on from one run to the next).
  const Run &p = runAt(w, at - 1);
  const Run *next = &p + 1;
  const Run &v = next != w.runs.data() + w.runs.size() && next->pos <= at ? *next : p;
  const int64_t o = at - v.pos;
  *c.start = w.pointer + static_cast<long>(&v - w.runs.data());
  *c.recs = static_cast<short>(v.recs > 0 ? v.recs - o : v.recs);
  *c.current = static_cast<long>(v.startRec + o);
  tls->lastRecPos = *c.current;
  *lastPassed = static_cast<long>(p.startRec + (at - 1 - p.pos));
  return static_cast<long>(count);
}

}  // namespace

long passNonMatchingPostcodes(const datasetType *set, tlsType *tls, const char *text, size_t len, long limit,
                              long *lastPassed) {
  if (!switchedOn(tuning.postcodeJumps) || !set || limit <= 0 || set->pCodeIndex == INT32_MAX) return 0;
  const Walk *m = walkOf<PostcodeWalk>(set, DerivedPart::PostcodeWalk, set->pCodeIndex, set->pCodeIndexEnd);
  const Row *w = m ? m->rowOf(tls->fileIndex) : nullptr;
  const Matches *v = w ? prepareValue(*m, tls->fileIndex, *w, text, len) : nullptr;
  if (!v) return 0;
  return pass(*w, tls, runCursor(tls, IndexKind::Postcode), &v->positions, limit, lastPassed);
}

long passDiallingCodeCandidates(const datasetType *set, tlsType *tls, long limit, long *lastPassed) {
  if (!switchedOn(tuning.postcodeJumps) || !set || limit <= 0 || set->STDIndex == INT32_MAX) return 0;
  const Walk *m = walkOf<DiallingCodeWalk>(set, DerivedPart::DiallingCodeWalk, set->STDIndex, set->STDIndexEnd);
  const Row *w = m ? m->rowOf(tls->fileIndex) : nullptr;
  if (!w) return 0;
  return pass(*w, tls, runCursor(tls, IndexKind::STD), nullptr, limit, lastPassed);
}

std::vector<PostcodeRowKeys> postcodeRowKeys(const datasetType &set) {
  std::vector<PostcodeRowKeys> out;
  if (set.pCodeIndex == INT32_MAX) return out;
  const PostcodeWalk walk(set);
  if (walk.failed) return out;
  out.resize(static_cast<size_t>(walk.rowCount));
  for (long i = 0; i < walk.rowCount; ++i) {
    Row w;
    PostcodeRowKeys &k = out[static_cast<size_t>(i)];
    if (!walk.readRow(i, w) || static_cast<int64_t>(w.byKey.size()) != w.len) continue;
    k.usable = true;
    k.len = w.len;
    k.stops = w.stops;
    k.byKey.reserve(w.byKey.size());
    for (uint32_t p : w.byKey) k.byKey.emplace_back(w.keys[p], p);
  }
  return out;
}

long keptDirectorySlots(const datasetType *set) {
  if (!set || !set->snapshot) return 0;
  long n = 0;
  for (DerivedPart part : {DerivedPart::PostcodeWalk, DerivedPart::DiallingCodeWalk})
    if (const Walk *m = static_cast<const Walk *>(set->snapshot->parts[static_cast<int>(part)].load()))
      if (m->rows) n += m->rowCount;
  return n;
}

}  // namespace qev
