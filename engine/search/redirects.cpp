// Sort-code redirects: a directory of four-digit groups, each pointing at
// its target rows, which carry the last two digits of the redirected sort
// code and the sort code it is redirected to.
#include <cstdio>
#include <cstring>

#include "../core/engine_state.h"
#include "../format/reader.h"
#include "../text/chars.h"
#include "../text/primitives.h"
#include "search.h"

namespace qev {

namespace {

constexpr int64_t kRedirectRowSize = 6;

// A RedirectRec row; false when it lies outside the file.
bool readRedirectRow(const datasetType *set, long slot, int *sortPortion, long *pointer) {
  const uint8_t *row = fileSpan(set->bacsiHandle, (static_cast<int64_t>(slot) - 1) * kRedirectRowSize, 6);
  if (!row) return false;
  *sortPortion = le16(row);
  *pointer = le32(row + 2);
  return true;
}

// Writes a target over the first six characters of the caller's text; a
// seventh and eighth character, when there, become spaces.
void writeTarget(char *sortCode, const char *target) {
  std::memcpy(sortCode, target, 6);
  if (sortCode[6] != '\0') {
    sortCode[6] = ' ';
    if (sortCode[7] != '\0') sortCode[7] = ' ';
  }
}

}  // namespace

long getNextRedirectIndexPoint(char *toSortCode, tlsType *tls) {
  const datasetType *set = currentDataset(tls);
  if (!set) return 0;
  while (tls->sortCurrent < tls->RedirectEndIndex) {
    int portion = 0;
    long pointer = 0;
    if (!readRedirectRow(set, tls->sortCurrent, &portion, &pointer)) {
      tls->sortCurrent = tls->RedirectEndIndex;  // past the file: the group is spent
      return 0;
    }
    char rendered[16];
    std::snprintf(rendered, sizeof rendered, "%02d", portion);
    tls->sortCurrent += 1;
    if (rendered[0] == tls->endRedirectSort[0] && rendered[1] == tls->endRedirectSort[1]) {
      char target[24];
      std::snprintf(target, sizeof target, "%06ld", pointer);
      std::memcpy(toSortCode, target, 6);  // a corrupt pointer longer than six digits is cut
      toSortCode[6] = '\0';
      return 1;
    }
  }
  return 0;
}

long getRedirectIndexPoint(const char *fromSortCode, char *toSortCode, tlsType *tls) {
  const datasetType *set = currentDataset(tls);
  if (!set) return 0;
  tls->fileIndex = static_cast<long>(set->redirectIndex) + 1;
  if (set->redirectIndex == 0) return 0;  // the data set has no redirect index
  char K[5];
  std::memcpy(K, fromSortCode, 4);
  K[4] = '\0';
  for (;;) {
    int portion = 0;
    long pointer = 0;
    if (!readRedirectRow(set, tls->fileIndex, &portion, &pointer)) return 0;
    char rendered[16];
    std::snprintf(rendered, sizeof rendered, "%04d", portion);
    const int order = std::strcmp(rendered, K);
    if (order == 0) {
      tls->sortCurrent = pointer;
      int nextPortion = 0;
      long end = pointer;
      if (!readRedirectRow(set, tls->fileIndex + 1, &nextPortion, &end)) end = pointer;
      tls->RedirectEndIndex = end;
      tls->endRedirectSort[0] = fromSortCode[4];
      tls->endRedirectSort[1] = fromSortCode[5];
      return getNextRedirectIndexPoint(toSortCode, tls);
    }
    tls->fileIndex += 1;
    if (order > 0 || tls->fileIndex > set->redirectIndexEnd) return 0;
  }
}

long getFirstRedirect(tlsType *S, char *sortCode) {
  if (operationFrame(S, Request::Continuing) == QEV_ERR_OPENING_FILES) return QEV_ERR_OPENING_FILES;
  if (!sortCode) return QEV_ERR_NO_MATCH;
  char text[9];
  fieldText(sortCode, 8, text);
  trim(text);
  char digits[7];
  const size_t len = std::strlen(text);
  if (len == 6) {
    std::memcpy(digits, text, 6);
  } else if (len == 8 && text[2] == text[5] && (text[2] == '-' || text[2] == ' ')) {
    std::memcpy(digits, text, 2);
    std::memcpy(digits + 2, text + 3, 2);
    std::memcpy(digits + 4, text + 6, 2);
  } else {
    return QEV_ERR_NO_MATCH;
  }
  digits[6] = '\0';
  for (int i = 0; i < 6; ++i)
    if (!isDigit(digits[i])) return QEV_ERR_NO_MATCH;
  char target[7];
  if (!getRedirectIndexPoint(digits, target, S)) return QEV_ERR_NO_MORE;
  writeTarget(sortCode, target);
  return QEV_OK;
}

long getNextRedirect(tlsType *S, char *sortCode) {
  if (operationFrame(S, Request::Continuing) == QEV_ERR_OPENING_FILES) return QEV_ERR_OPENING_FILES;
  char target[7];
  if (!getNextRedirectIndexPoint(target, S)) return QEV_ERR_NO_MORE;
  if (sortCode) writeTarget(sortCode, target);
  return QEV_OK;
}

}  // namespace qev
