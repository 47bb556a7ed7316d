// The search index shipped beside a data set, in the file "bacsx.qev"
// (kSearchIndexFile, ../dataset/datafiles.h).
//
// The free-text test compares a plain search text with the start of each of
// a record's texts (field keys, the joined telephone number, the renderings
// of its numbers).  The index holds every such text of every record once,
// sorted, each with the ascending record numbers that have it, so the
// records a plain text can match are the postings of one range of the
// sorted texts.  qevbuild writes the file beside the pair it compiles; the
// engine maps it and reads it in place.
//
// Layout (little-endian, read byte by byte):
//   0   "QEVSIDX1"
//   8   u32 format (3)      12  u32 header bytes (96)
//   16  u32 size of "bacs.qev"     20  u32 size of "bacsi.qev"
//   24  32 bytes: identity of the pair (search_index_format.h)
//   56  32 bytes: BLAKE2b-256 of the counts and the block table
//   88  u32 records of "bacs.qev"   92  u32 0
//   96  u32 texts S, postings P, pool bytes B, stops T, postcode rows R,
//       row entries E, row stops Q, block size (4096), blocks N
//   132 u32 sections K (at most 15), then 15 slots of (u32 id, u32 offset
//       in the data, u32 bytes), the first K used (search_index_format.h)
//   316 N u32: the CRC-32 of each block of the data that follows
//   then the data: S + 1 entries of (u32 text offset in the pool, u32 first
//   posting), entry S being (B, P); P u32 record numbers; T u32 stops
//   (records a scan must test itself: the version record and end markers);
//   R + 1 postcode rows of (u32 first entry, u32 first stop, u32 candidates),
//   row R being (E, Q, 0), a row the walk cannot keep having 0xFFFFFFFF
//   candidates; E entries of a 16-byte postcode key and a u32 position, each
//   row's in key order; Q u32 stop positions, each row's ascending; B bytes
//   of NUL-terminated texts; then the K sections, each where its slot says.
//   The file ends with the last section (or the pool).
// The postcode rows are the rows of the postcode directory as its walk
// reads them (postcode_jump.h): with them a postcode search finds its
// candidates without reading the records of the area.
// Opening checks the header, the hash and the identity; each block is
// checked when a search first reads it, so a first search reads only the
// few blocks it needs.
//
// The identity binds the index to the pair it was built from without
// reading either file whole: both sizes, the header directory and direct
// index and the tail of "bacsi.qev", and of "bacs.qev" its version record,
// its last two records and 64 records spread evenly over it.
#ifndef QEV_SEARCH_SEARCH_INDEX_H
#define QEV_SEARCH_SEARCH_INDEX_H

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "../core/engine_state.h"
#include "../format/records.h"
#include "search_index_format.h"

namespace qev {

// Postcode row `row` of a directory of `rows` rows, as the index keeps it,
// every byte of it checked: `len` candidates, `stopCount` u32 stop
// positions at `stops`, `len` entries at `entries`.  False when the
// snapshot of `set` has no usable index, or one of another number of rows,
// or the row is not kept.
struct IndexedPostcodeRow {
  int64_t len = 0;
  const uint8_t *stops = nullptr;
  uint32_t stopCount = 0;
  const uint8_t *entries = nullptr;
};
bool indexedPostcodeRow(const datasetType *set, long rows, long row, IndexedPostcodeRow *out);

struct FreeText;

// The record from `from` on where a scan for the free text must next test a
// record: the first that has a text beginning with one of its plain
// patterns, or that ends the scan.  False when the snapshot of `set` has no
// usable index or the text cannot use it (wildcards, an empty pattern, too
// many texts to merge); *next is then untouched.  The postings are merged
// a window at a time into the search's cursor (`cursor`), so that a scan
// that asks again from further on reads on where it stopped.
bool nextIndexedCandidate(qevFreeTextCursor *cursor, const datasetType *set, const FreeText &text, long from,
                          long *next);

// The ranges of the free text's patterns among the texts of the index of
// the snapshot of `set` (text.ranges, found once for a snapshot); false
// when there are none to use.
bool freeTextRanges(const datasetType *set, const FreeText &text);

// Whether the snapshot of `set` has a usable index (its header checked on
// first ask).
bool hasSearchIndex(const datasetType *set);
// Whether the free text can be looked up in an index: all its patterns
// plain and not empty.
bool indexableFreeText(const FreeText &text);

// A section of the index of a snapshot (search_index_format.h), valid as
// long as the snapshot is held.
struct IndexSection {
  const void *index = nullptr;
  size_t at = 0;     // where it begins in the index's data
  size_t bytes = 0;  // its length
  const uint8_t *data = nullptr;                    // the index's data
  const std::atomic<uint8_t> *blocks = nullptr;     // the state of each of its blocks (1: checked good)
};
// The section `id` of the snapshot's index; false when the snapshot has no
// usable index or its index has no such section.
bool findIndexSection(const datasetType *set, IndexSectionId id, IndexSection *out);
// Bytes [at, at + n) of the section, each block they lie in checked;
// nullptr when they are not all in the section (or n is 0), or a block is
// damaged (which turns the whole index off).  Bytes within one or two
// blocks already checked good are found without a call.
const uint8_t *checkedSectionBytes(const IndexSection &section, size_t at, size_t n);
inline const uint8_t *indexSectionBytes(const IndexSection &section, size_t at, size_t n) {
  if (section.blocks && n != 0 && at <= section.bytes && n <= section.bytes - at) {
    const size_t first = (section.at + at) / kIndexBlockBytes, last = (section.at + at + n - 1) / kIndexBlockBytes;
    if (last - first <= 1 && section.blocks[first].load(std::memory_order_acquire) == 1 &&
        section.blocks[last].load(std::memory_order_acquire) == 1)
      return section.data + section.at + at;
  }
  return checkedSectionBytes(section, at, n);
}

// The number of sorted texts of the section's index, and text `id` of
// them, every block it lies in checked (null when there is no such text
// or a block is damaged).
uint32_t indexTextCount(const IndexSection &section);
const char *indexTextById(const IndexSection &section, uint32_t id);

// Whether the index of the snapshot of `set` is in use and every block of
// it is whole, as a search that read them all would find: a statistic of
// the engine, not exported.
bool searchIndexWhole(const datasetType *set);

}  // namespace qev

#endif
