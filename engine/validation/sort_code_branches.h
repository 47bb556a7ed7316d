// The branch records of a sort code as the account validation sees them:
// the records the sort-code search (the six digits as lookup, no flags, then
// step after step to the end) yields, classified UK or Irish by their BACS
// status, with the engine state left as that search leaves it.
#ifndef QEV_VALIDATION_SORT_CODE_BRANCHES_H
#define QEV_VALIDATION_SORT_CODE_BRANCHES_H

#include "../core/engine_state.h"

namespace qev {

struct BranchKinds {
  bool uk = false;
  bool irish = false;
};

// Finds the branches of `six` (six digits) for the validation in S.  With
// `backToFirst` and branches of both kinds, the state is then that of a new
// search of the sort code (its first record current), as the validation
// asks for; otherwise the state is that of the search run to its end (the
// last record found current).  False when the search finds no branch.
//
// The records are walked straight from the sort code's place in the direct
// index, reading their sort codes and statuses only; a sort code the
// search does not find that way goes through the search itself (its other
// readings of the lookup text, the test branches).
bool sortCodeBranches(const char *six, bool backToFirst, tlsType *S, BranchKinds *kinds);

}  // namespace qev

#endif
