/*
 * Reads sort-code text as numbers, finds the rows whose range holds a number, and works out how
 * far a table's rows may run. A range index must be built before it is asked: build cuts the
 * number line where a range starts or has just ended and lists the rows covering each segment, so
 * a lookup finds the segment, then searches its list. With heavy overlap only the ranges are kept
 * and lookups walk them. The row bounds come from file sizes and the data set's start positions.
 */
#include "table_cache.h"

#include <algorithm>
#include <cstring>

#include "../format/datafiles.h"
#include "../format/reader.h"
#include "../core/engine_state.h"
#include "building_society.h"
#include "modulus.h"

namespace qev {

int64_t leadingNumber(const char *text) {
  if (!text) return 0;
  const unsigned char *p = reinterpret_cast<const unsigned char *>(text);
  // The usual text: a sort code of six digits.
  auto digit = [p](int i) { return static_cast<unsigned>(p[i]) - '0'; };
  // A character below '0' wraps to a huge unsigned value, so one comparison rejects both sides.
  // The chain stops at the first non-digit, the NUL included, so a shorter text is not read past
  // its end.
  if (digit(0) < 10 && digit(1) < 10 && digit(2) < 10 && digit(3) < 10 && digit(4) < 10 && digit(5) < 10 &&
      p[6] == '\0')
    return static_cast<int64_t>(((((digit(0) * 10 + digit(1)) * 10 + digit(2)) * 10 + digit(3)) * 10 + digit(4)) * 10 +
                                digit(5));
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  constexpr int64_t kLimit = INT64_MAX / 10 - 10;
  int64_t v = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    // Below the limit, ten times v plus 9 still fits. Once v reaches it, further digits are passed
    // over, so negating v cannot overflow either.
    if (v < kLimit) v = v * 10 + (*p - '0');
  }
  return negative ? -v : v;
}

namespace {

// Sort codes as numbers run from 0 to 999999; a range index keeps a start
// for each hundred of them.
constexpr int64_t kSortCodeValues = 1000000;
constexpr int64_t kHundred = 100;
constexpr int64_t kHundreds = kSortCodeValues / kHundred;
// Entries a range index may hold before lookups walk the rows instead: a
// few a row.
constexpr size_t kEntriesPerRow = 4;
constexpr size_t kSpareEntries = 64;

}  // namespace

void RangeIndex::clear() { *this = RangeIndex(); }

// Ranges 10..20 and 15..30 give the points 10, 15, 21 and 31. Row 0 covers segments 0 and 1, row 1
// covers 1 and 2, so starts_ becomes 0, 1, 3, 4, 4 and entries_ 0, 0, 1, 1.
void RangeIndex::build(const std::vector<std::pair<int64_t, int64_t>> &ranges) {
  clear();
  ranges_ = ranges;
  for (const auto &r : ranges_) {
    // Reversed ranges must be skipped alike in all three passes, since the counts size the slots
    // the last pass fills.
    if (r.first > r.second) continue;
    points_.push_back(r.first);
    points_.push_back(r.second + 1);
  }
  std::sort(points_.begin(), points_.end());
  points_.erase(std::unique(points_.begin(), points_.end()), points_.end());
  if (points_.empty()) return;

  // Count the entries of each segment first, giving up on heavy overlap.
  const size_t segments = points_.size();
  const size_t cap = kEntriesPerRow * ranges_.size() + kSpareEntries;
  std::vector<uint32_t> counts(segments + 1, 0);
  size_t total = 0;
  for (const auto &r : ranges_) {
    if (r.first > r.second) continue;
    const size_t lo = static_cast<size_t>(std::lower_bound(points_.begin(), points_.end(), r.first) - points_.begin());
    const size_t hi =
        static_cast<size_t>(std::lower_bound(points_.begin(), points_.end(), r.second + 1) - points_.begin());
    total += hi - lo;
    // Tested before the counting loop, so heavy overlap costs no more than the cap. Row numbers
    // are stored in 32 bits, hence the second test.
    if (total > cap || ranges_.size() > UINT32_MAX) {
      points_.clear();
      walk_ = true;
      return;
    }
    for (size_t k = lo; k < hi; ++k) ++counts[k];
  }
  starts_.assign(segments + 1, 0);
  for (size_t k = 0; k < segments; ++k) starts_[k + 1] = starts_[k] + counts[k];
  entries_.assign(total, 0);
  std::vector<uint32_t> fill(starts_.begin(), starts_.end() - 1);
  // Taking the rows in file order leaves each segment's entries ascending, which the binary search
  // in first needs.
  for (size_t i = 0; i < ranges_.size(); ++i) {
    const auto &r = ranges_[i];
    if (r.first > r.second) continue;
    const size_t lo = static_cast<size_t>(std::lower_bound(points_.begin(), points_.end(), r.first) - points_.begin());
    const size_t hi =
        static_cast<size_t>(std::lower_bound(points_.begin(), points_.end(), r.second + 1) - points_.begin());
    for (size_t k = lo; k < hi; ++k) entries_[fill[k]++] = static_cast<uint32_t>(i);
  }
  hundreds_.assign(kHundreds, 0);
  size_t k = 0;  // segments starting at or below the hundred's first value
  for (int64_t h = 0; h < kHundreds; ++h) {
    while (k < points_.size() && points_[k] <= h * kHundred) ++k;
    hundreds_[static_cast<size_t>(h)] = static_cast<uint32_t>(k);
  }
}

// Counts the points at or below v, less one. With points 10, 15, 21 and 31, the value 18 starts
// from 0, steps past two points and gives segment 1.
int64_t RangeIndex::segmentOf(int64_t v) const {
  if (v >= 0 && v < kSortCodeValues && !hundreds_.empty()) {
    size_t k = hundreds_[static_cast<size_t>(v / kHundred)];
    while (k < points_.size() && points_[k] <= v) ++k;
    return static_cast<int64_t>(k) - 1;
  }
  auto seg = std::upper_bound(points_.begin(), points_.end(), v);
  return static_cast<int64_t>(seg - points_.begin()) - 1;
}

int64_t RangeIndex::first(int64_t v, int64_t from) const {
  if (from < 0) from = 0;
  if (walk_) {
    for (size_t i = static_cast<size_t>(from); i < ranges_.size(); ++i)
      if (ranges_[i].first <= v && v <= ranges_[i].second) return static_cast<int64_t>(i);
    return -1;
  }
  const int64_t segment = segmentOf(v);
  if (segment < 0) return -1;
  const size_t k = static_cast<size_t>(segment);
  const uint32_t *b = entries_.data() + starts_[k], *e = entries_.data() + starts_[k + 1];
  // A larger start would wrap in the cast, 4294967296 becoming 0, and report early rows again.
  if (from > static_cast<int64_t>(UINT32_MAX)) return -1;
  const uint32_t *hit = std::lower_bound(b, e, static_cast<uint32_t>(from));
  return hit == e ? -1 : static_cast<int64_t>(*hit);
}

int64_t lastWholeRow(const datasetType *set, int64_t rowSize) {
  if (!set || rowSize <= 0) return 0;
  return static_cast<int64_t>(fileSize(set->bacsiHandle)) / rowSize;
}

int64_t lastTableRow(const datasetType *set, int64_t first, int64_t rowSize) {
  if (!set || rowSize <= 0 || first < 1) return 0;
  const int64_t start = (first - 1) * rowSize;
  int64_t limit = static_cast<int64_t>(fileSize(set->bacsiHandle));
  long version = 0;
  if (readLong(set->bacsHandle, 0, &version) && version >= kTailFormatVersion) limit -= kTailSize;
  // Byte offsets of what the header and tail place in "bacsi.qev".
  const int64_t starts[] = {
      (static_cast<int64_t>(set->validationCodeStart) - 1) * kWeightRowSize,
      (static_cast<int64_t>(set->validationRedirectStart) - 1) * kSubstitutionRowSize,
      (static_cast<int64_t>(set->validationBuildingStart) - 1) * kBuildingRowSize,
      static_cast<int64_t>(set->ibanCountry) - 1,
      static_cast<int64_t>(set->validationBINRanges) - 1,
      static_cast<int64_t>(set->crushRec2Pos) - 1,
  };
  // A start at or before this table's own is no bound. That drops the table itself and positions
  // of 0, which come out negative.
  for (int64_t at : starts)
    if (at > start && at < limit) limit = at;
  // With first 11 and rows of 20 bytes the table starts at 200; a limit of 290 leaves 90 bytes, so
  // four whole rows, the last being 14.
  return limit > start ? first - 1 + (limit - start) / rowSize : first - 1;
}

int64_t lastRowWithin(const datasetType *set, int64_t first, int64_t last, int64_t rowSize) {
  if (first < 1) return last;
  const int64_t fits = lastTableRow(set, first, rowSize);
  return last > fits ? fits : last;
}


}  // namespace qev
