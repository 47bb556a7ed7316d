// The free-text test, with its search text prepared once for a whole scan.
#ifndef QEV_SEARCH_FREE_TEXT_H
#define QEV_SEARCH_FREE_TEXT_H

#include <cstddef>

#include "../text/names.h"
#include "../text/primitives.h"
#include "candidate.h"
#include "search.h"

namespace qev {

// Prepared in place: its patterns point into its own texts, so it is not
// copied.
struct FreeText {
  char text[kTextBuffer];  // trimmed and upper-cased
  char M[kKeySize];        // its wildcard key
  char N[kTextBuffer];     // without spaces
  size_t length;           // of its letters, digits and spaces
  bool allDigits;
  LikePattern byText, byKey, byNumber;  // text, M and N prepared
};

// Trims and upper-cases `searchText` in place and prepares it.
void prepareFreeText(char *searchText, FreeText *t);
// 1 when the text matches one of the candidate's fields.
long freeTextMatches(const FreeText &t, const Candidate &r);

}  // namespace qev

#endif
