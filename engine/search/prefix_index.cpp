// The sorted prefix directories: postcode, branch name, bank name, town and
// bank BIC.  A directory row holds a short key and the first run slot of the
// records under it; its runs end where the next row's begin.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

#include "../core/engine_state.h"
#include "../format/codec.h"
#include "../format/reader.h"
#include "../format/snapshot.h"
#include "../text/names.h"
#include "../text/primitives.h"
#include "../tuning.h"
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

constexpr int kIndexKinds = static_cast<int>(IndexKind::BIC) + 1;

// The first 8 characters of a key, big-endian, zero from its end on: two
// packed keys masked to their first n bytes compare as strncmp over n
// characters does (bytes as unsigned, the end of a text below any
// character).
uint64_t packedKey(const char *key) {
  uint64_t v = 0;
  int i = 0;
  for (; i < 8 && key[i]; ++i) v = (v << 8) | static_cast<unsigned char>(key[i]);
  return i == 0 ? 0 : v << (8 * (8 - i));
}
uint64_t firstBytesMask(size_t n) { return n == 0 ? 0 : ~0ull << (8 * (8 - n)); }
// A directory this long keeps no packed keys (its bisection reads rows).
constexpr long kMaxPackedRows = 1L << 16;

// Whether the readable rows of each directory of a snapshot are in
// ascending key order, found once per directory on first use.  Only then
// does a binary search stop where the walk would: the test "key from row s
// on, cut to the length of K, is at or after K" is monotone over rows in
// key order, so the first row that passes it is the row the walk stops at.
struct DirectoryOrder : Derived {
  struct Order {
    std::once_flag once;
    std::atomic<bool> ready{false};  // built: read without call_once, far dearer
    Directory dir{0, 0, 0};
    long lastRead = 0;  // last row both bounded by the directory and inside the file
    bool sorted = false;
    // The keys of rows dir.first to lastRead, packed (packedKey) when sorted.
    std::vector<uint64_t> packed;
  };
  const datasetType &set;
  mutable Order kinds[kIndexKinds];
  mutable std::once_flag diallingOnce;
  mutable std::atomic<bool> diallingReady{false};
  mutable DiallingCodeValues dialling;

  explicit DirectoryOrder(const datasetType &s) : set(s) {}

  const DiallingCodeValues &diallingValues() const {
    if (diallingReady.load(std::memory_order_acquire)) return dialling;
    std::call_once(diallingOnce, [&] {
      buildDialling();
      diallingReady.store(true, std::memory_order_release);
    });
    return dialling;
  }

  void buildDialling() const {
    {
      DiallingCodeValues &d = dialling;
      d.first = static_cast<long>(set.STDIndex) + 1;
      d.last = set.STDIndexEnd;
      const int64_t inFile = static_cast<int64_t>(fileSize(set.bacsiHandle)) / kDirectoryRowSize;
      d.lastRead = static_cast<long>(std::min<int64_t>(d.last, inFile));
      if (set.STDIndex == INT32_MAX || d.first < 1 || d.lastRead - d.first >= kMaxPackedRows) return;
      for (long s = d.first; s <= d.lastRead; ++s) {
        const uint8_t *row = fileSpan(set.bacsiHandle, slotOffset(s, kDirectoryRowSize), kDirectoryRowSize);
        if (!row) return;
        const int16_t code = le16(row);
        d.sorted.push_back(code);
        if (code >= 0) d.present[code >> 6] |= uint64_t{1} << (code & 63);
      }
      std::sort(d.sorted.begin(), d.sorted.end());
      d.sorted.erase(std::unique(d.sorted.begin(), d.sorted.end()), d.sorted.end());
      d.usable = true;
    }
  }

  const Order &of(IndexKind kind) const {
    Order &o = kinds[static_cast<int>(kind)];
    if (o.ready.load(std::memory_order_acquire)) return o;
    std::call_once(o.once, [&] {
      build(kind, o);
      o.ready.store(true, std::memory_order_release);
    });
    return o;
  }

  void build(IndexKind kind, Order &o) const {
    {
      o.dir = directoryOf(&set, kind);
      const int64_t inFile = static_cast<int64_t>(fileSize(set.bacsiHandle)) / o.dir.rowSize;
      o.lastRead = static_cast<long>(std::min<int64_t>(o.dir.last, inFile));
      if (o.dir.first < 1 || o.lastRead < o.dir.first) return;
      char before[16] = "", key[16];
      long pointer = 0;
      std::vector<uint64_t> packed;
      if (o.lastRead - o.dir.first < kMaxPackedRows) packed.reserve(static_cast<size_t>(o.lastRead - o.dir.first + 1));
      for (long s = o.dir.first; s <= o.lastRead; ++s) {
        if (!readDirectoryRow(&set, kind, s, key, &pointer)) return;
        if (s > o.dir.first && std::strcmp(before, key) > 0) return;
        std::memcpy(before, key, sizeof before);
        if (packed.capacity()) packed.push_back(packedKey(key));
      }
      o.sorted = true;
      o.packed = std::move(packed);
    }
  }
};

}  // namespace

const DiallingCodeValues *diallingCodeValues(const datasetType *set) {
  if (!set || !set->snapshot) return nullptr;
  const DirectoryOrder *order = derivedPart<DirectoryOrder>(set, DerivedPart::DirectoryOrder);
  if (!order || order->set.bacsiHandle != set->bacsiHandle) return nullptr;
  const DiallingCodeValues &d = order->diallingValues();
  if (!d.usable || d.first != static_cast<long>(set->STDIndex) + 1 || d.last != set->STDIndexEnd) return nullptr;
  return &d;
}

namespace {

// Where the walk of a directory for K stops: its row, the last row it can
// read, and whether the row's key begins with K (-1: not known).
struct Stop {
  long row = 0, lastRead = 0;
  int matches = -1;
};

// The row at which the walk of the directory from row `s` for K would stop,
// found by binary search; false when the directory is not known to be in
// order or `s` lies outside its readable rows, and the walk is needed.
bool bisect(const datasetType *set, IndexKind kind, const Directory &dir, long s, const char *K, size_t klen,
            Stop *stop) {
  if (!switchedOn(tuning.directoryBisection) || !set->snapshot) return false;
  const DirectoryOrder *order = derivedPart<DirectoryOrder>(set, DerivedPart::DirectoryOrder);
  if (!order || order->set.bacsiHandle != set->bacsiHandle) return false;
  const DirectoryOrder::Order &o = order->of(kind);
  if (!o.sorted || o.dir.first != dir.first || o.dir.last != dir.last || s < dir.first || s > o.lastRead)
    return false;
  stop->lastRead = o.lastRead;
  long lo = s, hi = o.lastRead + 1;
  if (klen <= 8 && static_cast<long>(o.packed.size()) == o.lastRead - dir.first + 1) {
    const uint64_t mask = firstBytesMask(klen), want = packedKey(K) & mask;
    const uint64_t *keys = o.packed.data();  // from slot dir.first on
    while (lo < hi) {
      const long mid = lo + (hi - lo) / 2;
      if ((keys[mid - dir.first] & mask) >= want)
        hi = mid;
      else
        lo = mid + 1;
    }
    stop->row = lo;
    if (lo <= o.lastRead) stop->matches = (keys[lo - dir.first] & mask) == want;
    return true;
  }
  while (lo < hi) {
    const long mid = lo + (hi - lo) / 2;
    char key[16];
    long pointer = 0;
    if (!readDirectoryRow(set, kind, mid, key, &pointer)) return false;
    if (std::strncmp(key, K, klen) >= 0)
      hi = mid;
    else
      lo = mid + 1;
  }
  stop->row = lo;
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
  Stop stop;
  if (bisect(set, kind, dir, s, K, klen, &stop)) {
    // Past the last readable row, the walk ends with the cursor after it.
    if (stop.row > stop.lastRead) {
      tls->fileIndex = stop.row;
      return 0;
    }
    s = stop.row;
    tls->fileIndex = s;
    // A row whose key sorts after K ends the walk, the cursor past it.
    if (stop.matches == 0) {
      tls->fileIndex = s + 1;
      return 0;
    }
  }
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

}  // namespace

void postcodeIndexKey(const char *postCode, char *K) {
  const size_t n = searchCompare(postCode, K, kKeySize);
  if (n > 1) K[2] = '\0';
  toUpper(K);
}

void nameIndexKey(const char *name, char *K) {
  const size_t n = searchCompare(name, K, kKeySize);
  if (n > 2) K[3] = '\0';
}

bool bicIndexKey(const char *bankBIC, char *K) {
  const size_t n = bankBIC ? strnlen(bankBIC, 9) : 0;
  if (n > 8) return false;
  if (n) std::memcpy(K, bankBIC, n);
  K[n] = '\0';
  toUpper(K);
  return true;
}

long openIndex(IndexKind kind, const char *K, tlsType *tls) {
  return kind == IndexKind::STD ? openDiallingCode(K, tls) : openPrefix(kind, K, tls);
}

long nextIndexCandidate(IndexKind kind, const char *K, tlsType *tls) {
  const datasetType *set = currentDataset(tls);
  if (!set) return 0;
  const long rec = nextInRuns(set, runCursor(tls, kind));
  if (rec != 0) return rec;
  // The prefix is spent: resume the directory after the matching row.
  return openIndex(kind, K, tls);
}

namespace {

// The search value an index reopens with, from the request.
void reopeningKey(IndexKind kind, const SearchRec &q, char *K) {
  char value[kTextBuffer];
  switch (kind) {
    case IndexKind::Postcode:
      fieldText(q.postcode, 8, value);
      postcodeIndexKey(value, K);
      return;
    case IndexKind::Branch:
      fieldText(q.branchName, sizeof q.branchName, value);
      nameIndexKey(value, K);
      return;
    case IndexKind::Bank:
      fieldText(q.bankName, sizeof q.bankName, value);
      nameIndexKey(value, K);
      return;
    case IndexKind::Town:
      fieldText(q.town, sizeof q.town, value);
      nameIndexKey(value, K);
      return;
    case IndexKind::STD:
      fieldText(q.phone, sizeof q.phone, value);
      diallingIndexKey(value, K);
      return;
    case IndexKind::BIC:
      break;
  }
  fieldText(q.bankBIC, 8, value);
  trim(value);
  bicIndexKey(value, K);  // never more than 8 characters
}

long nextOf(IndexKind kind, tlsType *tls) {
  const datasetType *set = currentDataset(tls);
  if (!set) return 0;
  const long rec = nextInRuns(set, runCursor(tls, kind));
  if (rec != 0) return rec;
  char K[kKeySize];
  reopeningKey(kind, tls->lookupData, K);
  return openIndex(kind, K, tls);
}

}  // namespace

long getPostcodeIndexPoint(const char *postCode, tlsType *tls) {
  char K[kKeySize];
  postcodeIndexKey(postCode, K);
  return openPrefix(IndexKind::Postcode, K, tls);
}

long getBranchIndexPoint(const char *branchName, tlsType *tls) {
  char K[kKeySize];
  nameIndexKey(branchName, K);
  return openPrefix(IndexKind::Branch, K, tls);
}
long getBankIndexPoint(const char *bankName, tlsType *tls) {
  char K[kKeySize];
  nameIndexKey(bankName, K);
  return openPrefix(IndexKind::Bank, K, tls);
}
long getTownIndexPoint(const char *town, tlsType *tls) {
  char K[kKeySize];
  nameIndexKey(town, K);
  return openPrefix(IndexKind::Town, K, tls);
}

long getBICIndexPoint(const char *bankBIC, tlsType *tls) {
  char K[9];
  if (!bicIndexKey(bankBIC, K)) return 0;
  return openPrefix(IndexKind::BIC, K, tls);
}

long getNextPostcodeIndexPoint(tlsType *tls) { return nextOf(IndexKind::Postcode, tls); }
long getNextBranchIndexPoint(tlsType *tls) { return nextOf(IndexKind::Branch, tls); }
long getNextBankIndexPoint(tlsType *tls) { return nextOf(IndexKind::Bank, tls); }
long getNextTownIndexPoint(tlsType *tls) { return nextOf(IndexKind::Town, tls); }
long getNextSTDIndexPoint(tlsType *tls) { return nextOf(IndexKind::STD, tls); }
long getNextBICIndexPoint(tlsType *tls) { return nextOf(IndexKind::BIC, tls); }

}  // namespace qev
