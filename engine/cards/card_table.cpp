// Reading the card number range table, bounded by the file at every step.
//
// The table is decoded once per data set into one heap block (ranges in scan
// order, their groups, and a copy of the bytes decoded).  Before the kept
// table is used its bytes are compared with the file, so a data set that was
// replaced under the same identity stamp is decoded again, never answered
// from a stale table.
#include "card_table.h"

#include <cstdlib>
#include <cstring>

#include "../dataset/reader.h"

namespace qev {

namespace {

struct CardRange {
  int32_t from, to;
  uint32_t group;  // index into the groups
};

// Walks the table from `start`, handing each group and then each of its
// ranges to `visit` in file order.  Stops at the end word, at a read that
// would leave the file, at a group with more than nine lengths, or when
// visit.range returns true.  Returns the number of bytes read.
template <class Visitor>
size_t walkCardTable(const qevDataFile *file, int64_t start, Visitor &visit) {
  int64_t pos = start;
  // Every group reads at least two bytes, so the file size bounds the loop.
  for (size_t groups = 0; groups <= fileSize(file) / 2; ++groups) {
    const uint8_t *p = fileSpan(file, pos, 2);
    if (!p) break;
    pos += 2;
    CardGroup g;
    std::memset(&g, 0, sizeof g);
    g.cardType = le16(p);
    if (g.cardType == -1) break;
    bool lengthsEnded = false;
    while ((p = fileSpan(file, pos, 2)) != nullptr) {
      pos += 2;
      const int16_t length = le16(p);
      if (length == -1) {
        lengthsEnded = true;
        break;
      }
      if (g.lengthCount == kMaxCardLengths) break;  // a tenth length: not a table
      g.lengths[g.lengthCount++] = length;
    }
    if (!lengthsEnded) break;
    visit.group(g);
    for (;;) {
      p = fileSpan(file, pos, 4);
      if (!p) return static_cast<size_t>(pos - start);
      const int32_t from = le32(p);
      pos += 4;
      if (from == -1) break;
      p = fileSpan(file, pos, 4);
      if (!p) return static_cast<size_t>(pos - start);
      pos += 4;
      if (visit.range(from, le32(p))) return static_cast<size_t>(pos - start);
    }
  }
  return static_cast<size_t>(pos - start);
}

// Counts what a walk finds.
struct CountVisitor {
  size_t groups = 0, ranges = 0;
  void group(const CardGroup &) { ++groups; }
  bool range(int32_t, int32_t) {
    ++ranges;
    return false;
  }
};

// Stores what a walk finds into arrays sized by a CountVisitor.
struct FillVisitor {
  CardGroup *groups;
  CardRange *ranges;
  size_t groupCap, rangeCap;
  size_t groupCount = 0, rangeCount = 0;
  void group(const CardGroup &g) {
    if (groupCount < groupCap) groups[groupCount] = g;
    ++groupCount;
  }
  bool range(int32_t from, int32_t to) {
    if (groupCount == 0 || groupCount > groupCap || rangeCount >= rangeCap) return true;
    ranges[rangeCount++] = CardRange{from, to, static_cast<uint32_t>(groupCount - 1)};
    return false;
  }
};

// Stops at the first range that holds `bin`.
struct MatchVisitor {
  int32_t bin;
  CardGroup current;
  bool found = false;
  void group(const CardGroup &g) { current = g; }
  bool range(int32_t from, int32_t to) {
    found = from <= bin && bin <= to;
    return found;
  }
};

// The decoded table of one data set.
struct CardTableCache {
  // Which table this is.
  const qevDataFile *file = nullptr;
  uint32_t uniqueId = 0;
  int64_t offset = -1;
  size_t fileSize = 0;
  // The table was too large to keep: scan the file instead.
  bool scanFile = false;
  // One heap block: the ranges, the groups, and the bytes they came from.
  void *block = nullptr;
  const CardRange *ranges = nullptr;
  size_t rangeCount = 0;
  const CardGroup *groups = nullptr;
  size_t groupCount = 0;
  const uint8_t *bytes = nullptr;
  size_t byteCount = 0;
};

CardTableCache cache;
#ifdef QEV_TESTING
unsigned long decodes = 0;
#endif

int64_t tableOffset(const datasetType *set) { return static_cast<int64_t>(set->validationBINRanges) - 1; }

bool cacheHolds(const datasetType *set, int64_t offset) {
  if (cache.file != set->bacsiHandle || cache.uniqueId != set->uniqueId || cache.offset != offset ||
      cache.fileSize != fileSize(set->bacsiHandle))
    return false;
  if (cache.scanFile) return true;
  if (!cache.block) return false;
  const uint8_t *now = fileSpan(set->bacsiHandle, offset, cache.byteCount);
  return now && std::memcmp(now, cache.bytes, cache.byteCount) == 0;
}

// Decodes the table of `set` into the cache.  False when it cannot be kept
// (too large, or no memory): the caller then scans the file.
bool decodeIntoCache(const datasetType *set, int64_t offset) {
  dropCardTableCache();
#ifdef QEV_TESTING
  ++decodes;
#endif
  cache.file = set->bacsiHandle;
  cache.uniqueId = set->uniqueId;
  cache.offset = offset;
  cache.fileSize = fileSize(set->bacsiHandle);

  CountVisitor count;
  const size_t byteCount = walkCardTable(set->bacsiHandle, offset, count);
  if (byteCount > kCardTableCacheBytes) {
    cache.scanFile = true;
    return false;
  }
  // Small enough that none of these sizes can overflow.
  const size_t rangeBytes = count.ranges * sizeof(CardRange);
  const size_t groupBytes = count.groups * sizeof(CardGroup);
  uint8_t *block = static_cast<uint8_t *>(std::malloc(rangeBytes + groupBytes + byteCount + 1));
  if (!block) {
    cache.file = nullptr;
    return false;
  }
  CardRange *ranges = reinterpret_cast<CardRange *>(block);
  CardGroup *groups = reinterpret_cast<CardGroup *>(block + rangeBytes);
  uint8_t *bytes = block + rangeBytes + groupBytes;
  FillVisitor fill{groups, ranges, count.groups, count.ranges};
  walkCardTable(set->bacsiHandle, offset, fill);
  // The second walk must meet what the first counted, and the bytes must
  // still be there; otherwise keep nothing and let the caller scan the file.
  const uint8_t *source = byteCount ? fileSpan(set->bacsiHandle, offset, byteCount) : nullptr;
  if ((byteCount && !source) || fill.rangeCount != count.ranges || fill.groupCount != count.groups) {
    std::free(block);
    cache.file = nullptr;
    return false;
  }
  if (byteCount) std::memcpy(bytes, source, byteCount);

  cache.block = block;
  cache.ranges = ranges;
  cache.rangeCount = fill.rangeCount;
  cache.groups = groups;
  cache.groupCount = fill.groupCount < count.groups ? fill.groupCount : count.groups;
  cache.bytes = bytes;
  cache.byteCount = byteCount;
  return true;
}

}  // namespace

bool cardTablePresent(const datasetType *set) {
  if (!set || set->validationBINRanges < kNoCardTableBelow) return false;
  const uint8_t *p = fileSpan(set->bacsiHandle, tableOffset(set), 2);
  return p && le16(p) == kFirstCardType;
}

bool findCardRange(const datasetType *set, int32_t bin, CardGroup *group) {
  if (!set || set->validationBINRanges < kNoCardTableBelow) return false;
  const int64_t offset = tableOffset(set);
  if (cacheHolds(set, offset) || decodeIntoCache(set, offset)) {
    if (!cache.scanFile) {
      for (size_t i = 0; i < cache.rangeCount; ++i) {
        const CardRange &r = cache.ranges[i];
        if (r.from <= bin && bin <= r.to) {
          *group = cache.groups[r.group];
          return true;
        }
      }
      return false;
    }
  }
  MatchVisitor match;
  match.bin = bin;
  std::memset(&match.current, 0, sizeof match.current);
  walkCardTable(set->bacsiHandle, offset, match);
  if (match.found) *group = match.current;
  return match.found;
}

#ifdef QEV_TESTING
unsigned long cardTableDecodes() { return decodes; }
#endif

void dropCardTableCache() {
  std::free(cache.block);
  cache = CardTableCache();
}

}  // namespace qev
