// The branch records of a sort code for the account validation, walked
// straight through the file.  The walk is the sort-code route of the search
// step by step: the same candidates in the same order, the same match of
// the rendered sort code, the same end at the edge of the four-digit block
// and the same candidate budget of each step after the first, so the state
// it leaves is the one the search would have left.  The search index holds
// the walk's outcome for each sort code it finds this way.
#include "sort_code_branches.h"

#include <cstring>

#include "../core/engine_state.h"
#include "../core/pending_record.h"
#include "../core/positioning.h"
#include "../engine_limits.h"
#include "../format/codec.h"
#include "../format/reader.h"
#include "../search/candidate.h"
#include "../search/search.h"
#include "../text/decimal.h"
#include "../tuning.h"
#include "account.h"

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
bool isIrishStatus(const uint8_t *crushedStatus) {
  const unsigned char b0 = crushedStatus[0];
  return b0 != 0x20 && (b0 & 63) + 32 == 'I';
}

void classify(const uint8_t *crushedStatus, BranchKinds *kinds) {
  (isIrishStatus(crushedStatus) ? kinds->irish : kinds->uk) = true;
}

// Through the search itself; the record it leaves is decoded in the state.
bool searchedBranches(const char *six, bool backToFirst, tlsType *S, CurrentBranch *out) {
  // The search writes the current record only when it finds one: a record
  // left pending is the current one until then.
  settleCurrentRecord(S);
  if (searchSortCode(six, S) != QEV_OK) return false;
  for (;;) {
    classify(reinterpret_cast<const uint8_t *>(S->crushed.bacsStatus), &out->kinds);
    const long next = bankGetNext(S);
    // A failure other than "no more" cannot move the search on either.
    if (next != QEV_OK && next != QEV_SEARCH_MORE) break;
  }
  if (out->kinds.uk && out->kinds.irish && backToFirst) searchSortCode(six, S);
  out->ownerBankCode = S->crushed.ownerBankCode;
  out->branchSortCode = S->crushed.sortCode;
  return true;
}

// The walk over one data set.
struct Walk {
  long records;
  const uint8_t *stored;  // its records 1..records, all inside the file; null for none
  const char *six;        // the sort code's digits
  long target;            // and as a number
  long blockFrom;         // the first sort code of its four-digit block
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
  static_assert(sizeof q->lookup > 6 && sizeof q->sortCode > 6, "six digits and their end fit");
  std::memset(q, 0, sizeof *q);
  std::memcpy(q->lookup, six, 6);
  std::memcpy(q->sortCode, six, 6);
}

// The state the search leaves: its request and flags, the cursor, and the
// current record (decoded when read).
void leaveSearchState(const char *six, const datasetType *set, long current, long cursor, tlsType *S) {
  S->resumeAtCursor = 0;
  S->flags = 0;
  S->firstOnly = 0;
  sortCodeRequest(six, &S->lookupData);
  markRequestWritten(S);
  S->noIndex = kNoContinuation;
  S->lastRecPos = cursor;
  S->fileIndex = 0;
  if (S->pCodeLookup == kPostcodeRetryOpen) S->pCodeLookup = kPostcodeRetryNone;
  S->returnPos = current;
  leaveRecordPending(S, set, current);
}

// The stand-ins of an account form (normaliseAccount reads the bank code
// and the branch's sort code for nothing else).
void putForm(AccountForm form, CurrentBranch *out) {
  accountFormStandIn(form, &out->ownerBankCode, &out->branchSortCode);
}

// From the sort code's row in the index.
bool fromRow(const char *six, const datasetType *set, const ValidationRow &row, long weightFirst, bool backToFirst,
             tlsType *S, CurrentBranch *out) {
  out->kinds.uk = (row.kinds & 1) != 0;
  out->kinds.irish = (row.kinds & 2) != 0;
  const bool again = out->kinds.uk && out->kinds.irish && backToFirst;
  leaveSearchState(six, set, again ? row.first : row.last, again ? row.first : row.end, S);
  putForm(again ? row.formFirst : row.formLast, out);
  out->fromIndex = true;
  out->hasIbanBank = validationBankCode(set, again ? row.bankFirst : row.bankLast, out->ibanBank);
  out->maySociety = row.society;
  out->maySubstitute = row.substituted;
  if (row.weightRow == kNoWeightRow) {
    out->weightRow = kNoRow;
  } else if (row.weightRow != kWeightRowNotKept && weightFirst >= 1) {
    out->weightRow = weightFirst + row.weightRow;
    if (row.nextWeightRow == kOneWeightRow)
      out->nextWeightRow = kNoRow;
    else if (row.nextWeightRow != kWeightRowsNotKept)
      out->nextWeightRow = out->weightRow + row.nextWeightRow;
  }
  return true;
}

}  // namespace

bool walkSortCode(const datasetType *set, const char six[7], long code, SortCodeWalk *out) {
  *out = SortCodeWalk{};
  if (!set) return false;
  const long records = recordCount(set);
  const uint8_t *stored =
      records > 0 ? fileSpan(set->bacsHandle, 0, static_cast<size_t>(records) * QEV_RECORD_SIZE) : nullptr;
  const Walk w{records, stored, six, code, code / 100 * 100};

  // The first step: nothing found here means the search goes on to read the
  // lookup as other things.
  long pos = indexPointIn(set, six);
  const uint8_t *firstStored = nullptr;
  if (pos == 0 || matchFrom(w, false, &pos, &firstStored) != Step::Matched) return false;
  out->first = pos;
  out->firstStored = firstStored;
  classify(firstStored + kBacsStatusAt, &out->kinds);

  // The steps after it, to the end.
  long last = pos;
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
    classify(rec + kBacsStatusAt, &out->kinds);
  }
  out->last = last;
  out->lastStored = lastStored;
  out->end = pos;
  return true;
}

bool sortCodeBranches(const char six[7], long code, bool backToFirst, tlsType *S, CurrentBranch *out) {
  *out = CurrentBranch{};
  const datasetType *set = currentDataset(S);
  if (switchedOn(tuning.validateBySearch) || !set) return searchedBranches(six, backToFirst, S, out);

  ValidationRow row;
  long weightFirst = 0;
  if (switchedOn(tuning.validationRows) && findValidationRow(set, code, &row, &weightFirst))
    return fromRow(six, set, row, weightFirst, backToFirst, S, out);

  SortCodeWalk walk;
  if (!walkSortCode(set, six, code, &walk)) return searchedBranches(six, backToFirst, S, out);
  out->kinds = walk.kinds;
  const bool again = walk.kinds.uk && walk.kinds.irish && backToFirst;
  const uint8_t *current = again ? walk.firstStored : walk.lastStored;
  leaveSearchState(six, set, again ? walk.first : walk.last, again ? walk.first : walk.end, S);
  out->stored = current;
  out->ownerBankCode = le32(current + offsetOf(BranchField::ownerBankCode));
  out->branchSortCode = le32(current + kSortCodeAt);
  return true;
}

namespace {

// The bank code of a record's crushed BIC (6 bytes) and owner bank's full
// name (53 bytes).
bool ibanBankOfCrushed(const unsigned char *bic, const unsigned char *ownerBankFullName, char out[5]) {
  char text[kUncrushMax];
  uncrush(bic, text, sizeof static_cast<CrushRec *>(nullptr)->bankBIC);
  const size_t n = strnlen(text, 4);
  std::memcpy(out, text, n);
  out[n] = '\0';
  if (out[0] && out[0] != ' ') return true;
  uncrush(ownerBankFullName, text, sizeof static_cast<CrushRec *>(nullptr)->ownerBankFullName);
  const char *code = ibanBankCodeOfName(text);
  if (!code) return false;
  std::memcpy(out, code, 5);
  return true;
}

}  // namespace

bool ibanBankOfStored(const uint8_t *stored, char out[5]) {
  return ibanBankOfCrushed(stored + offsetOf(BranchField::bankBIC), stored + offsetOf(BranchField::ownerBankFullName),
                           out);
}

bool currentIbanBank(const CurrentBranch &branch, const tlsType *S, char out[5]) {
  if (branch.fromIndex) {
    if (!branch.hasIbanBank) return false;
    std::memcpy(out, branch.ibanBank, 5);
    return true;
  }
  if (branch.stored) return ibanBankOfStored(branch.stored, out);
  // The search's record, decoded in the state.
  return ibanBankOfCrushed(reinterpret_cast<const unsigned char *>(S->crushed.bankBIC),
                           reinterpret_cast<const unsigned char *>(S->crushed.ownerBankFullName), out);
}

}  // namespace qev
