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
#include "search.h"

namespace qev {

namespace {

// The field a directive letter names, and its width; null for a letter
// outside the table.
char *directiveField(SearchRec *d, char letter, size_t *width) {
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

bool isDirective(const char *part) { return part[0] != '\0' && part[1] == '='; }

void applyDirective(SearchRec *d, const char *part) {
  size_t width = 0;
  if (char *field = directiveField(d, part[0], &width)) putField(field, width, part + 2);
}

// One cascade step: the request as it stands now is searched.
SearchStatus attempt(SearchRec *details, tlsType *S, long noIndex) {
  S->lookupData = *details;
  S->noIndex = noIndex;
  return lookup(kWithoutBudget, S);
}

SearchStatus cascade(SearchRec *d, const char *P, const char *E, tlsType *S) {
  putField(d->sortCode, sizeof d->sortCode, P);
  SearchStatus r = attempt(d, S, kNoContinuation);
  if (r != SearchStatus::NoMatch) return r;

  if (S->options.testNumbers) {
    for (long i = 0; i < kTestBranchCount; ++i) {
      if (std::strcmp(P, kTestSortCodes[i]) == 0) {
        S->returnPos = kTestRecordKey + i;
        return SearchStatus::Found;
      }
    }
  }

  putField(d->postcode, sizeof d->postcode, P);
  putField(d->sortCode, sizeof d->sortCode, "");
  r = attempt(d, S, kNoContinuation);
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
    r = attempt(d, S, kMayContinue);
    if (r != SearchStatus::CallAgain && r != SearchStatus::NoMatch) return r;
  }

  putField(d->bankBIC, sizeof d->bankBIC, P);
  putField(d->branchName, sizeof d->branchName, "");
  if (d->searchText[0]) {
    putField(d->searchText, sizeof d->searchText, "");
    putField(d->branchBIC, sizeof d->branchBIC, E);
  }
  return attempt(d, S, kNoContinuation);
}

}  // namespace

long bankGetFirst(tlsType *S, SearchRec *details, const long *flags) {
  if (operationFrame(S, Request::New) == QEV_ERR_OPENING_FILES) return QEV_ERR_OPENING_FILES;
  if (!details) return QEV_ERR_NO_MATCH;
  S->resumeAtCursor = 0;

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
    status = lookup(kWithBudget, S);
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
      status = attempt(details, S, kNoContinuation);
    } else {
      status = cascade(details, P, E, S);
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
