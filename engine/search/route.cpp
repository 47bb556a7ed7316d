// The route ladder of a search, and how a route finds its first and its
// next candidate.
#include "../core/engine_state.h"
#include "route.h"

#include <cstring>

#include "../text/primitives.h"
#include "index_rows.h"
#include "search.h"

namespace qev {

namespace {

// A request field is present when its first character is neither a space
// nor the end of the text.
bool present(const char *field) { return field[0] != ' ' && field[0] != '\0'; }

// A fixed-width request field as a terminated text.
template <size_t Width>
struct FieldValue {
  // One character wider than the field, so a value that fills all of Width still has room for its
  // terminator.
  char text[Width + 1];
  explicit FieldValue(const char (&field)[Width]) { fieldText(field, Width, text); }
};

// Gives the length searchCompareTruc reports for the field's text. The key itself is scratch and
// is dropped, since only the count is weighed against the short-key limits.
template <size_t Width>
long keyLength(const char (&field)[Width]) {
  const FieldValue<Width> value(field);
  char key[kKeySize];
  return searchCompareTruc(value.text, key, sizeof key);
}

// The bank BIC as the start and the match filter read it.
struct TrimmedBic : FieldValue<sizeof(SearchRec::bankBIC)> {
  // The base class has already copied the field when the body runs, so trimming alters this copy
  // and leaves the request as it was.
  explicit TrimmedBic(const SearchRec &q) : FieldValue(q.bankBIC) { trim(text); }
};

// A postcode key, or a name key, of this length or less is too short for
// its index.
constexpr long kShortPostcodeKey = 1;
// Directory keys for names are cut to three characters by nameIndexKey, so a key of 3 passes the
// test and a key of 2 falls through to the next rung.
constexpr long kShortNameKey = 2;
// The step to the next result reads this many characters of the bank BIC.
constexpr size_t kContinuationBicChars = 3;

// The two readings can disagree. The stored one looks at three untrimmed characters and turns down
// a text that begins with a space, while the other trims first and asks only that something is
// left. A lone "*" counts as no BIC in both.
bool usesBic(const SearchRec &q, BicReading reading) {
  if (reading == BicReading::FirstThreeAsStored) {
    char bic[kContinuationBicChars + 1];
    fieldText(q.bankBIC, kContinuationBicChars, bic);
    return present(bic) && std::strcmp(bic, "*") != 0;
  }
  const TrimmedBic bic(q);
  return bic.text[0] && std::strcmp(bic.text, "*") != 0;
}

}  // namespace

// The first usable field wins, so the order of these tests is the priority of the routes. A field
// that is present but too short does not end the ladder: with a postcode key of length 1 (1 > 1
// fails) and a town key of length 3, the search goes by town.
SearchRoute chooseRoute(const SearchRec &q, BicReading bic) {
  if (present(q.sortCode)) return SearchRoute::SortCodeBlock;
  if (present(q.postcode) && keyLength(q.postcode) > kShortPostcodeKey) return SearchRoute::Postcode;
  if (present(q.branchName) && keyLength(q.branchName) > kShortNameKey) return SearchRoute::BranchName;
  if (present(q.bankName) && keyLength(q.bankName) > kShortNameKey) return SearchRoute::BankName;
  if (present(q.town) && keyLength(q.town) > kShortNameKey) return SearchRoute::Town;
  // No minimum length applies here; a phone value is passed over only when it is blank or just
  // "*".
  if (present(q.phone) && std::strcmp(FieldValue<sizeof q.phone>(q.phone).text, "*") != 0)
    return SearchRoute::DiallingCode;
  if (usesBic(q, bic)) return SearchRoute::BIC;
  return SearchRoute::WholeFile;
}

// On false `*kind` is left unwritten, so callers must test the result before they read it.
bool routeIndex(SearchRoute route, IndexKind *kind) {
  switch (route) {
    case SearchRoute::Postcode: *kind = IndexKind::Postcode; return true;
    case SearchRoute::BranchName: *kind = IndexKind::Branch; return true;
    case SearchRoute::BankName: *kind = IndexKind::Bank; return true;
    case SearchRoute::Town: *kind = IndexKind::Town; return true;
    case SearchRoute::DiallingCode: *kind = IndexKind::STD; return true;
    case SearchRoute::BIC: *kind = IndexKind::BIC; return true;
    case SearchRoute::SortCodeBlock:
    case SearchRoute::WholeFile:
      break;
  }
  return false;
}

// K needs room for kKeySize characters. It is emptied first, so the two routes without a directory
// give an empty key.
void routeIndexKey(SearchRoute route, const SearchRec &q, char *K) {
  K[0] = '\0';
  switch (route) {
    case SearchRoute::Postcode:
      postcodeIndexKey(FieldValue<sizeof q.postcode>(q.postcode).text, K);
      return;
    case SearchRoute::BranchName:
      nameIndexKey(FieldValue<sizeof q.branchName>(q.branchName).text, K);
      return;
    case SearchRoute::BankName:
      nameIndexKey(FieldValue<sizeof q.bankName>(q.bankName).text, K);
      return;
    case SearchRoute::Town:
      nameIndexKey(FieldValue<sizeof q.town>(q.town).text, K);
      return;
    case SearchRoute::DiallingCode:
      diallingIndexKey(FieldValue<sizeof q.phone>(q.phone).text, K);
      return;
    case SearchRoute::BIC:
      bicIndexKey(TrimmedBic(q).text, K);  // a trimmed field of 8: never longer
      return;
    case SearchRoute::SortCodeBlock:
    case SearchRoute::WholeFile:
      break;
  }
}

// openPrefix starts afresh only when tls->fileIndex is 0 and otherwise resumes after that row, so
// the cursor must be reset before a new search.
long firstCandidateByKey(SearchRoute route, const char *K, tlsType *tls) {
  IndexKind kind;
  return routeIndex(route, &kind) ? openIndex(kind, K, tls) : kFirstBranchRecord;
}

// K is used only once the current runs are spent, to reopen the directory further on. It must
// therefore be the key the search was opened with.
long nextCandidateByKey(SearchRoute route, const char *K, tlsType *tls) {
  IndexKind kind;
  return routeIndex(route, &kind) ? nextIndexCandidate(kind, K, tls) : tls->lastRecPos + 1;
}

// Only the last two rungs depend on how the BIC is read, so a route above them stands and just the
// choice between BIC and whole file is made again.
SearchRoute routeAsContinued(const SearchRec &q, SearchRoute trimmed) {
  if (trimmed != SearchRoute::BIC && trimmed != SearchRoute::WholeFile) return trimmed;
  return usesBic(q, BicReading::FirstThreeAsStored) ? SearchRoute::BIC : SearchRoute::WholeFile;
}

// Each FieldValue temporary lives until its call returns, which is long enough for the callee to
// build its key from the text.
long firstCandidate(SearchRoute route, const SearchRec &q, tlsType *tls) {
  switch (route) {
    case SearchRoute::Postcode:
      return getPostcodeIndexPoint(FieldValue<sizeof q.postcode>(q.postcode).text, tls);
    case SearchRoute::BranchName:
      return getBranchIndexPoint(FieldValue<sizeof q.branchName>(q.branchName).text, tls);
    case SearchRoute::BankName:
      return getBankIndexPoint(FieldValue<sizeof q.bankName>(q.bankName).text, tls);
    case SearchRoute::Town:
      return getTownIndexPoint(FieldValue<sizeof q.town>(q.town).text, tls);
    case SearchRoute::DiallingCode:
      return getSTDIndexPoint(FieldValue<sizeof q.phone>(q.phone).text, tls);
    case SearchRoute::BIC:
      return getBICIndexPoint(TrimmedBic(q).text, tls);
    case SearchRoute::SortCodeBlock:
    case SearchRoute::WholeFile:
      break;
  }
  return kFirstBranchRecord;
}

// Takes no request: when the runs are spent, nextOf rebuilds the key from tls->lookupData, which
// must still hold the request of this search.
long nextCandidate(SearchRoute route, tlsType *tls) {
  switch (route) {
    case SearchRoute::Postcode:
      return getNextPostcodeIndexPoint(tls);
    case SearchRoute::BranchName:
      return getNextBranchIndexPoint(tls);
    case SearchRoute::BankName:
      return getNextBankIndexPoint(tls);
    case SearchRoute::Town:
      return getNextTownIndexPoint(tls);
    case SearchRoute::DiallingCode:
      return getNextSTDIndexPoint(tls);
    case SearchRoute::BIC:
      return getNextBICIndexPoint(tls);
    case SearchRoute::SortCodeBlock:
    case SearchRoute::WholeFile:
      break;
  }
  // Nothing here moves lastRecPos, so the walk advances only if the caller updates it between
  // steps.
  return tls->lastRecPos + 1;
}

}  // namespace qev
