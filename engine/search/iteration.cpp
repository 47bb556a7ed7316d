// Further results of a search: the cursor moves past the current record by
// the route of the search, and a spent route opens the search's one
// continuation, the replacing postcode or, for a bank name from the cascade,
// the same text as a town.
#include <cstring>

#include "../core/engine_state.h"
#include "../text/names.h"
#include "../text/primitives.h"
#include "route.h"
#include "../tuning.h"
#include "match_values.h"
#include "search.h"
#include "search_scratch.h"

namespace qev {

namespace {

// The step to the next result, as a status: the cursor moves first, then the
// match filter runs from there; a spent route opens a continuation.
// The cursor past the current record, on the route the request's values
// name and with the key they hold.
long movedOn(const SearchRec &q, tlsType *S, SearchScratch &scratch) {
  if (!switchedOn(tuning.lookupPlan)) return nextCandidate(chooseRoute(q, BicReading::FirstThreeAsStored), S);
  const SearchValues &v = preparedValues(S, scratch);
  const SearchRoute route = routeAsContinued(q, v.route);
  if (route == v.route) return nextCandidateByKey(route, v.indexKey, S);
  char key[kKeySize];
  routeIndexKey(route, q, key);
  return nextCandidateByKey(route, key, S);
}

SearchStatus nextResult(tlsType *S, SearchScratch &scratch) {
  SearchRec &q = S->lookupData;

  char postcode[kTextBuffer];
  fieldText(q.postcode, sizeof q.postcode, postcode);
  trim(postcode);

  if (S->resumeAtCursor)
    S->resumeAtCursor = 0;  // the candidate the budget stopped at is examined now
  else
    S->lastRecPos = movedOn(q, S, scratch);

  if (const auto status = matchAtCursor(kWithBudget, S, scratch)) return *status;
  // The route is spent: a postcode may have been replaced.
  if (const auto status = retryUnderReplacement(postcode, kWithoutBudget, S, scratch)) return *status;
  if (S->noIndex != kMayContinue || S->indexType > kCascadeBankName) return SearchStatus::NoMore;

  // A bank name from the cascade goes on as a town, cut to the town field.
  char bankName[sizeof q.bankName + 1];
  fieldText(q.bankName, sizeof q.bankName, bankName);
  putField(q.town, sizeof q.town - 1, bankName);
  q.town[sizeof q.town - 1] = '\0';
  putField(q.bankName, sizeof q.bankName, "");
  markRequestWritten(S);
  const SearchStatus result = lookup(kWithoutBudget, S, scratch);
  if (result == SearchStatus::Found) {
    S->indexType = kCascadeTown;
    return SearchStatus::Found;
  }
  if (result == SearchStatus::NoMatch) {
    S->indexType = kCascadeTown;
    return SearchStatus::CallAgain;
  }
  return SearchStatus::NoMore;
}

}  // namespace

long bankGetNext(tlsType *S) {
  if (operationFrame(S, Request::Continuing) == QEV_ERR_OPENING_FILES) return QEV_ERR_OPENING_FILES;
  return searchResult(nextResult(S, searchScratch()));
}

long getNext(tlsType *S) { return bankGetNext(S); }

}  // namespace qev
