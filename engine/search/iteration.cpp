// Further results of a search: the cursor moves past the current record by
// the route of the search, and a spent route opens the search's one
// continuation, the replacing postcode or, for a bank name from the cascade,
// the same text as a town.
#include <cstring>

#include "../dataset/frame.h"
#include "../text/names.h"
#include "../text/primitives.h"
#include "search.h"

namespace qev {

namespace {

bool present(const char *field) { return field[0] != ' ' && field[0] != '\0'; }

long trucLength(const char *field, size_t width) {
  char text[kTextBuffer];
  fieldText(field, width, text);
  char key[kKeySize];
  return searchCompareTruc(text, key, sizeof key);
}

}  // namespace

long bankGetNext() {
  tlsType *S = nullptr;
  if (operationFrame(&S, Request::Continuing) == QEV_ERR_OPENING_FILES) return QEV_ERR_OPENING_FILES;
  SearchRec &q = S->lookupData;

  char postcode[kTextBuffer];
  fieldText(q.postcode, 8, postcode);
  trim(postcode);
  char bic[4];
  fieldText(q.bankBIC, 3, bic);

  if (searchResumesAtCursor)
    searchResumesAtCursor = false;  // the candidate the budget stopped at is examined now
  else if (present(q.sortCode))
    S->lastRecPos += 1;
  else if (present(q.postcode) && trucLength(postcode, sizeof postcode) > 1)
    S->lastRecPos = getNextPostcodeIndexPoint(S);
  else if (present(q.branchName) && trucLength(q.branchName, sizeof q.branchName) > 2)
    S->lastRecPos = getNextBranchIndexPoint(S);
  else if (present(q.bankName) && trucLength(q.bankName, sizeof q.bankName) > 2)
    S->lastRecPos = getNextBankIndexPoint(S);
  else if (present(q.town) && trucLength(q.town, sizeof q.town) > 2)
    S->lastRecPos = getNextTownIndexPoint(S);
  else if (present(q.phone) && !(q.phone[0] == '*' && q.phone[1] == '\0'))
    S->lastRecPos = getNextSTDIndexPoint(S);
  else if (present(bic) && std::strcmp(bic, "*") != 0)
    S->lastRecPos = getNextBICIndexPoint(S);
  else
    S->lastRecPos += 1;

  if (S->lastRecPos != 0) {
    const long found = getNextMatching(0, S);
    if (found == 1) {
      S->returnPos = S->lastRecPos;
      return QEV_OK;
    }
    if (found == -2) return QEV_SEARCH_MORE;
  }

  // The route is spent.
  if (S->pCodeLookup == 1) {
    char replacement[kAliasPostcodeSize];
    getAliasPostcode(postcode, replacement, S);
    if (replacement[0]) {
      putField(q.postcode, sizeof q.postcode, replacement);
      S->pCodeLookup = -1;
      const long result = lookup(1, S);
      S->pCodeLookup = 0;
      return result;
    }
  }
  if (S->noIndex != 0 || S->indexType > 1) return QEV_ERR_NO_MORE;

  // A bank name from the cascade goes on as a town, cut to the town field.
  char bankName[sizeof q.bankName + 1];
  fieldText(q.bankName, sizeof q.bankName, bankName);
  putField(q.town, sizeof q.town - 1, bankName);
  q.town[sizeof q.town - 1] = '\0';
  putField(q.bankName, sizeof q.bankName, "");
  const long result = lookup(1, S);
  if (result == QEV_OK) {
    S->indexType = 2;
    return QEV_OK;
  }
  if (result == QEV_ERR_NO_MATCH) {
    S->indexType = 2;
    return QEV_SEARCH_MORE;
  }
  return QEV_ERR_NO_MORE;
}

long getNext() { return bankGetNext(); }

}  // namespace qev
