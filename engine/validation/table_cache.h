// Shared pieces of the validation tables: the numeric value of a sort-code
// text, an index over ranges that answers "the first row at or after row r
// whose range holds v", the bounds of a table's rows, and the decoded rows
// each table keeps in the snapshot of its data set.
#ifndef QEV_VALIDATION_TABLE_CACHE_H
#define QEV_VALIDATION_TABLE_CACHE_H

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "../format/records.h"
#include "../engine_limits.h"
#include "qevbank.h"

namespace qev {

// The number at the start of `text` as the C library's atol reads it
// (leading white space, a sign, decimal digits), saturating instead of
// overflowing.  A null text reads as 0.
int64_t leadingNumber(const char *text);

// Decoded tables with more rows than these are not kept (the published
// tables have about 1,200, 21 and 100): the lookups then read the file row
// by row, still bounded by its size.
// kMaxCachedRows: weight and substitution rows; kMaxCachedBuildingRows:
// building-society rows, kept presented (both in engine_limits.h).

// Ranges from..to (inclusive) of rows numbered 0..n-1 in file order.  A row
// whose from is above its to holds nothing.
class RangeIndex {
 public:
  // Builds the index over `ranges`; when the ranges overlap so much that the
  // index would grow past a few entries a row, lookups walk the rows instead.
  void build(const std::vector<std::pair<int64_t, int64_t>> &ranges);
  // The first row numbered `from` or more whose range holds v, or -1.
  int64_t first(int64_t v, int64_t from) const;
  void clear();

 private:
  std::vector<std::pair<int64_t, int64_t>> ranges_;
  bool walk_ = false;
  std::vector<int64_t> points_;    // sorted segment starts
  std::vector<uint32_t> starts_;   // per segment, its first entry; one more at the end
  std::vector<uint32_t> entries_;  // rows covering each segment, ascending
  // For sort-code values 0..999999: per hundred, the segment holding its
  // first value plus one (0: before every segment), so a lookup steps from
  // there instead of searching.
  std::vector<uint32_t> hundreds_;
  int64_t segmentOf(int64_t v) const;  // -1 before the first segment
};

// Rows of `rowSize` bytes numbered from 1 lie at (n - 1) * rowSize: the last
// row number that lies wholly inside the file.
int64_t lastWholeRow(const datasetType *set, int64_t rowSize);

// The last row number, counted from 1 as above, of a table whose first row
// is `first`: the rows must lie wholly inside the file and before whatever
// the data set places after the table's start (the nearest other
// validation table, the extension area or the tail), so that a corrupt row
// count never reads the bytes of what follows as rows.  Below `first` when
// not even the first row fits.
int64_t lastTableRow(const datasetType *set, int64_t first, int64_t rowSize);

// The last row number to examine of a table whose header gives rows
// `first` to `last` of `rowSize` bytes: never past what the table can hold
// (lastTableRow), whatever the count claims.  `last` as it is when first is
// below 1.
int64_t lastRowWithin(const datasetType *set, int64_t first, int64_t last, int64_t rowSize);

// The decoded rows of one validation table, built once in the snapshot of
// its data set: rows[i] is row number firstRow + i.  A table of more rows
// than can be kept is read from the file instead (scanFile).
template <class Row>
struct DecodedRows {
  bool scanFile = false;  // too many rows to keep
  int64_t first = 0, last = 0;  // the rows asked for
  int64_t firstRow = 0;   // row number of rows[0]
  std::vector<Row> rows;
  RangeIndex index;       // over the rows' sort-code ranges, for tables that have them

  // The rows, when they were decoded for rows first to last (what the
  // caller's header gives), or null: the caller then reads the file.
  const DecodedRows *keptFor(int64_t f, int64_t l) const {
    return scanFile || f != first || l != last ? nullptr : this;
  }

  // For a table of fixed-size rows: decodes rows f (1 at least) to l that lie
  // wholly inside "bacsi.qev", with decode(file, n, &row) for row number n,
  // or marks the table for reading from the file when there are more than
  // maxRows.
  template <class Decode>
  void fill(const datasetType &set, int64_t f, int64_t l, int64_t rowSize, int64_t maxRows, Decode decode) {
    first = f;
    last = l;
    firstRow = f < 1 ? 1 : f;
    const int64_t whole = lastWholeRow(&set, rowSize);
    const int64_t end = l > whole ? whole : l;
    const int64_t count = end >= firstRow ? end - firstRow + 1 : 0;
    if (count > maxRows) {
      scanFile = true;
      return;
    }
    rows.resize(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i) decode(set.bacsiHandle, firstRow + i, &rows[static_cast<size_t>(i)]);
  }

  // Indexes the rows by range(row), a pair of sort codes from..to.
  template <class Range>
  void indexBy(Range range) {
    std::vector<std::pair<int64_t, int64_t>> ranges;
    ranges.reserve(rows.size());
    for (const Row &row : rows) ranges.push_back(range(row));
    index.build(ranges);
  }
};

}  // namespace qev

#endif
