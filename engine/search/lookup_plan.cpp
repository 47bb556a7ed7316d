// Plans of lookup strings: each step's request built as the cascade fills
// it and normalised by lookup's own normalisation, so that a planned step
// runs on exactly the request, route, keys and values the plain way makes.
#include "lookup_plan.h"

#include <cstring>

#include "../text/postcode.h"
#include "search.h"

namespace qev {

// Clears the whole request first, so a step carries only P in its own field and E as free text.
// For P "LEEDS" and E "HIGH" the town step sets town and searchText, and every other field stays
// zero.
void cascadeRequest(int step, const char *P, const char *E, SearchRec *q) {
  std::memset(q, 0, sizeof *q);
  if (E[0]) putField(q->searchText, sizeof q->searchText, E);
  switch (step) {
    case kStepSortCode:
      putField(q->sortCode, sizeof q->sortCode, P);
      break;
    case kStepPostcode:
      putField(q->postcode, sizeof q->postcode, P);
      break;
    case kStepBankName:
      putField(q->bankName, sizeof q->bankName, P);
      break;
    case kStepTown:
      putField(q->town, sizeof q->town, P);
      break;
    case kStepPhone:
      putField(q->phone, sizeof q->phone, P);
      break;
    case kStepBranchName:
      putField(q->branchName, sizeof q->branchName, P);
      break;
    default:
      putField(q->bankBIC, sizeof q->bankBIC, P);
      // The free text becomes the branch part of the BIC.
      if (q->searchText[0]) {
        putField(q->searchText, sizeof q->searchText, "");
        putField(q->branchBIC, sizeof q->branchBIC, E);
      }
      break;
  }
}

// A hit does not move a plan back in the queue: slots are refilled in turn, 0 to 3 and then 0
// again. The returned reference therefore holds its text only until its slot comes round.
LookupPlan &planFor(LookupPlans &plans, const char *P, const char *E) {
  const size_t p = std::strlen(P), e = std::strlen(E);
  for (LookupPlan &plan : plans.plans)
    if (plan.used && plan.primaryLength == p && plan.extraLength == e && std::memcmp(plan.primary, P, p) == 0 &&
        std::memcmp(plan.extra, E, e) == 0)
      return plan;
  LookupPlan &plan = plans.plans[plans.next];
  plans.next = (plans.next + 1) % kPlansKept;
  // Overlong texts are cut to leave room for the terminator. The cut length is the one stored, so
  // the lookup above, which compares full lengths first, never takes a cut plan for the longer
  // text.
  const size_t pn = p < sizeof plan.primary ? p : sizeof plan.primary - 1;
  const size_t en = e < sizeof plan.extra ? e : sizeof plan.extra - 1;
  plan.used = true;
  plan.primaryLength = pn;
  plan.extraLength = en;
  std::memcpy(plan.primary, P, pn);
  plan.primary[pn] = '\0';
  std::memcpy(plan.extra, E, en);
  plan.extra[en] = '\0';
  // The slot's steps still hold the previous text's data, and clearing the flags makes plannedStep
  // rebuild each one.
  for (PlannedStep &step : plan.steps) step.built = false;
  plan.extraPrepared = false;
  return plan;
}

// The caller keeps k within 0 to kCascadeSteps - 1, as it indexes the array unchecked.
PlannedStep &plannedStep(LookupPlan &plan, int k) {
  PlannedStep &step = plan.steps[k];
  if (step.built) return step;
  cascadeRequest(k, plan.primary, plan.extra, &step.request);
  char postcode[kPostcodeMax + 1], sortCode[kTextBuffer];
  // Must precede chooseRoute and routeIndexKey, which read the normalised fields.
  normaliseRequest(step.request, postcode, sortCode);
  std::memset(step.sortCode, 0, sizeof step.sortCode);
  std::memcpy(step.sortCode, sortCode, strnlen(sortCode, sizeof step.sortCode - 1));
  std::memset(step.postcode, 0, sizeof step.postcode);
  std::memcpy(step.postcode, postcode, strnlen(postcode, kPostcodeMax));
  step.route = chooseRoute(step.request, BicReading::Trimmed);
  char key[kKeySize];
  routeIndexKey(step.route, step.request, key);
  takeValuesOnRoute(step.request, step.route, key, &step.values);
  // An outcome left from the slot's earlier text would let lookupPlanned answer NoMatch without a
  // walk.
  step.nothing = StepOutcome();
  step.built = true;
  return step;
}

// Null makes fieldsMatch skip the free-text test.
const FreeText *plannedFreeText(LookupPlan &plan) {
  if (!plan.extra[0]) return nullptr;
  if (!plan.extraPrepared) {
    // As the filter prepares a request's free text: its field's trimmed value.
    char field[sizeof(SearchRec::searchText)];
    putField(field, sizeof field, plan.extra);
    Value<sizeof field> value;
    value.take(field, false);
    char text[sizeof value.text];
    std::memcpy(text, value.text, sizeof text);
    prepareFreeText(text, &plan.extraText);
    plan.extraPrepared = true;
  }
  return &plan.extraText;
}

}  // namespace qev
