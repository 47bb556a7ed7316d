// The free-text test, with its search text prepared once for a whole scan.
#ifndef QEV_SEARCH_FREE_TEXT_H
#define QEV_SEARCH_FREE_TEXT_H

#include <cstddef>
#include <cstdint>

#include "../text/names.h"
#include "../text/primitives.h"
#include "candidate.h"
#include "free_text_rows_format.h"
#include "search.h"

namespace qev {

// The patterns of a free text, in the order its ranges are kept.
enum FreeTextPattern { kByKey, kByText, kByNumber, kFreeTextPatterns };

// Where a plain free text's patterns lie among the sorted texts of one
// snapshot's index: pattern p begins exactly the texts of ids [from[p],
// to[p]).  Found once for a snapshot (search_index.cpp).
struct FreeTextRanges {
  uint64_t serial = 0;  // of the snapshot they were found in; 0: not looked up
  bool usable = false;  // false: the text or the index cannot give them
  uint32_t from[kFreeTextPatterns] = {}, to[kFreeTextPatterns] = {};
  uint32_t texts = 0;   // in their union
};

// The slots of one snapshot's rows (candidate_rows.h) a plain free text is
// tried on, each with the values of a row that match (ids, or entries of
// the slot's dictionary, in its ranges) and those the index does not say
// (values from `entries` on too); a slot that no value can match and none
// leaves unsaid is left out.  Found once for a snapshot (free_text.cpp).
struct FreeTextSlot {
  uint16_t column;
  uint8_t width;
  uint8_t slot, pattern;  // the slot and the FreeTextPattern tried on it
  uint32_t matchFrom, matchTo, unsaidFrom, unsaidTo, entries;
};
struct FreeTextSlots {
  uint64_t serial = 0;                 // of the snapshot; 0: not looked up
  const CandidateRows *rows = nullptr;  // its rows; null: not kept, or the text cannot use them
  uint32_t count = 0;
  FreeTextSlot at[kFreeTextSlots];
};

// Prepared in place: its patterns point into its own texts, so it is not
// copied.
struct FreeText {
  char text[kTextBuffer];  // trimmed and upper-cased
  char M[kKeySize];        // its wildcard key
  char N[kTextBuffer];     // without spaces
  size_t length;           // of its letters, digits and spaces
  bool allDigits;
  LikePattern byText, byKey, byNumber;  // text, M and N prepared
  uint64_t generation;     // different for every text prepared in the process
  mutable FreeTextRanges ranges;
  mutable FreeTextSlots slots;
};

// Trims and upper-cases `searchText` in place and prepares it.
void prepareFreeText(char *searchText, FreeText *t);
// 1 when the text matches one of the candidate's fields.
long freeTextMatches(const FreeText &t, const Candidate &r);

}  // namespace qev

#endif
