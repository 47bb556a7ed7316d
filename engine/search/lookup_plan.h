// The plan of a lookup string's cascade: the text classified once, and for
// each step the request as the search runs it (its field normalised), the
// route, the key its index is opened with and the match filter's values,
// each built the first time the step is reached and kept with the plan.
// A search of the same text again finds its plan made.
//
// A plan holds only what follows from the text; the cursors, the data set
// and the results stay with the search.  It serves a primary part without a
// directive whose extra part is empty or free text (an extra directive
// sets a field that the steps would carry along: those lookups take the
// plain way).
#ifndef QEV_SEARCH_LOOKUP_PLAN_H
#define QEV_SEARCH_LOOKUP_PLAN_H

#include <cstddef>
#include <cstdint>

#include "free_text.h"
#include "match_values.h"
#include "qevbank.h"
#include "route.h"

namespace qev {

// The cascade's steps: sort code, postcode, bank name, town, dialling code,
// branch name, bank BIC.
constexpr int kCascadeSteps = 7;
enum CascadeStep : int {
  kStepSortCode,
  kStepPostcode,
  kStepBankName,
  kStepTown,
  kStepPhone,
  kStepBranchName,
  kStepBankBIC,
};

// What a step left in the engine state where it found nothing on one
// snapshot: its walk's end.  Whether a step finds anything, and where its
// walk ends, follow from the snapshot, the step's request, the status
// filter and the first-only rule; where no candidate even passed the field
// tests the walk is the same whatever the status filter and the first-only
// rule, and so is its end.  Run again on that snapshot, the step leaves
// the same state without its walk.
struct StepOutcome {
  uint64_t serial = 0;  // of the snapshot; 0: none kept
  long lastRecPos = 0, fileIndex = 0;
  bool opened = false;  // the route's index cursor was set, to these
  long start = 0, end = 0, current = 0;
  short recs = 0;
  bool seen = false;  // a candidate was examined; the last had this sort code
  long lastSeen = 0;
};

struct PlannedStep {
  bool built = false;
  StepOutcome nothing;
  SearchRec request;  // as lookup leaves it, its lookup field empty
  SearchRoute route;
  char sortCode[sizeof(SearchRec::sortCode)];  // the normalised sort code (the block's start)
  char postcode[kAliasPostcodeSize];          // the normalised postcode (its replacement looked up)
  SearchValues values;                          // the filter's, in place
};

struct LookupPlan {
  bool used = false;
  size_t primaryLength = 0, extraLength = 0;
  char primary[sizeof(SearchRec::lookup) + 1];  // P
  char extra[sizeof(SearchRec::lookup) + 1];    // E, free text
  PlannedStep steps[kCascadeSteps];
  bool extraPrepared = false;
  FreeText extraText;  // E as the filter tests it, in place
};

// The few plans kept, the newest replacing the oldest.
constexpr int kPlansKept = 4;
struct LookupPlans {
  LookupPlan plans[kPlansKept];
  int next = 0;
};

// The plan of primary part `P` and free-text extra part `E` (empty for
// none), made when none is kept.
LookupPlan &planFor(LookupPlans &plans, const char *P, const char *E);

// Step `step` of the plan, built on first use.
PlannedStep &plannedStep(LookupPlan &plan, int step);

// The extra part prepared for the filter: null when it is empty.
const FreeText *plannedFreeText(LookupPlan &plan);

// The request of cascade step `step` for the texts P and E, as the
// cascade fills the fields before lookup normalises them.
void cascadeRequest(int step, const char *P, const char *E, SearchRec *out);

}  // namespace qev

#endif
