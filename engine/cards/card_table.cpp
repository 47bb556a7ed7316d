// Reading the card number range table, bounded by the file at every step.
//
// The table is decoded once per snapshot, into its groups and the
// elementary intervals of its ranges, each with the group that decides it,
// so that a BIN is found by a binary search; a data set record without a
// snapshot, or a table too large to keep, is scanned from the file.
#include "card_table.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <vector>

#include "../format/reader.h"
#include "../format/snapshot.h"
#include "../tuning.h"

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

bool firstWordIsFirstType(const qevDataFile *file, int64_t offset) {
  const uint8_t *p = fileSpan(file, offset, 2);
  return p && le16(p) == kFirstCardType;
}

constexpr int32_t kNoGroup = -1;

// The ranges as elementary intervals: interval i runs from starts[i] up to
// the next start, and every BIN in it is decided by group groupOf[i] (or by
// none), the group of the first range in file order that holds it.  Built
// by a sweep over the interval ends, with the ranges open at each end kept
// in a heap by their place in the file.
void buildIntervals(const std::vector<CardRange> &ranges, std::vector<int32_t> *starts, std::vector<int32_t> *groupOf) {
  std::vector<int64_t> ends;
  std::vector<uint32_t> byFrom;  // ranges that hold a BIN, by their first one
  for (uint32_t i = 0; i < ranges.size(); ++i) {
    if (ranges[i].from > ranges[i].to) continue;
    byFrom.push_back(i);
    ends.push_back(ranges[i].from);
    ends.push_back(int64_t{ranges[i].to} + 1);
  }
  std::sort(ends.begin(), ends.end());
  ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
  std::stable_sort(byFrom.begin(), byFrom.end(),
                   [&](uint32_t a, uint32_t b) { return ranges[a].from < ranges[b].from; });
  // A min-heap of file positions: the first range in file order on top.
  std::vector<uint32_t> open;
  auto later = [](uint32_t a, uint32_t b) { return a > b; };
  size_t next = 0;
  // Every BIN lies in an interval: the first, of no group, runs up to the
  // first range.
  starts->push_back(INT32_MIN);
  groupOf->push_back(kNoGroup);
  for (const int64_t at : ends) {
    if (at > INT32_MAX) break;  // beyond every BIN
    while (next < byFrom.size() && ranges[byFrom[next]].from <= at) {
      open.push_back(byFrom[next++]);
      std::push_heap(open.begin(), open.end(), later);
    }
    while (!open.empty() && ranges[open.front()].to < at) {
      std::pop_heap(open.begin(), open.end(), later);
      open.pop_back();
    }
    const int32_t group = open.empty() ? kNoGroup : static_cast<int32_t>(ranges[open.front()].group);
    if (groupOf->back() == group) continue;  // the same answer goes on
    if (starts->back() == at) {  // the first range begins at the least BIN
      groupOf->back() = group;
      continue;
    }
    starts->push_back(static_cast<int32_t>(at));
    groupOf->push_back(group);
  }
}

// BINs from 0 to 999,999 (six digits) are first narrowed by their
// thousands: the interval that holds the first BIN of each thousand.
constexpr int32_t kBinsABucket = 1000;
constexpr int32_t kBuckets = 1000;

}  // namespace

// The table decoded once in the snapshot, from the position its header
// gives.  A table too large to keep (or one that changes between the
// counting and the filling walk), and one whose first word says there is no
// table, are read from the file instead.
struct CardTable : Derived {
  int64_t offset;
  bool present = false;  // its first word is the first card type
  bool scanFile = false;
  std::vector<CardGroup> groups;
  std::vector<int32_t> starts, groupOf;
  uint32_t bucketFirst[kBuckets + 1];

  explicit CardTable(const datasetType &set) : offset(tableOffset(&set)) {
    decodes.fetch_add(1, std::memory_order_relaxed);
    present = firstWordIsFirstType(set.bacsiHandle, offset);
    if (!present) return;  // no table: nothing is looked up in it
    CountVisitor count;
    const size_t byteCount = walkCardTable(set.bacsiHandle, offset, count);
    if (byteCount > kCardTableCacheBytes) {
      scanFile = true;
      return;
    }
    std::vector<CardRange> ranges(count.ranges);
    groups.resize(count.groups);
    FillVisitor fill{groups.data(), ranges.data(), count.groups, count.ranges};
    walkCardTable(set.bacsiHandle, offset, fill);
    if (fill.rangeCount != count.ranges || fill.groupCount != count.groups) {
      scanFile = true;
      return;
    }
    buildIntervals(ranges, &starts, &groupOf);
    for (int32_t b = 0; b <= kBuckets; ++b) bucketFirst[b] = intervalOf(b * kBinsABucket, 0, starts.size());
  }

  // The interval that holds `bin`, searched among [first, end) (which holds
  // it), by a search without branches on the data.
  uint32_t intervalOf(int32_t bin, size_t first, size_t end) const {
    const int32_t *base = starts.data() + first;
    size_t n = end - first;
    while (n > 1) {
      const size_t half = n / 2;
      base = base[half] <= bin ? base + half : base;
      n -= half;
    }
    return static_cast<uint32_t>(base - starts.data());
  }

  // The group that decides `bin`, or null.
  const CardGroup *groupOfBin(int32_t bin) const {
    uint32_t i;
    if (bin >= 0 && bin < kBuckets * kBinsABucket) {
      const int32_t b = bin / kBinsABucket;
      i = intervalOf(bin, bucketFirst[b], bucketFirst[b + 1] + 1);
    } else {
      i = intervalOf(bin, 0, starts.size());
    }
    const int32_t g = groupOf[i];
    return g == kNoGroup ? nullptr : &groups[static_cast<size_t>(g)];
  }
};

namespace {

const CardTable *decoded(const datasetType *set, int64_t offset) {
  const CardTable *t = derivedPart<CardTable>(set, DerivedPart::CardTable);
  return t && t->present && !t->scanFile && t->offset == offset ? t : nullptr;
}

}  // namespace

bool cardTablePresent(const datasetType *set) {
  if (!set || set->validationBINRanges < kNoCardTableBelow) return false;
  const int64_t offset = tableOffset(set);
  if (decoded(set, offset)) return true;
  return firstWordIsFirstType(set->bacsiHandle, offset);
}

bool findCardRange(const datasetType *set, int32_t bin, CardGroup *group) {
  if (!set || set->validationBINRanges < kNoCardTableBelow) return false;
  const int64_t offset = tableOffset(set);
  const CardTable *table = switchedOn(tuning.cardIntervals) ? decoded(set, offset) : nullptr;
  if (table) {
    const CardGroup *g = table->groupOfBin(bin);
    if (g) *group = *g;
    return g != nullptr;
  }
  MatchVisitor match;
  match.bin = bin;
  std::memset(&match.current, 0, sizeof match.current);
  walkCardTable(set->bacsiHandle, offset, match);
  if (match.found) *group = match.current;
  return match.found;
}

const CardTable *keptCardTable(const datasetType *set) {
  if (!set || set->validationBINRanges < kNoCardTableBelow || !switchedOn(tuning.cardIntervals)) return nullptr;
  return decoded(set, tableOffset(set));
}

const CardGroup *keptCardGroup(const CardTable *table, int32_t bin) { return table->groupOfBin(bin); }

unsigned long cardTableDecodes() { return decodes.load(std::memory_order_relaxed); }

}  // namespace qev
