// Reading the card number range table, bounded by the file at every step.
//
// The table is decoded once per snapshot (ranges in scan order and their
// groups); a data set record without a snapshot, or a table too large to
// keep, is scanned from the file.
#include "card_table.h"

#include <atomic>
#include <cstring>
#include <vector>

#include "../format/reader.h"
#include "../format/snapshot.h"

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

std::atomic<unsigned long> decodes{0};

int64_t tableOffset(const datasetType *set) { return static_cast<int64_t>(set->validationBINRanges) - 1; }

// The table decoded once in the snapshot, from the position its header
// gives.  A table too large to keep (or one that changes between the
// counting and the filling walk) is scanned from the file instead.
struct CardRows : Derived {
  int64_t offset;
  bool scanFile = false;
  std::vector<CardRange> ranges;
  std::vector<CardGroup> groups;

  explicit CardRows(const datasetType &set) : offset(tableOffset(&set)) {
    decodes.fetch_add(1, std::memory_order_relaxed);
    CountVisitor count;
    const size_t byteCount = walkCardTable(set.bacsiHandle, offset, count);
    if (byteCount > kCardTableCacheBytes) {
      scanFile = true;
      return;
    }
    ranges.resize(count.ranges);
    groups.resize(count.groups);
    FillVisitor fill{groups.data(), ranges.data(), count.groups, count.ranges};
    walkCardTable(set.bacsiHandle, offset, fill);
    if (fill.rangeCount != count.ranges || fill.groupCount != count.groups) scanFile = true;
  }
};

const CardRows *decoded(const datasetType *set, int64_t offset) {
  const CardRows *t = derivedPart<CardRows>(set, DerivedPart::CardTable);
  return t && !t->scanFile && t->offset == offset ? t : nullptr;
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
  if (const CardRows *table = decoded(set, offset)) {
    for (const CardRange &r : table->ranges) {
      if (r.from <= bin && bin <= r.to) {
        *group = table->groups[r.group];
        return true;
      }
    }
    return false;
  }
  MatchVisitor match;
  match.bin = bin;
  std::memset(&match.current, 0, sizeof match.current);
  walkCardTable(set->bacsiHandle, offset, match);
  if (match.found) *group = match.current;
  return match.found;
}

unsigned long cardTableDecodes() { return decodes.load(std::memory_order_relaxed); }

}  // namespace qev
