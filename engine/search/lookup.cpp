// One search attempt: normalise the request in the engine state, choose
// where the scan starts (the direct sort-code index, a secondary index or
// the whole file) and run the match filter to the first match.  A postcode
// that finds nothing is tried once more under its replacement.
#include <cstring>

#include "../dataset/positioning.h"
#include "../text/names.h"
#include "../text/postcode.h"
#include "../text/primitives.h"
#include "search.h"

namespace qev {

namespace {

bool present(const char *field) { return field[0] != ' ' && field[0] != '\0'; }

long trucLength(const char *s) {
  char key[kKeySize];
  return searchCompareTruc(s, key, sizeof key);
}

// A name field replaced by the wildcard key of its first `take` characters.
void wildKey(char *field, size_t width, size_t take) {
  char src[kTextBuffer];
  fieldText(field, take, src);
  char key[kKeySize];
  searchWildCompare(src, key, sizeof key);
  putField(field, width - 1, key);
  field[width - 1] = '\0';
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

long lookup(long noSkip, tlsType *tls) {
  SearchRec &q = tls->lookupData;

  char postcode[kPostcodeMax + 1];
  searchPostcode(q.postcode, postcode);
  putField(q.postcode, sizeof q.postcode, postcode);

  wildKey(q.branchName, sizeof q.branchName, 59);
  wildKey(q.bankName, sizeof q.bankName, 59);
  wildKey(q.town, sizeof q.town, 29);

  char phone[kTextBuffer];
  fieldText(q.phone, 19, phone);
  noSpace(phone, phone, sizeof phone);
  putField(q.phone, sizeof q.phone, phone);

  char sortCode[kTextBuffer];
  fieldText(q.sortCode, 8, sortCode);
  trim(sortCode);
  size_t len = std::strlen(sortCode);
  if (len > 2 && (sortCode[2] == ' ' || sortCode[2] == '-')) std::memmove(sortCode + 2, sortCode + 3, len-- - 2);
  if (len > 4 && (sortCode[4] == ' ' || sortCode[4] == '-')) std::memmove(sortCode + 4, sortCode + 5, len-- - 4);
  sortCode[7] = '\0';
  putField(q.sortCode, sizeof q.sortCode, sortCode);

  tls->lastRecPos = getIndexPoint(sortCode, tls);
  tls->fileIndex = 0;
  if (tls->pCodeLookup == 1) tls->pCodeLookup = 0;

  char bic[9];
  fieldText(q.bankBIC, 8, bic);
  trim(bic);

  bool scan = true;
  if (sortCode[0]) {
    if (tls->lastRecPos == 0) {
      tls->pCodeLookup = 0;
      return QEV_ERR_NO_MATCH;
    }
  } else {
    char value[kTextBuffer];
    if (present(q.postcode) && trucLength(postcode) > 1) {
      if (tls->pCodeLookup != -1) tls->pCodeLookup = 1;
      tls->lastRecPos = getPostcodeIndexPoint(postcode, tls);
    } else if (fieldText(q.branchName, sizeof q.branchName, value), present(value) && trucLength(value) > 2) {
      tls->lastRecPos = getBranchIndexPoint(value, tls);
    } else if (fieldText(q.bankName, sizeof q.bankName, value), present(value) && trucLength(value) > 2) {
      tls->lastRecPos = getBankIndexPoint(value, tls);
    } else if (fieldText(q.town, sizeof q.town, value), present(value) && trucLength(value) > 2) {
      tls->lastRecPos = getTownIndexPoint(value, tls);
    } else if (fieldText(q.phone, sizeof q.phone, value), present(value) && std::strcmp(value, "*") != 0) {
      tls->lastRecPos = getSTDIndexPoint(value, tls);
    } else if (bic[0] && std::strcmp(bic, "*") != 0) {
      tls->lastRecPos = getBICIndexPoint(bic, tls);
    } else {
      tls->lastRecPos = kFirstBranchRecord;
    }
    scan = tls->lastRecPos != 0;
  }

  if (scan) {
    const long found = getNextMatching(noSkip, tls);
    if (found == 1) {
      tls->returnPos = tls->lastRecPos;
      return QEV_OK;
    }
    if (found == -2) return QEV_SEARCH_MORE;
  }

  // Nothing on this route: a postcode may have been replaced.
  if (tls->pCodeLookup == 1) {
    char replacement[kAliasPostcodeSize];
    getAliasPostcode(postcode, replacement, tls);
    if (replacement[0]) {
      putField(q.postcode, sizeof q.postcode, replacement);
      tls->pCodeLookup = -1;
      const long result = lookup(noSkip, tls);
      tls->pCodeLookup = 0;
      return result;
    }
  }
  tls->pCodeLookup = 0;
  return QEV_ERR_NO_MATCH;
}

}  // namespace qev
