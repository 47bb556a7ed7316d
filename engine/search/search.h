// The search subsystem: the request and its cascade, the secondary indexes,
// the match filter, result iteration and sort-code redirects.  The exported
// C functions in search_api.cpp are locked wrappers over these.
#ifndef QEV_SEARCH_SEARCH_H
#define QEV_SEARCH_SEARCH_H

#include <cstddef>
#include <cstring>
#include <optional>

#include "../core/engine_state.h"
#include "../engine_limits.h"
#include "qevbank.h"

namespace qev {

// Search flags: bit 4 asks for the first branch of each sort code only; the
// rest is the status filter of the match filter.
constexpr long kFirstOnlyFlag = QEV_SEARCH_FIRST_ONLY;
constexpr long kStatusFilterNotI = QEV_SEARCH_NOT_STATUS_I;    // passes over branches whose BACS status is "I"
constexpr long kStatusFilterOnlyI = QEV_SEARCH_ONLY_STATUS_I;  // passes over all others
// The flags of GetFirst.
constexpr long kGetFirstFlags = kStatusFilterNotI;

// noSkip of lookup and getNextMatching: 1 runs without the candidate
// budget, anything else with it.
constexpr long kWithBudget = 0;
constexpr long kWithoutBudget = 1;
// kCandidateBudget (engine_limits.h): failed candidates one step of the match
// filter examines before it gives control back (BudgetSpent of
// getNextMatching, 5 of the search).

// tlsType::pCodeLookup: the retry of a postcode search under the postcode's
// replacement.
constexpr long kPostcodeRetryNone = 0;
constexpr long kPostcodeRetryOpen = 1;      // the search walks the postcode index and may retry
constexpr long kPostcodeRetryRunning = -1;  // the retry is running

// tlsType::indexType: the cascade step that produced the search (set only
// by the cascade).
constexpr long kCascadeBankName = 1;
constexpr long kCascadeTown = 2;
constexpr long kCascadeDiallingCode = 3;
constexpr long kCascadeBranchName = 4;

// tlsType::noIndex: whether the search may go on after its last result.
constexpr long kMayContinue = 0;
constexpr long kNoContinuation = 1;

// What one search step ended with.  The exported functions turn it into
// their result code (searchResult); nothing inside uses those codes.
enum class SearchStatus {
  Found,      // the record is the current one
  CallAgain,  // nothing yet: the budget is spent, or a continuation found nothing on its first attempt
  NoMatch,    // no matching branch
  NoMore,     // no further results (only the step to the next result)
};
long searchResult(SearchStatus status);

// Record 1 carries the format version; a scan without index starts here.
constexpr long kFirstBranchRecord = 2;
// Room for a postcode decoded from 6 stored bytes, with its terminator.
constexpr size_t kAliasPostcodeSize = 16;

// A fixed-width request field as a terminated text (`out` has room for
// width + 1), and a text stored into a field: cut to the width, the rest of
// the field NUL-filled, so a long text never reaches the next field.  Both
// are local to each file: the presented records have a putField of their own
// that does not fill.
static inline void fieldText(const char *field, size_t width, char *out) {
  const size_t n = strnlen(field, width);
  std::memcpy(out, field, n);
  out[n] = '\0';
}
static inline void putField(char *field, size_t width, const char *text) {
  const size_t n = text ? strnlen(text, width) : 0;
  std::memset(field, 0, width);
  if (n) std::memcpy(field, text, n);
}

// Wildcard comparison of `subject` against `pattern` (*, ?, #, ^); 1 or 0.
// Null reads as the empty text; neither argument is changed.
int likeComp(const char *pattern, const char *subject);

// A pattern prepared once for many subjects: a pattern without wildcards is
// a prefix of the trimmed subject, anything else goes through likeComp.
struct LikePattern {
  const char *raw;   // the pattern as given
  const char *text;  // trimmed, when plain
  size_t len;
  bool plain;
};
void compileLike(const char *pattern, LikePattern *p);
int likeMatch(const LikePattern &p, const char *subject);

// Secondary indexes.  Each returns a record number, or 0 when there is no
// (further) candidate; the cursors live in `tls`.
long getPostcodeIndexPoint(const char *postCode, tlsType *tls);
long getBranchIndexPoint(const char *branchName, tlsType *tls);
long getBankIndexPoint(const char *bankName, tlsType *tls);
long getTownIndexPoint(const char *town, tlsType *tls);
long getSTDIndexPoint(const char *STDCode, tlsType *tls);
long getBICIndexPoint(const char *bankBIC, tlsType *tls);
long getNextPostcodeIndexPoint(tlsType *tls);
long getNextBranchIndexPoint(tlsType *tls);
long getNextBankIndexPoint(tlsType *tls);
long getNextTownIndexPoint(tlsType *tls);
long getNextSTDIndexPoint(tlsType *tls);
long getNextBICIndexPoint(tlsType *tls);

// Trims `pcodeSrc` in place and writes its replacing postcode into
// `pcodeDest` (room for kAliasPostcodeSize), or "" when it has none.
void getAliasPostcode(char *pcodeSrc, char *pcodeDest, tlsType *tls);

struct SearchScratch;
struct SearchValues;
struct FreeText;
struct PlannedStep;

// The match filter: Matched (the record is in tls->crushed), Exhausted, or
// BudgetSpent (only when noSkip is not kWithoutBudget).  The values of the
// request in tls->lookupData come from the scratch (the calling thread's
// when none is given), or are given.
enum class MatchStatus { Matched, Exhausted, BudgetSpent };
MatchStatus getNextMatching(long noSkip, tlsType *tls);
MatchStatus getNextMatching(long noSkip, tlsType *tls, SearchScratch &scratch);
// What the filter saw of its candidates, for a search step that found
// nothing to be replayed: whether one passed the field tests (the status
// filter or the first-only rule then decided), and the sort code of the
// last one examined or passed over.
struct FilterTrace {
  bool fieldsPassed = false;
  bool seen = false;
  long lastSeen = 0;
  void saw(long sortCode, bool passed) {
    seen = true;
    lastSeen = sortCode;
    if (passed) fieldsPassed = true;
  }
};
MatchStatus getNextMatchingWith(long noSkip, tlsType *tls, const SearchValues &values, const FreeText *freeText,
                                FilterTrace *trace = nullptr);
// The first-only memory set to the text of sort code `sortCode`.
void keepLastSortCode(tlsType *tls, long sortCode);
// The filter's values of the request in tls->lookupData, kept in the
// scratch.
const SearchValues &preparedValues(tlsType *tls, SearchScratch &scratch);
// MakeCompare, MakeWildCompare and MakeCompareTruc of the request's texts,
// with the last few keys remembered.
size_t searchCompare(const char *src, char *dest, size_t destSize);
size_t searchWildCompare(const char *src, char *dest, size_t destSize);
long searchCompareTruc(const char *src, char *dest, size_t destSize);

// The postcode of a search as the search runs it: the first 8 characters of
// `in`, trimmed, upper-cased, repaired and, when valid, in written form.
// `out` has room for 9 characters.
void searchPostcode(const char *in, char *out);

// The dispatcher and iteration.  bankGetFirst and bankGetNext return the
// result codes of the exported functions.
SearchStatus lookup(long noSkip, tlsType *tls);
SearchStatus lookup(long noSkip, tlsType *tls, SearchScratch &scratch);
// lookup's normalisation of request `q` in place: `postcode` (room for 9)
// and `sortCode` (kTextBuffer) receive the normalised postcode and sort code.
void normaliseRequest(SearchRec &q, char *postcode, char *sortCode);
// lookup of a planned cascade step: the step's request normalised, its
// route and keys made.  The engine state's lookupData is not written
// (*requestWritten false) unless a postcode's replacement is searched;
// writePlannedRequest writes it as lookup would have left it (the lookup
// field from `details`).
// A step that found nothing on a snapshot is replayed there from what it
// left (StepOutcome, lookup_plan.h).
SearchStatus lookupPlanned(long noSkip, tlsType *tls, PlannedStep &step, const FreeText *freeText,
                           const SearchRec &details, SearchScratch &scratch, bool *requestWritten);
void writePlannedRequest(const PlannedStep &step, const SearchRec &details, tlsType *tls);
// The match filter from the cursor (nothing when the route gave no
// candidate or the candidates ran out): Found with returnPos set, or
// CallAgain when the budget is spent.
std::optional<SearchStatus> matchAtCursor(long noSkip, tlsType *tls);
std::optional<SearchStatus> matchAtCursor(long noSkip, tlsType *tls, SearchScratch &scratch);
std::optional<SearchStatus> matchAtCursor(long noSkip, tlsType *tls, const SearchValues &values,
                                          const FreeText *freeText);
// The one retry of a postcode search under the postcode's replacement
// (`postcode` is trimmed in place): nothing when the search may not make it
// or the postcode has no replacement, else the result of the retry.
std::optional<SearchStatus> retryUnderReplacement(char *postcode, long noSkip, tlsType *tls);
std::optional<SearchStatus> retryUnderReplacement(char *postcode, long noSkip, tlsType *tls, SearchScratch &scratch);
long bankGetFirst(tlsType *S, SearchRec *details, const long *flags);
long getFirst(tlsType *S, SearchRec *details);
long bankGetNext(tlsType *S);
long getNext(tlsType *S);

// Redirects.
long getRedirectIndexPoint(const char *fromSortCode, char *toSortCode, tlsType *tls);
long getNextRedirectIndexPoint(char *toSortCode, tlsType *tls);
long getFirstRedirect(tlsType *S, char *sortCode);
long getNextRedirect(tlsType *S, char *sortCode);

}  // namespace qev

#endif
