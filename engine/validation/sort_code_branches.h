// The branch records of a sort code as the account validation sees them:
// the records the sort-code search (the six digits as lookup, no flags, then
// step after step to the end) yields, classified UK or Irish by their BACS
// status, with the engine state left as that search leaves it.
#ifndef QEV_VALIDATION_SORT_CODE_BRANCHES_H
#define QEV_VALIDATION_SORT_CODE_BRANCHES_H

#include <cstdint>

#include "../core/engine_state.h"
#include "validation_rows.h"

namespace qev {

struct BranchKinds {
  bool uk = false;
  bool irish = false;
};

// What the validation reads of the record it leaves current, and what the
// search index knows beforehand of the sort code.
struct CurrentBranch {
  BranchKinds kinds;
  // The record's owner bank code and sort code, or stand-ins of the same
  // account-number form (normaliseAccount reads nothing else of them).
  long ownerBankCode = 0;
  long branchSortCode = 0;
  // Where its IBAN bank code comes from: the stored record (the walk), the
  // decoded record in the state (the search), or the index (ibanBank).
  const uint8_t *stored = nullptr;
  bool fromIndex = false;
  bool hasIbanBank = false;
  char ibanBank[5] = {};
  // From the index: whether a building-society row may hold the sort code
  // (false: none does), whether a substitution row may replace it, its
  // first weight-table row (weightRow > 0: that row; kNoRow: none; 0: not
  // known) and the row after that (nextWeightRow > 0: that row, and none
  // after it; kNoRow: none; 0: not known).
  bool maySociety = true;
  bool maySubstitute = true;
  long weightRow = 0;
  long nextWeightRow = 0;
};
constexpr long kNoRow = -2;

// Finds the branches of the sort code `six` (six digits; `code` their
// value) for the validation in S.  With `backToFirst` and branches of both
// kinds, the state is then that of a new search of the sort code (its first
// record current), as the validation asks for; otherwise the state is that
// of the search run to its end (the last record found current).  False when
// the search finds no branch.
//
// The sort code's row in the search index says all of it; without one the
// records are walked straight from the sort code's place in the direct
// index, reading their sort codes and statuses only; a sort code the search
// does not find that way goes through the search itself (its other
// readings of the lookup text, the test branches).  The record left
// current is decoded only when something reads it (pending_record.h).
bool sortCodeBranches(const char six[7], long code, bool backToFirst, tlsType *S, CurrentBranch *out);

// The IBAN bank code of the current branch: the first four characters of
// its BIC, or when it has none the code of its owner bank's name.  False
// when neither gives one.
bool currentIbanBank(const CurrentBranch &branch, const tlsType *S, char out[5]);

// The walk from the direct index alone, over the files of `set`: the sort
// code's first and last records and where the walk ended, the kinds of
// branch found.  False when the search would not find the sort code this
// way (it then reads the lookup text as other things).
struct SortCodeWalk {
  long first = 0, last = 0, end = 0;
  BranchKinds kinds;
  const uint8_t *firstStored = nullptr, *lastStored = nullptr;
};
bool walkSortCode(const datasetType *set, const char six[7], long code, SortCodeWalk *out);

// The IBAN bank code of a stored branch record (currentIbanBank).
bool ibanBankOfStored(const uint8_t *stored, char out[5]);

}  // namespace qev

#endif
