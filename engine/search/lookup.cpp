// One search attempt: normalise the request in the engine state, choose
// where the scan starts (the direct sort-code index, a secondary index or
// the whole file) and run the match filter to the first match.  A postcode
// that finds nothing is tried once more under its replacement.
#include <cstring>

#include "../core/engine_state.h"
#include "../core/positioning.h"
#include "../text/names.h"
#include "../text/postcode.h"
#include "../text/primitives.h"
#include "route.h"
#include "search.h"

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

SearchStatus lookup(long noSkip, tlsType *tls) {
  SearchRec &q = tls->lookupData;

  // The request as the search runs it: the postcode in written form, the
  // names as wildcard keys, the phone without spaces, the sort code without
  // separators.
  char postcode[kPostcodeMax + 1];
  searchPostcode(q.postcode, postcode);
  putField(q.postcode, sizeof q.postcode, postcode);

  wildKey(q.branchName, sizeof q.branchName, kKeptBranchName);
  wildKey(q.bankName, sizeof q.bankName, kKeptBankName);
  wildKey(q.town, sizeof q.town, kKeptTown);

  char phone[kTextBuffer];
  fieldText(q.phone, kKeptPhone, phone);
  noSpace(phone, phone, sizeof phone);
  putField(q.phone, sizeof q.phone, phone);

  char sortCode[kTextBuffer];
  normaliseSortCode(q, sortCode);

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

  if (const auto status = matchAtCursor(noSkip, tls)) return *status;
  // Nothing on this route: a postcode may have been replaced.
  if (const auto status = retryUnderReplacement(postcode, noSkip, tls)) return *status;
  tls->pCodeLookup = kPostcodeRetryNone;
  return SearchStatus::NoMatch;
}

std::optional<SearchStatus> matchAtCursor(long noSkip, tlsType *tls) {
  if (tls->lastRecPos == 0) return std::nullopt;
  const MatchStatus found = getNextMatching(noSkip, tls);
  if (found == MatchStatus::Matched) {
    tls->returnPos = tls->lastRecPos;
    return SearchStatus::Found;
  }
  if (found == MatchStatus::BudgetSpent) return SearchStatus::CallAgain;
  return std::nullopt;
}

std::optional<SearchStatus> retryUnderReplacement(char *postcode, long noSkip, tlsType *tls) {
  if (tls->pCodeLookup != kPostcodeRetryOpen) return std::nullopt;
  char replacement[kAliasPostcodeSize];
  getAliasPostcode(postcode, replacement, tls);
  if (!replacement[0]) return std::nullopt;
  putField(tls->lookupData.postcode, sizeof tls->lookupData.postcode, replacement);
  tls->pCodeLookup = kPostcodeRetryRunning;
  const SearchStatus result = lookup(noSkip, tls);
  tls->pCodeLookup = kPostcodeRetryNone;
  return result;
}

}  // namespace qev
