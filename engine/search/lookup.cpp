// One search attempt: normalise the request in the engine state, choose
// where the scan starts (the direct sort-code index, a secondary index or
// the whole file) and run the match filter to the first match.  A postcode
// that finds nothing is tried once more under its replacement.
#include <climits>
#include <cstring>

#include "../core/engine_state.h"
#include "../core/positioning.h"
#include "../format/reader.h"
#include "../format/snapshot.h"
#include "../tuning.h"
#include "index_rows.h"
#include "../text/names.h"
#include "../text/postcode.h"
#include "../text/primitives.h"
#include "lookup_plan.h"
#include "match_values.h"
#include "route.h"
#include "search.h"
#include "search_scratch.h"

namespace qev {

namespace {

// A name field replaced by the wildcard key of its first `take` characters.
void wildKey(char *field, size_t width, size_t take) {
  char src[kTextBuffer];
  fieldText(field, take, src);
  char key[kKeySize];
  searchWildCompare(src, key, sizeof key);
  putField(field, width - 1, key);
  field[width - 1] = '\0';
}

// The names are keyed, and the phone and the sort code kept, up to the last
// character of their field.
constexpr size_t kKeptBranchName = sizeof(SearchRec::branchName) - 1;
constexpr size_t kKeptBankName = sizeof(SearchRec::bankName) - 1;
constexpr size_t kKeptTown = sizeof(SearchRec::town) - 1;
constexpr size_t kKeptPhone = sizeof(SearchRec::phone) - 1;
constexpr size_t kKeptSortCode = sizeof(SearchRec::sortCode) - 1;
// The postcode is taken and written back whole.
static_assert(kPostcodeMax == sizeof(SearchRec::postcode), "postcode width");

// The sort code without the separator (space or "-") allowed after its
// second and after its fourth digit.
constexpr size_t kFirstSeparatorAt = 2;
constexpr size_t kSecondSeparatorAt = 4;
bool separatorAt(const char *s, size_t len, size_t at) { return len > at && (s[at] == ' ' || s[at] == '-'); }

void normaliseSortCode(SearchRec &q, char *sortCode) {
  fieldText(q.sortCode, sizeof q.sortCode, sortCode);
  trim(sortCode);
  size_t len = std::strlen(sortCode);
  if (separatorAt(sortCode, len, kFirstSeparatorAt))
    std::memmove(sortCode + kFirstSeparatorAt, sortCode + kFirstSeparatorAt + 1, len-- - kFirstSeparatorAt);
  if (separatorAt(sortCode, len, kSecondSeparatorAt))
    std::memmove(sortCode + kSecondSeparatorAt, sortCode + kSecondSeparatorAt + 1, len-- - kSecondSeparatorAt);
  sortCode[kKeptSortCode] = '\0';
  putField(q.sortCode, sizeof q.sortCode, sortCode);
}

// A match filter's status as the search's: Found with returnPos set,
// CallAgain when the budget is spent, nothing when the candidates ran out.
std::optional<SearchStatus> matchedStatus(MatchStatus found, tlsType *tls) {
  if (found == MatchStatus::Matched) {
    tls->returnPos = tls->lastRecPos;
    return SearchStatus::Found;
  }
  if (found == MatchStatus::BudgetSpent) return SearchStatus::CallAgain;
  return std::nullopt;
}

}  // namespace

void searchPostcode(const char *in, char *out) {
  char text[kTextBuffer];
  fieldText(in ? in : "", kPostcodeMax, text);
  toUpper(trim(text));
  if (text[0]) {
    char cleaned[kTextBuffer];
    cleanPostcode(text, cleaned, sizeof cleaned);
    char written[kPostcodeMax + 1];
    fieldText(cleaned, kPostcodeMax, written);
    checkPostcode(written, nullptr, nullptr);
    written[kPostcodeMax] = '\0';
    fieldText(written[0] ? written : cleaned, kPostcodeMax, text);
  }
  fieldText(text, kPostcodeMax, out);
}

void normaliseRequest(SearchRec &q, char *postcode, char *sortCode) {
  // The postcode in written form, the names as wildcard keys, the phone
  // without spaces, the sort code without separators.
  searchPostcode(q.postcode, postcode);
  putField(q.postcode, sizeof q.postcode, postcode);

  wildKey(q.branchName, sizeof q.branchName, kKeptBranchName);
  wildKey(q.bankName, sizeof q.bankName, kKeptBankName);
  wildKey(q.town, sizeof q.town, kKeptTown);

  char phone[kTextBuffer];
  fieldText(q.phone, kKeptPhone, phone);
  noSpace(phone, phone, sizeof phone);
  putField(q.phone, sizeof q.phone, phone);

  normaliseSortCode(q, sortCode);
}

SearchStatus lookup(long noSkip, tlsType *tls, SearchScratch &scratch) {
  SearchRec &q = tls->lookupData;

  char postcode[kPostcodeMax + 1];
  char sortCode[kTextBuffer];
  normaliseRequest(q, postcode, sortCode);
  markRequestWritten(tls);

  tls->lastRecPos = getIndexPoint(sortCode, tls);
  tls->fileIndex = 0;
  if (tls->pCodeLookup == kPostcodeRetryOpen) tls->pCodeLookup = kPostcodeRetryNone;

  // Where the scan starts: the sort code's block, an index, or record 2.
  const SearchRoute route = chooseRoute(q, BicReading::Trimmed);
  if (route == SearchRoute::SortCodeBlock) {
    if (tls->lastRecPos == 0) {
      tls->pCodeLookup = kPostcodeRetryNone;
      return SearchStatus::NoMatch;
    }
  } else {
    if (route == SearchRoute::Postcode && tls->pCodeLookup != kPostcodeRetryRunning)
      tls->pCodeLookup = kPostcodeRetryOpen;
    tls->lastRecPos = firstCandidate(route, q, tls);
  }

  if (const auto status = matchAtCursor(noSkip, tls, scratch)) return *status;
  // Nothing on this route: a postcode may have been replaced.
  if (const auto status = retryUnderReplacement(postcode, noSkip, tls, scratch)) return *status;
  tls->pCodeLookup = kPostcodeRetryNone;
  return SearchStatus::NoMatch;
}

SearchStatus lookup(long noSkip, tlsType *tls) { return lookup(noSkip, tls, searchScratch()); }

namespace {

// lookup on a planned step, the filter's trace kept.
SearchStatus runPlanned(long noSkip, tlsType *tls, const PlannedStep &step, const FreeText *freeText,
                        const SearchRec &details, SearchScratch &scratch, bool *requestWritten, FilterTrace *trace) {
  // The block's start matters only on the block's route: the index or the
  // whole file gives every other route's.
  if (step.route == SearchRoute::SortCodeBlock) tls->lastRecPos = getIndexPoint(step.sortCode, tls);
  tls->fileIndex = 0;
  if (tls->pCodeLookup == kPostcodeRetryOpen) tls->pCodeLookup = kPostcodeRetryNone;

  if (step.route == SearchRoute::SortCodeBlock) {
    if (tls->lastRecPos == 0) {
      tls->pCodeLookup = kPostcodeRetryNone;
      return SearchStatus::NoMatch;
    }
  } else {
    if (step.route == SearchRoute::Postcode && tls->pCodeLookup != kPostcodeRetryRunning)
      tls->pCodeLookup = kPostcodeRetryOpen;
    tls->lastRecPos = firstCandidateByKey(step.route, step.values.indexKey, tls);
  }

  if (tls->lastRecPos != 0)
    if (const auto status = matchedStatus(getNextMatchingWith(noSkip, tls, step.values, freeText, trace), tls))
      return *status;
  if (tls->pCodeLookup == kPostcodeRetryOpen) {
    // The replacement, looked up on a copy; only a postcode that has one
    // runs the retry, on the request as the search would hold it.
    char postcode[kAliasPostcodeSize], replacement[kAliasPostcodeSize];
    std::memcpy(postcode, step.postcode, sizeof postcode);
    getAliasPostcode(postcode, replacement, tls);
    if (replacement[0]) {
      writePlannedRequest(step, details, tls);
      *requestWritten = true;
      std::memcpy(postcode, step.postcode, sizeof postcode);
      if (const auto status = retryUnderReplacement(postcode, noSkip, tls, scratch)) return *status;
    }
  }
  tls->pCodeLookup = kPostcodeRetryNone;
  return SearchStatus::NoMatch;
}

// Whether the data set's reads are those of its files as they stand (none
// watched by the platform), so that a walk follows from the snapshot alone.
bool readsAsStored(const datasetType *set) {
  return set && set->snapshot && set->bacsHandle->spanLimit == fileSize(set->bacsHandle) &&
         set->bacsiHandle->spanLimit == fileSize(set->bacsiHandle);
}

// A cursor start no run slot has: the route's cursor was not set.
constexpr long kCursorNotSet = LONG_MIN;

}  // namespace

SearchStatus lookupPlanned(long noSkip, tlsType *tls, PlannedStep &step, const FreeText *freeText,
                           const SearchRec &details, SearchScratch &scratch, bool *requestWritten) {
  *requestWritten = false;
  const datasetType *set = currentDataset(tls);
  IndexKind kind = IndexKind::Postcode;
  const bool indexed = routeIndex(step.route, &kind);
  // Only a step that runs without the candidate budget walks to its end.
  const bool keeps = noSkip == kWithoutBudget && readsAsStored(set);
  const uint64_t serial = keeps ? set->snapshot->serial : 0;
  StepOutcome &kept = step.nothing;
  if (keeps && kept.serial == serial) {
    // The step found nothing here before: its walk ends as it did then.
    tls->lastRecPos = kept.lastRecPos;
    tls->fileIndex = kept.fileIndex;
    if (kept.opened) {
      const RunCursor c = runCursor(tls, kind);
      *c.start = kept.start;
      *c.end = kept.end;
      *c.current = kept.current;
      *c.recs = kept.recs;
    }
    if (tls->firstOnly == 1 && kept.seen) keepLastSortCode(tls, kept.lastSeen);
    tls->pCodeLookup = kPostcodeRetryNone;
    return SearchStatus::NoMatch;
  }

  RunCursor cursor{};
  long startBefore = 0;
  if (keeps && indexed) {
    cursor = runCursor(tls, kind);
    startBefore = *cursor.start;
    *cursor.start = kCursorNotSet;
  }
  FilterTrace trace;
  const SearchStatus status =
      runPlanned(noSkip, tls, step, freeText, details, scratch, requestWritten, keeps ? &trace : nullptr);
  bool opened = false;
  if (keeps && indexed) {
    opened = *cursor.start != kCursorNotSet;
    if (!opened) *cursor.start = startBefore;
  }
  if (keeps && status == SearchStatus::NoMatch && !*requestWritten && !trace.fieldsPassed) {
    kept.serial = serial;
    kept.lastRecPos = tls->lastRecPos;
    kept.fileIndex = tls->fileIndex;
    kept.opened = opened;
    if (opened) {
      kept.start = *cursor.start;
      kept.end = *cursor.end;
      kept.current = *cursor.current;
      kept.recs = *cursor.recs;
    }
    kept.seen = trace.seen;
    kept.lastSeen = trace.lastSeen;
  }
  return status;
}

void writePlannedRequest(const PlannedStep &step, const SearchRec &details, tlsType *tls) {
  tls->lookupData = step.request;
  std::memcpy(tls->lookupData.lookup, details.lookup, sizeof details.lookup);
  markRequestWritten(tls);
}

std::optional<SearchStatus> matchAtCursor(long noSkip, tlsType *tls, SearchScratch &scratch) {
  if (tls->lastRecPos == 0) return std::nullopt;
  return matchedStatus(getNextMatching(noSkip, tls, scratch), tls);
}

std::optional<SearchStatus> matchAtCursor(long noSkip, tlsType *tls, const SearchValues &values,
                                          const FreeText *freeText) {
  if (tls->lastRecPos == 0) return std::nullopt;
  return matchedStatus(getNextMatchingWith(noSkip, tls, values, freeText), tls);
}

std::optional<SearchStatus> matchAtCursor(long noSkip, tlsType *tls) {
  return matchAtCursor(noSkip, tls, searchScratch());
}

std::optional<SearchStatus> retryUnderReplacement(char *postcode, long noSkip, tlsType *tls, SearchScratch &scratch) {
  if (tls->pCodeLookup != kPostcodeRetryOpen) return std::nullopt;
  char replacement[kAliasPostcodeSize];
  getAliasPostcode(postcode, replacement, tls);
  if (!replacement[0]) return std::nullopt;
  putField(tls->lookupData.postcode, sizeof tls->lookupData.postcode, replacement);
  markRequestWritten(tls);
  tls->pCodeLookup = kPostcodeRetryRunning;
  const SearchStatus result = lookup(noSkip, tls, scratch);
  tls->pCodeLookup = kPostcodeRetryNone;
  return result;
}

std::optional<SearchStatus> retryUnderReplacement(char *postcode, long noSkip, tlsType *tls) {
  return retryUnderReplacement(postcode, noSkip, tls, searchScratch());
}

}  // namespace qev
