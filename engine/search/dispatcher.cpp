// The first step of a search: the flags, the lookup string with its field
// directives and its extra part before a comma, and the cascade that tries
// a plain text as sort code, postcode, bank name, town, dialling code,
// branch name and BIC in turn.
#include <cstring>

#include "../core/engine_state.h"
#include "../core/positioning.h"
#include "../core/test_branches.h"
#include "../text/chars.h"
#include "../text/primitives.h"
#include "../tuning.h"
#include "lookup_plan.h"
#include "search.h"
#include "search_scratch.h"

namespace qev {

namespace {

// The field a directive letter names, and its width; null for a letter
// outside the table.
char *directiveField(SearchRec *d, char letter, size_t *width) {
  // Upper-casing the letter lets "p=" and "P=" name the same field.
  switch (toUpperChar(letter)) {
    case 'S': *width = sizeof d->sortCode; return d->sortCode;
    case 'P': *width = sizeof d->postcode; return d->postcode;
    case 'C': *width = sizeof d->bankBIC; return d->bankBIC;
    case 'R': *width = sizeof d->branchBIC; return d->branchBIC;
    case 'N': *width = sizeof d->branchName; return d->branchName;
    case 'B': *width = sizeof d->bankName; return d->bankName;
    case 'T': *width = sizeof d->town; return d->town;
    case '#': *width = sizeof d->phone; return d->phone;
    default: return nullptr;
  }
}

// The empty test comes first, so part[1] is not read behind the terminator of an empty text.
// Whatever character stands before "=" counts, even one outside the table.
bool isDirective(const char *part) { return part[0] != '\0' && part[1] == '='; }

// "T=LEEDS" puts "LEEDS" into the town. A letter outside the table writes nothing, so the search
// then runs without that part.
void applyDirective(SearchRec *d, const char *part) {
  size_t width = 0;
  if (char *field = directiveField(d, part[0], &width)) putField(field, width, part + 2);
}

// One cascade step: the request as it stands now is searched.
SearchStatus attempt(SearchRec *details, tlsType *S, long noIndex, SearchScratch &scratch) {
  S->lookupData = *details;
  markRequestWritten(S);
  S->noIndex = noIndex;
  return lookup(kWithoutBudget, S, scratch);
}

// With testNumbers, a text that is one of the test sort codes is found as
// its synthetic branch.
bool testBranch(const char *P, tlsType *S) {
  if (!S->options.testNumbers) return false;
  for (long i = 0; i < kTestBranchCount; ++i) {
    if (std::strcmp(P, kTestSortCodes[i]) == 0) {
      S->returnPos = kTestRecordKey + i;
      return true;
    }
  }
  return false;
}

// The cascade on the text's plan: each step runs on its planned request,
// and the engine state receives the request of the step that ends the
// cascade, as the plain cascade leaves it.
SearchStatus plannedCascade(const SearchRec *d, const char *P, const char *E, tlsType *S, SearchScratch &scratch) {
  LookupPlan &plan = planFor(scratch.plans, P, E);
  const FreeText *freeText = plannedFreeText(plan);
  // What each step sets: noIndex, and indexType (0: not changed).
  struct Step {
    long noIndex, indexType;
  };
  static constexpr Step kSteps[kCascadeSteps] = {
      {kNoContinuation, 0},          {kNoContinuation, 0},       {kMayContinue, kCascadeBankName},
      {kMayContinue, kCascadeTown}, {kMayContinue, kCascadeDiallingCode}, {kMayContinue, kCascadeBranchName},
      {kNoContinuation, 0}};
  SearchStatus r = SearchStatus::NoMatch;
  for (int k = 0; k < kCascadeSteps; ++k) {
    PlannedStep &step = plannedStep(plan, k);
    if (kSteps[k].indexType) S->indexType = kSteps[k].indexType;
    S->noIndex = kSteps[k].noIndex;
    bool written = false;
    r = lookupPlanned(kWithoutBudget, S, step, step.values.searchText.present ? freeText : nullptr, *d, scratch,
                      &written);
    const bool last = k == kCascadeSteps - 1 || (k == kStepSortCode ? r != SearchStatus::NoMatch
                                                                       : r != SearchStatus::CallAgain &&
                                                                             r != SearchStatus::NoMatch);
    if (!last && k == kStepSortCode && testBranch(P, S)) {
      if (!written) writePlannedRequest(step, *d, S);
      return SearchStatus::Found;
    }
    if (last) {
      if (!written) writePlannedRequest(step, *d, S);
      return r;
    }
  }
  return r;
}

SearchStatus cascade(SearchRec *d, const char *P, const char *E, tlsType *S, SearchScratch &scratch) {
  putField(d->sortCode, sizeof d->sortCode, P);
  SearchStatus r = attempt(d, S, kNoContinuation, scratch);
  if (r != SearchStatus::NoMatch) return r;

  if (testBranch(P, S)) return SearchStatus::Found;

  putField(d->postcode, sizeof d->postcode, P);
  putField(d->sortCode, sizeof d->sortCode, "");
  r = attempt(d, S, kNoContinuation, scratch);
  if (r != SearchStatus::CallAgain && r != SearchStatus::NoMatch) return r;

  struct Step {
    char *field;
    size_t width;
    char *emptied;
    size_t emptiedWidth;
    long indexType;
  };
  const Step steps[] = {
      {d->bankName, sizeof d->bankName, d->postcode, sizeof d->postcode, kCascadeBankName},
      {d->town, sizeof d->town, d->bankName, sizeof d->bankName, kCascadeTown},
      {d->phone, sizeof d->phone, d->town, sizeof d->town, kCascadeDiallingCode},
      {d->branchName, sizeof d->branchName, d->phone, sizeof d->phone, kCascadeBranchName},
  };
  for (const Step &step : steps) {
    putField(step.field, step.width, P);
    putField(step.emptied, step.emptiedWidth, "");
    S->indexType = step.indexType;
    r = attempt(d, S, kMayContinue, scratch);
    if (r != SearchStatus::CallAgain && r != SearchStatus::NoMatch) return r;
  }

  putField(d->bankBIC, sizeof d->bankBIC, P);
  putField(d->branchName, sizeof d->branchName, "");
  if (d->searchText[0]) {
    putField(d->searchText, sizeof d->searchText, "");
    putField(d->branchBIC, sizeof d->branchBIC, E);
  }
  return attempt(d, S, kNoContinuation, scratch);
}

}  // namespace

long bankGetFirst(tlsType *S, SearchRec *details, const long *flags) {
  if (operationFrame(S, Request::New) == QEV_ERR_OPENING_FILES) return QEV_ERR_OPENING_FILES;
  if (!details) return QEV_ERR_NO_MATCH;
  S->resumeAtCursor = 0;
  SearchScratch &scratch = searchScratch();

  const long f = flags ? *flags : 0;
  S->flags = f;
  if (f & kFirstOnlyFlag) {
    S->firstOnly = 1;
    std::memset(S->lastSortCode, 0, sizeof S->lastSortCode);
    S->flags = f - kFirstOnlyFlag;
  } else {
    S->firstOnly = 0;
  }

  // Only the start of the lookup string is upper-cased in the caller's record.
  constexpr size_t kUpperCasedLookupChars = 4;
  for (size_t i = 0; i < kUpperCasedLookupChars && details->lookup[i]; ++i)
    details->lookup[i] = toUpperChar(details->lookup[i]);

  SearchStatus status;
  if (details->lookup[0] == '\0' || details->lookup[0] == ' ') {
    S->lookupData = *details;
    markRequestWritten(S);
    status = lookup(kWithBudget, S, scratch);
    S->noIndex = kNoContinuation;
  } else {
    char L[sizeof details->lookup + 1];
    fieldText(details->lookup, sizeof details->lookup, L);
    toUpper(trim(L));
    if (std::strcmp(L, "*") == 0) return QEV_ERR_LOOKUP_STAR;

    char E[sizeof L] = "", P[sizeof L];
    if (char *comma = std::strchr(L, ',')) {
      *comma = '\0';
      std::memcpy(E, L, std::strlen(L) + 1);
      std::memmove(P, comma + 1, std::strlen(comma + 1) + 1);
      trim(E);
      trim(P);
    } else {
      std::memcpy(P, L, std::strlen(L) + 1);
    }

    char *first = details->sortCode;
    std::memset(first, 0, sizeof *details - static_cast<size_t>(first - reinterpret_cast<char *>(details)));

    const bool extraDirective = E[0] && isDirective(E);
    if (extraDirective)
      applyDirective(details, E);
    else if (E[0])
      putField(details->searchText, sizeof details->searchText, E);

    if (isDirective(P)) {
      applyDirective(details, P);
      if (toUpperChar(P[0]) == 'C' && !extraDirective) {
        putField(details->branchBIC, sizeof details->branchBIC, E);
        putField(details->searchText, sizeof details->searchText, "");
      }
      status = attempt(details, S, kNoContinuation, scratch);
    } else if (switchedOn(tuning.lookupPlan) && P[0] && !extraDirective) {
      status = plannedCascade(details, P, E, S, scratch);
    } else {
      status = cascade(details, P, E, S, scratch);
    }
  }
  *details = S->lookupData;
  return searchResult(status);
}

long getFirst(tlsType *S, SearchRec *details) {
  const long flags = kGetFirstFlags;
  return bankGetFirst(S, details, &flags);
}

}  // namespace qev
