// The candidate texts a snapshot's search index keeps for its records
// (free_text_rows_format.h), as the match filter reads them: a row a
// record, each text named by its id among the index's sorted texts.
#ifndef QEV_SEARCH_CANDIDATE_ROWS_H
#define QEV_SEARCH_CANDIDATE_ROWS_H

#include <cstddef>
#include <cstdint>

#include "../format/format.h"
#include "../format/reader.h"
#include "../format/snapshot.h"
#include "candidate.h"
#include "free_text_rows_format.h"
#include "search.h"
#include "search_index.h"

namespace qev {

// The section of a snapshot's index that keeps its records' keys, checked
// once when it is first read (candidate.cpp): its header, every slot's
// place in a row, and the dictionaries (small: the slots whose keys
// recur), read whole.  The rows are checked block by block as they are
// read.
struct CandidateRows : Derived {
  struct Slot {
    uint8_t width = 0, kind = kSlotByDictionary;
    uint16_t column = 0;
    const uint8_t *dictionary = nullptr;
    uint32_t entries = 0;
  };
  IndexSection section;
  uint64_t serial = 0;
  uint32_t records = 0, rowBytes = 0, texts = 0;
  size_t rowsAt = 0;
  Slot slots[kFreeTextSlots];
  bool usable = false;

  explicit CandidateRows(const datasetType &set);

  // The row of record recNo, its blocks checked; null when there is none
  // or a block is damaged.
  const uint8_t *rowOf(long recNo) const {
    static constexpr uint8_t kNoBytes[1] = {0};  // the row of a section with none a record
    if (recNo < 1 || recNo > static_cast<long>(records)) return nullptr;
    if (rowBytes == 0) return kNoBytes;
    return indexSectionBytes(section, rowsAt + static_cast<size_t>(recNo - 1) * rowBytes, rowBytes);
  }

  // What the row says of a slot (below kFreeTextSlots).
  SlotText idOf(const uint8_t *row, size_t slot, uint32_t *id) const {
    const Slot &s = slots[slot];
    const uint8_t *cell = row + s.column;
    uint32_t v = 0;
    switch (s.width) {
      case 3:
        v = static_cast<uint32_t>(cell[2]) << 16;
        [[fallthrough]];
      case 2:
        v |= static_cast<uint32_t>(cell[1]) << 8;
        [[fallthrough]];
      case 1:
        v |= cell[0];
        break;
      default:
        break;
    }
    if (s.kind == kSlotById) {
      if (v == kValueEmpty) return SlotText::Empty;
      if (v >= texts) return SlotText::Unknown;  // kValueNotKept, or no text of the index
      *id = v;
      return SlotText::Id;
    }
    if (v >= s.entries) return SlotText::Unknown;
    const uint32_t named = static_cast<uint32_t>(le32(s.dictionary + static_cast<size_t>(v) * 4));
    if (named == kIdEmpty) return SlotText::Empty;
    if (named >= texts) return SlotText::Unknown;  // kIdNotKept, or no text of the index
    *id = named;
    return SlotText::Id;
  }
};

// Whether the index keeps the texts of the candidate: not those of the
// records it leaves to the scan (the version record, the end markers).
inline bool rowKept(const Candidate &r) {
  return r.recNo >= kFirstBranchRecord && r.number(kSortCodeAt) != kEndMarkerSortCode;
}

// The rows of the snapshot of `set` when its index keeps them and is in
// use; null otherwise.
const CandidateRows *candidateRowsOf(const datasetType *set);

}  // namespace qev

#endif
