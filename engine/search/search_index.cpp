// The shipped search index: checking it against its pair, and finding the
// next candidate of a free-text scan through it (qevbuild builds it).
#include "search_index.h"

#include <sodium.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>

#include "../format/datafiles.h"
#include "../format/format.h"
#include "../core/positioning.h"
#include "../format/reader.h"
#include "../core/engine_state.h"
#include "../format/snapshot.h"
#include "candidate.h"
#include "free_text.h"
#include "postcode_jump.h"
#include "search.h"
#include "../tuning.h"

namespace qev {

namespace {

// A text that begins more index texts than this is scanned record by
// record: a merge would hold a list for each of them.
constexpr uint32_t kMaxMergedTexts = 256;

uint32_t u32(const uint8_t *p) { return static_cast<uint32_t>(le32(p)); }

// The identity of an opened pair, its spans read aside (readAside), so that
// the scattered records it samples are not brought into the process.  False
// when a span cannot be read.
bool identityOfFiles(const qevDataFile *bacs, const qevDataFile *bacsi, uint8_t out[kIdentityBytes]) {
  crypto_generichash_state h;
  crypto_generichash_init(&h, nullptr, 0, kIdentityBytes);
  hashIdentitySizes(&h, fileSize(bacs), fileSize(bacsi));
  bool ok = true;
  identitySpans(fileSize(bacs), fileSize(bacsi), [&](int file, size_t at, size_t n) {
    uint8_t buf[4096];
    for (size_t done = 0; ok && done < n;) {
      const size_t part = std::min(sizeof buf, n - done);
      ok = readAside(file ? bacsi : bacs, static_cast<int64_t>(at + done), buf, part);
      if (ok) crypto_generichash_update(&h, buf, part);
      done += part;
    }
  });
  crypto_generichash_final(&h, out, kIdentityBytes);
  return ok;
}

// The index of a snapshot.  On first use its header is checked: it must
// name the snapshot's pair, and its counts and block table must be those
// its writer hashed.  Each block of the data is checked against its CRC the
// first time a search reads it; a block that fails marks the whole index
// damaged, and no search uses it from then on (a search step either reads
// only checked blocks or does not use the index at all).
struct SearchIndex : Derived {
  // Bounds the fixed array blockState; the constructor refuses an index with more blocks, so a
  // block number stays inside the array.
  static constexpr size_t kMaxBlocks = size_t{1} << 16;

  const uint8_t *data = nullptr;  // entries, postings, stops, pool
  size_t dataSize = 0;
  const uint8_t *crcs = nullptr;
  uint32_t texts = 0, postings = 0, pool = 0, stops = 0, rows = 0, rowEntries = 0, rowStops = 0;
  size_t postingsAt = 0, stopsAt = 0, rowsAt = 0, rowEntriesAt = 0, rowStopsAt = 0, poolAt = 0, blocks = 0;
  struct Section {
    uint32_t id;
    size_t at, bytes;
  };
  Section sections[kMaxIndexSections] = {};
  size_t sectionCount = 0;
  // Set by the last statement of the constructor, so each early return leaves the index unused.
  bool usable = false;
  // Mutable and atomic because the const lookup methods record what they find out about blocks
  // while reading.
  mutable std::atomic<bool> damaged{false};
  mutable std::atomic<uint8_t> blockState[kMaxBlocks] = {};  // 0 unread, 1 good, 2 bad

  explicit SearchIndex(const datasetType &set) {
    const qevDataFile *file = set.snapshot ? set.snapshot->index : nullptr;
    const size_t size = fileSize(file);
    if (size < kIndexHeaderBytes + kIndexCountsBytes) return;
    const uint8_t *base = fileSpan(file, 0, kIndexHeaderBytes + kIndexCountsBytes);
    if (!base || std::memcmp(base, kIndexMagic, sizeof kIndexMagic) != 0 || u32(base + 8) != kIndexFormat ||
        u32(base + 12) != kIndexHeaderBytes)
      return;
    const size_t bacsSize = fileSize(set.bacsHandle), bacsiSize = fileSize(set.bacsiHandle);
    if (u32(base + 16) != bacsSize || u32(base + 20) != bacsiSize ||
        u32(base + 88) != static_cast<uint32_t>(recordCount(&set)))
      return;
    texts = u32(base + 96);
    postings = u32(base + 100);
    pool = u32(base + 104);
    stops = u32(base + 108);
    rows = u32(base + 112);
    rowEntries = u32(base + 116);
    rowStops = u32(base + 120);
    blocks = u32(base + 128);
    if (u32(base + 124) != kIndexBlockBytes || blocks > kMaxBlocks) return;
    const uint64_t tableEnd = kIndexHeaderBytes + kIndexCountsBytes + static_cast<uint64_t>(blocks) * 4;
    const uint64_t need = (static_cast<uint64_t>(texts) + 1) * 8 + static_cast<uint64_t>(postings) * 4 +
                          static_cast<uint64_t>(stops) * 4 + (static_cast<uint64_t>(rows) + 1) * kRowBytes +
                          static_cast<uint64_t>(rowEntries) * kRowEntryBytes + static_cast<uint64_t>(rowStops) * 4 +
                          pool;
    if (tableEnd + need > size || pool == 0) return;
    const uint64_t total = size - tableEnd;
    if (blocks != (total + kIndexBlockBytes - 1) / kIndexBlockBytes || !readSections(base, need, total)) return;
    const uint8_t *head = fileSpan(file, 0, static_cast<size_t>(tableEnd));
    if (!head) return;
    uint8_t hash[kIdentityBytes];
    crypto_generichash(hash, sizeof hash, head + kIndexHeaderBytes, static_cast<size_t>(tableEnd) - kIndexHeaderBytes,
                       nullptr, 0);
    if (std::memcmp(hash, head + 56, kIdentityBytes) != 0) return;
    uint8_t identity[kIdentityBytes];
    if (!identityOfFiles(set.bacsHandle, set.bacsiHandle, identity) ||
        std::memcmp(identity, head + 24, kIdentityBytes) != 0)
      return;
    crcs = head + kIndexHeaderBytes + kIndexCountsBytes;
    dataSize = static_cast<size_t>(total);
    data = fileSpan(file, static_cast<int64_t>(tableEnd), dataSize);
    postingsAt = (static_cast<size_t>(texts) + 1) * 8;
    stopsAt = postingsAt + static_cast<size_t>(postings) * 4;
    rowsAt = stopsAt + static_cast<size_t>(stops) * 4;
    rowEntriesAt = rowsAt + (static_cast<size_t>(rows) + 1) * kRowBytes;
    rowStopsAt = rowEntriesAt + static_cast<size_t>(rowEntries) * kRowEntryBytes;
    poolAt = rowStopsAt + static_cast<size_t>(rowStops) * 4;
    // The pool ends with a terminator, so that no comparison reads past it
    // even in a block not checked yet.
    usable = data != nullptr && data[poolAt + pool - 1] == 0;
  }

  // The section table: slots in data order, each aligned, none overlapping
  // another or the parts before them, the last ending the data; ids
  // unique and not None.
  bool readSections(const uint8_t *base, uint64_t need, uint64_t total) {
    const uint32_t count = u32(base + kIndexSectionsAt);
    if (count > kMaxIndexSections) return false;
    uint64_t end = need;
    for (uint32_t i = 0; i < count; ++i) {
      const uint8_t *slot = base + kIndexSectionsAt + 4 + static_cast<size_t>(i) * kIndexSectionSlotBytes;
      const uint32_t id = u32(slot);
      const uint64_t at = u32(slot + 4), bytes = u32(slot + 8);
      if (id == static_cast<uint32_t>(IndexSectionId::None) || at < end || at % kIndexSectionAlign != 0 ||
          at > total || bytes > total - at)
        return false;
      for (size_t j = 0; j < sectionCount; ++j)
        if (sections[j].id == id) return false;
      sections[sectionCount++] = {id, static_cast<size_t>(at), static_cast<size_t>(bytes)};
      end = at + bytes;
    }
    return end == total;
  }

  // Whether bytes [at, at + n) of the data lie in it, in good blocks.
  bool good(size_t at, size_t n) const {
    if (at > dataSize || n > dataSize - at || n == 0) return false;
    for (size_t b = at / kIndexBlockBytes; b <= (at + n - 1) / kIndexBlockBytes; ++b) {
      const uint8_t state = blockState[b].load(std::memory_order_acquire);
      if (state == 1) continue;
      if (state == 0) {
        const size_t from = b * kIndexBlockBytes, len = std::min(kIndexBlockBytes, dataSize - from);
        const bool ok = indexBlockCrc(data + from, len) == u32(crcs + b * 4);
        blockState[b].store(ok ? 1 : 2, std::memory_order_release);
        if (ok) continue;
      }
      damaged.store(true, std::memory_order_relaxed);
      return false;
    }
    return true;
  }
  bool word(size_t at, uint32_t *v) const {
    if (!good(at, 4)) return false;
    *v = u32(data + at);
    return true;
  }

  // Text i, checked as far as a comparison with `len` characters reads it.
  bool text(uint32_t i, size_t len, const char **out) const {
    uint32_t at = 0;
    if (!word(static_cast<size_t>(i) * 8, &at)) return false;
    // An offset outside the pool reads as the empty text instead of leading outside the data.
    if (at >= pool) {
      *out = "";
      return true;
    }
    if (!good(poolAt + at, std::min<size_t>(len + 1, pool - at))) return false;
    *out = reinterpret_cast<const char *>(data + poolAt + at);
    return true;
  }
  // The postings of text i, clipped to the postings.
  bool range(uint32_t i, uint32_t *from, uint32_t *to) const {
    // The second words of entries i and i + 1 bound the list; for text 2 they lie at offsets 20
    // and 28. Clipping keeps the end at or after the start, so the caller's b - a cannot wrap.
    uint32_t a = 0, b = 0;
    if (!word(static_cast<size_t>(i) * 8 + 4, &a) || !word(static_cast<size_t>(i) * 8 + 12, &b)) return false;
    *from = std::min(a, postings);
    *to = std::max(*from, std::min(b, postings));
    return true;
  }
  // The texts that begin with the `len` characters of `p`.
  bool prefix(const char *p, size_t len, uint32_t *from, uint32_t *to) const {
    // The first pass finds the first text not below p, the second, starting there, the first text
    // above it. Among BAN, BARCLAYS, BARNET and BATH, the prefix BAR gives from 1 and to 3, with
    // the end excluded. Equal bounds mean that no text matches.
    for (int edge = 0; edge < 2; ++edge) {
      uint32_t lo = edge ? *from : 0, hi = texts;
      while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        const char *t = nullptr;
        if (!text(mid, len, &t)) return false;
        const int order = std::strncmp(t, p, len);
        if (edge ? order <= 0 : order < 0)
          lo = mid + 1;
        else
          hi = mid;
      }
      *(edge ? to : from) = lo;
    }
    return true;
  }
  // The first of `n` ascending record numbers from data offset `at` that
  // is `from` or more (UINT32_MAX for none).
  bool firstFrom(size_t at, uint32_t n, long from, uint32_t *out) const {
    // For records 5, 9 and 14, a start of 9 gives 9 and a start of 15 gives UINT32_MAX, as does an
    // empty list. A false return means a damaged block, not a missing record.
    uint32_t lo = 0, hi = n, v = 0;
    while (lo < hi) {
      const uint32_t mid = lo + (hi - lo) / 2;
      if (!word(at + static_cast<size_t>(mid) * 4, &v)) return false;
      if (static_cast<long>(v) < from)
        lo = mid + 1;
      else
        hi = mid;
    }
    if (lo == n) {
      *out = UINT32_MAX;
      return true;
    }
    return word(at + static_cast<size_t>(lo) * 4, out);
  }
  // Postcode row r, every byte of it in good blocks.
  bool postcodeRow(uint32_t r, IndexedPostcodeRow *out) const {
    // The last row takes its ends from the closing row, so reading one row ahead stays inside the
    // table.
    if (r >= rows) return false;
    uint32_t entry = 0, stop = 0, len = 0, nextEntry = 0, nextStop = 0;
    const size_t at = rowsAt + static_cast<size_t>(r) * kRowBytes;
    if (!word(at, &entry) || !word(at + 4, &stop) || !word(at + 8, &len) || !word(at + kRowBytes, &nextEntry) ||
        !word(at + kRowBytes + 4, &nextStop))
      return false;
    // The stored length must equal the number of entries between this row and the next, and both
    // ranges must be ascending and within their totals. Otherwise the pointers handed out below
    // could reach into another part of the data.
    if (len == kRowNotKept || len == 0 || entry > nextEntry || nextEntry > rowEntries || nextEntry - entry != len ||
        stop > nextStop || nextStop > rowStops)
      return false;
    const size_t entriesAt = rowEntriesAt + static_cast<size_t>(entry) * kRowEntryBytes;
    const size_t stopsFrom = rowStopsAt + static_cast<size_t>(stop) * 4;
    if (!good(entriesAt, static_cast<size_t>(len) * kRowEntryBytes)) return false;
    if (nextStop > stop && !good(stopsFrom, static_cast<size_t>(nextStop - stop) * 4)) return false;
    // The output is filled after the last check, so a refused row leaves it unchanged. The
    // pointers lead into the index data and are not copies.
    out->len = len;
    out->entries = data + entriesAt;
    out->stops = data + stopsFrom;
    out->stopCount = nextStop - stop;
    return true;
  }
};

const SearchIndex *indexOf(const datasetType *set) {
  if (!switchedOn(tuning.searchIndex) || !set || !set->snapshot || set->bacsHandle != set->snapshot->set.bacsHandle) return nullptr;
  const SearchIndex *x = derivedPart<SearchIndex>(set, DerivedPart::SearchIndex);
  return x && x->usable && !x->damaged.load(std::memory_order_relaxed) ? x : nullptr;
}

}  // namespace

// The answer can turn from true to false during a run, once a lookup meets a damaged block, so it
// does not guarantee that a later lookup succeeds.
bool hasSearchIndex(const datasetType *set) { return indexOf(set) != nullptr; }

// The caller passes its own number of directory rows, which must equal that of the index;
// otherwise the same row number could mean different rows. Rows count from 0.
bool indexedPostcodeRow(const datasetType *set, long rows, long row, IndexedPostcodeRow *out) {
  const SearchIndex *x = indexOf(set);
  if (!x || rows < 0 || static_cast<uint64_t>(rows) != x->rows || row < 0 || row >= rows) return false;
  return x->postcodeRow(static_cast<uint32_t>(row), out);
}

// The index can answer prefixes only, which is what a plain pattern is. An empty pattern would
// select the whole list of texts, so it is left to the scan.
bool indexableFreeText(const FreeText &t) {
  for (const LikePattern *p : {&t.byKey, &t.byText, &t.byNumber})
    if (!p->plain || p->len == 0) return false;
  return true;
}

namespace {

// The ranges of the free text's patterns in the index, and how many texts
// their union holds (nested or apart, as ranges of prefixes are).
bool findRanges(const SearchIndex *x, const FreeText &t, FreeTextRanges *r) {
  const LikePattern *patterns[kFreeTextPatterns] = {&t.byKey, &t.byText, &t.byNumber};
  for (int i = 0; i < kFreeTextPatterns; ++i)
    if (!x->prefix(patterns[i]->text, patterns[i]->len, &r->from[i], &r->to[i])) return false;
  uint32_t texts = 0;
  for (int i = 0; i < kFreeTextPatterns; ++i) {
    // Counted once: the first of the ranges that holds it counts it.
    uint32_t own = r->to[i] - r->from[i];
    for (int j = 0; j < i && own; ++j) {
      const uint32_t lo = std::max(r->from[i], r->from[j]), hi = std::min(r->to[i], r->to[j]);
      if (lo < hi) own -= hi - lo;
    }
    texts += own;
  }
  r->texts = texts;
  return true;
}

// The first of the `n` postings from data offset `at` that is `from` or
// more (n when none is).
bool lowerBound(const SearchIndex *x, size_t at, uint32_t n, long from, uint32_t *out) {
  uint32_t lo = 0, hi = n, v = 0;
  while (lo < hi) {
    const uint32_t mid = lo + (hi - lo) / 2;
    if (!x->word(at + static_cast<size_t>(mid) * 4, &v)) return false;
    if (static_cast<long>(v) < from)
      lo = mid + 1;
    else
      hi = mid;
  }
  *out = lo;
  return true;
}

// The postings of one text (or the stops) being merged, read in place a
// checked stretch at a time.
struct MergedList {
  size_t at;           // data offset of its first posting
  uint32_t next, end;  // the next to read, and the end
  uint32_t readable;   // postings before this one lie in checked blocks
  const uint8_t *postings;

  // Its next posting as a record number; false when a block is damaged.
  // UINT64_MAX when the list is spent.
  bool head(const SearchIndex *x, uint64_t *out) {
    if (next >= end) {
      *out = UINT64_MAX;
      return true;
    }
    if (next >= readable) {
      constexpr uint32_t kStretch = 256;
      const uint32_t n = std::min(kStretch, end - next);
      if (!x->good(at + static_cast<size_t>(next) * 4, static_cast<size_t>(n) * 4)) return false;
      readable = next + n;
      postings = x->data + at;
    }
    *out = static_cast<uint32_t>(le32(postings + static_cast<size_t>(next) * 4));
    return true;
  }
};

// Lists up to this many are merged by looking at every head; more through
// a heap.
constexpr size_t kFewLists = 8;

// Fills the cursor with the records from `from` on that the postings of
// the ranges' texts and the stops name, in ascending order, each once, as
// many as it holds; upTo is where the next of them would be (LONG_MAX: no
// more).  A list read out of order gives nothing below what was already
// taken, so the cursor only ever ascends.
bool refill(const SearchIndex *x, const FreeTextRanges &r, long from, qevFreeTextCursor *c) {
  MergedList lists[kMaxMergedTexts + 1];
  uint64_t heads[kMaxMergedTexts + 1];  // (record << 32) | list; for the heap, smallest on top
  size_t n = 0;
  const auto open = [&](size_t at, uint32_t count) -> bool {
    MergedList &l = lists[n];
    l = {at, 0, count, 0, nullptr};
    if (!lowerBound(x, at, count, from, &l.next)) return false;
    ++n;
    return true;
  };
  for (int i = 0; i < kFreeTextPatterns; ++i)
    for (uint32_t id = r.from[i]; id < r.to[i]; ++id) {
      bool counted = false;
      for (int j = 0; j < i; ++j) counted = counted || (id >= r.from[j] && id < r.to[j]);
      if (counted) continue;
      uint32_t a = 0, b = 0;
      if (n >= kMaxMergedTexts || !x->range(id, &a, &b) || !open(x->postingsAt + static_cast<size_t>(a) * 4, b - a))
        return false;
    }
  if (!open(x->stopsAt, x->stops)) return false;

  const bool few = n <= kFewLists;
  size_t inHeap = 0;
  const auto greater = [](uint64_t a, uint64_t b) { return a > b; };
  for (size_t i = 0; i < n; ++i) {
    uint64_t v = 0;
    if (!lists[i].head(x, &v)) return false;
    if (few)
      heads[i] = v;
    else if (v != UINT64_MAX)
      heads[inHeap++] = v << 32 | i;
  }
  if (!few) std::make_heap(heads, heads + inHeap, greater);

  c->count = 0;
  c->at = 0;
  c->from = from;
  c->upTo = LONG_MAX;
  long last = from - 1;
  for (;;) {
    // The smallest head, and its list.
    size_t list = 0;
    uint64_t record = UINT64_MAX;
    if (few) {
      for (size_t i = 0; i < n; ++i)
        if (heads[i] < record) {
          record = heads[i];
          list = i;
        }
    } else if (inHeap > 0) {
      std::pop_heap(heads, heads + inHeap, greater);
      record = heads[--inHeap] >> 32;
      list = static_cast<size_t>(heads[inHeap] & 0xFFFFFFFFu);
    }
    if (record == UINT64_MAX) break;
    if (static_cast<long>(record) > last) {
      if (c->count == QEV_FREE_TEXT_WINDOW) {
        c->upTo = static_cast<long>(record);
        break;
      }
      c->records[c->count++] = static_cast<unsigned int>(record);
      last = static_cast<long>(record);
    }
    ++lists[list].next;
    uint64_t v = 0;
    if (!lists[list].head(x, &v)) return false;
    if (few) {
      heads[list] = v;
    } else if (v != UINT64_MAX) {
      heads[inHeap++] = v << 32 | list;
      std::push_heap(heads, heads + inHeap, greater);
    }
  }
  return true;
}

}  // namespace

bool freeTextRanges(const datasetType *set, const FreeText &t) {
  const SearchIndex *x = indexOf(set);
  if (!x) return false;
  FreeTextRanges &r = t.ranges;
  const uint64_t serial = set->snapshot->serial;
  if (r.serial != serial) {
    r = FreeTextRanges{};
    r.serial = serial;
    r.usable = indexableFreeText(t) && findRanges(x, t, &r);
  }
  return r.usable;
}

bool nextIndexedCandidate(qevFreeTextCursor *c, const datasetType *set, const FreeText &t, long from, long *next) {
  // The cursor answers while the scan asks within its window: it holds what
  // the index said, from blocks already checked.
  const qevSnapshot *snapshot = set ? set->snapshot : nullptr;
  long start = from;
  if (snapshot && c->serial == snapshot->serial && c->serial != 0 && c->generation == t.generation &&
      set->bacsHandle == snapshot->set.bacsHandle && from >= c->from && from < c->upTo &&
      switchedOn(tuning.freeTextWindow)) {
    while (c->at < c->count && static_cast<long>(c->records[c->at]) < from) ++c->at;
    c->from = from;
    if (c->at < c->count || c->upTo == LONG_MAX) {
      *next = c->at < c->count ? static_cast<long>(c->records[c->at]) : LONG_MAX;
      return true;
    }
    start = c->upTo;  // nothing is left below it: the next window begins there
  }
  if (!freeTextRanges(set, t) || t.ranges.texts > kMaxMergedTexts) return false;
  const SearchIndex *x = indexOf(set);
  const uint64_t serial = snapshot->serial;
  c->serial = 0;
  if (!refill(x, t.ranges, start, c)) return false;
  c->from = from;
  c->serial = serial;
  c->generation = t.generation;
  *next = c->count > 0 ? static_cast<long>(c->records[0]) : LONG_MAX;
  return true;
}

bool findIndexSection(const datasetType *set, IndexSectionId id, IndexSection *out) {
  const SearchIndex *x = indexOf(set);
  if (!x) return false;
  for (size_t i = 0; i < x->sectionCount; ++i)
    if (x->sections[i].id == static_cast<uint32_t>(id)) {
      *out = {x, x->sections[i].at, x->sections[i].bytes, x->data, x->blockState};
      return true;
    }
  return false;
}

const uint8_t *checkedSectionBytes(const IndexSection &section, size_t at, size_t n) {
  const SearchIndex *x = static_cast<const SearchIndex *>(section.index);
  if (!x || at > section.bytes || n > section.bytes - at || !x->good(section.at + at, n)) return nullptr;
  return x->data + section.at + at;
}

uint32_t indexTextCount(const IndexSection &section) {
  const SearchIndex *x = static_cast<const SearchIndex *>(section.index);
  return x ? x->texts : 0;
}

const char *indexTextById(const IndexSection &section, uint32_t id) {
  const SearchIndex *x = static_cast<const SearchIndex *>(section.index);
  uint32_t at = 0;
  if (!x || id >= x->texts || !x->word(static_cast<size_t>(id) * 8, &at) || at >= x->pool) return nullptr;
  // The pool ends with a terminator, so the length is found within it; then
  // the blocks the text lies in are checked.
  const char *text = reinterpret_cast<const char *>(x->data + x->poolAt + at);
  const size_t len = strnlen(text, x->pool - at);
  return x->good(x->poolAt + at, len + 1) ? text : nullptr;
}

bool searchIndexWhole(const datasetType *set) {
  const SearchIndex *x = indexOf(set);
  return x && x->good(0, x->dataSize);
}

}  // namespace qev
