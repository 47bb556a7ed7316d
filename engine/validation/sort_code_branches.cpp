// The branch records of a sort code for the account validation, walked
// straight through the file.  The walk is the sort-code route of the search
// step by step: the same candidates in the same order, the same match of
// the rendered sort code, the same end at the edge of the four-digit block
// and the same candidate budget of each step after the first, so the state
// it leaves is the one the search would have left.
#include "../core/engine_state.h"
#include "sort_code_branches.h"

#include <cstring>

#include "../format/codec.h"
#include "../core/positioning.h"
#include "../format/reader.h"
#include "../engine_limits.h"
#include "../search/candidate.h"
#include "../search/search.h"
#include "../text/decimal.h"
#include "../tuning.h"

namespace qev {

namespace {

// The sort-code search through the search machinery; 0 when the first
// record is current.
long searchSortCode(const char *six, tlsType *S) {
  SearchRec request;
  std::memset(&request, 0, sizeof request);
  putField(request.lookup, sizeof request.lookup, six);
  const long noFlags = 0;
  return bankGetFirst(S, &request, &noFlags);
}

// Whether the first crushed status character is "I": the first character of
// a crushed group is its first byte's low six bits plus 32, and a lone space
// byte is padding (an empty status).
bool isIrishStatus(const char *crushedStatus) {
  const unsigned char b0 = static_cast<unsigned char>(crushedStatus[0]);
  return b0 != 0x20 && (b0 & 63) + 32 == 'I';
}

bool searchedBranches(const char *six, bool backToFirst, tlsType *S, BranchKinds *kinds) {
  if (searchSortCode(six, S) != QEV_OK) return false;
  for (;;) {
    (isIrishStatus(S->crushed.bacsStatus) ? kinds->irish : kinds->uk) = true;
    const long next = bankGetNext(S);
    // A failure other than "no more" cannot move the search on either.
    if (next != QEV_OK && next != QEV_SEARCH_MORE) break;
  }
  if (kinds->uk && kinds->irish && backToFirst) searchSortCode(six, S);
  return true;
}

// The walk over one data set.
struct Walk {
  const datasetType *set;
  long records;
  const uint8_t *stored;  // its records 1..records, all inside the file; null for none
  const char *six;        // the sort code's digits
  long target;            // and as a number
  long blockFrom;         // the first and last sort code of its four-digit block
};

// Whether the rendered sort code (zero-padded to six digits) starts with
// the six digits, and whether its first four are the block's.  A stored
// value of six digits or less renders as exactly six: it matches when
// equal and lies in the block when its hundreds are the block's; any other
// value is rendered and compared as the match filter does.
void compare(const Walk &w, long sortCode, bool *matches, bool *inBlock) {
  if (sortCode >= 0 && sortCode <= 999999) {
    *matches = sortCode == w.target;
    *inBlock = sortCode >= w.blockFrom && sortCode <= w.blockFrom + 99;
    return;
  }
  char text[kDecimalText];
  formatDecimal(sortCode, 6, text);
  LikePattern pattern;
  compileLike(w.six, &pattern);
  *matches = likeMatch(pattern, text) != 0;
  *inBlock = std::strncmp(text, w.six, 4) == 0;
}

enum class Step { Matched, Exhausted, BudgetSpent };

// One run of the match filter from *pos: the record there or after it with
// the sort code (*pos on it, *stored its bytes), the end of the route, or
// the budget spent (only `withBudget`).
Step matchFrom(const Walk &w, bool withBudget, long *pos, const uint8_t **stored) {
  if (*pos <= 0 || *pos > w.records || !w.stored) return Step::Exhausted;
  long failed = 0;
  for (;;) {
    const uint8_t *rec = w.stored + static_cast<size_t>(*pos - 1) * QEV_RECORD_SIZE;
    const long sortCode = le32(rec + kSortCodeAt);
    if (sortCode == kEndMarkerSortCode) return Step::Exhausted;
    bool matches = false, inBlock = false;
    compare(w, sortCode, &matches, &inBlock);
    if (matches) {
      *stored = rec;
      return Step::Matched;
    }
    ++*pos;
    if (++failed > kCandidateBudget && withBudget) return Step::BudgetSpent;
    if (!inBlock) return Step::Exhausted;
    if (*pos > w.records) return Step::Exhausted;
  }
}

// The request as the sort-code search keeps it: the lookup text and the
// sort code, every other field empty.
void sortCodeRequest(const char *six, SearchRec *q) {
  std::memset(q, 0, sizeof *q);
  putField(q->lookup, sizeof q->lookup, six);
  putField(q->sortCode, sizeof q->sortCode, six);
}

}  // namespace

bool sortCodeBranches(const char *six, bool backToFirst, tlsType *S, BranchKinds *kinds) {
  *kinds = BranchKinds{};
  const datasetType *set = currentDataset(S);
  if (switchedOn(tuning.validateBySearch) || !set) return searchedBranches(six, backToFirst, S, kinds);

  long target = 0;
  for (int i = 0; i < 6; ++i) target = target * 10 + (six[i] - '0');
  const long records = recordCount(set);
  const uint8_t *stored =
      records > 0 ? fileSpan(set->bacsHandle, 0, static_cast<size_t>(records) * QEV_RECORD_SIZE) : nullptr;
  const Walk w{set, records, stored, six, target, target / 100 * 100};

  // The first step: nothing found here means the search goes on to read the
  // lookup as other things.
  long pos = getIndexPoint(six, S);
  const uint8_t *firstStored = nullptr;
  if (pos == 0 || matchFrom(w, false, &pos, &firstStored) != Step::Matched)
    return searchedBranches(six, backToFirst, S, kinds);
  const long first = pos;
  (isIrishStatus(reinterpret_cast<const char *>(firstStored + kBacsStatusAt)) ? kinds->irish : kinds->uk) = true;

  // The steps after it, to the end.
  long last = first;
  const uint8_t *lastStored = firstStored;
  bool resume = false;
  for (;;) {
    if (!resume) ++pos;
    resume = false;
    const uint8_t *rec = nullptr;
    const Step step = matchFrom(w, true, &pos, &rec);
    if (step == Step::Exhausted) break;
    if (step == Step::BudgetSpent) {
      resume = true;
      continue;
    }
    last = pos;
    lastStored = rec;
    (isIrishStatus(reinterpret_cast<const char *>(rec + kBacsStatusAt)) ? kinds->irish : kinds->uk) = true;
  }

  // The state the search leaves: its request and flags, the cursor, and the
  // current record.
  const bool again = kinds->uk && kinds->irish && backToFirst;
  const long current = again ? first : last;
  S->resumeAtCursor = 0;
  S->flags = 0;
  S->firstOnly = 0;
  sortCodeRequest(six, &S->lookupData);
  S->noIndex = kNoContinuation;
  S->lastRecPos = again ? first : pos;
  S->fileIndex = 0;
  if (S->pCodeLookup == kPostcodeRetryOpen) S->pCodeLookup = kPostcodeRetryNone;
  decodeCrushRec(again ? firstStored : lastStored, &S->crushed);
  if (set->crushRec2Pos != 0)
    readExtension(set, current, S);
  else
    std::memset(&S->crushed2, 0, sizeof S->crushed2);
  S->returnPos = current;
  return true;
}

}  // namespace qev
