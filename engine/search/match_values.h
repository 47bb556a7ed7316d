// The search values of a request as the match filter compares them: each
// field's trimmed text and its prepared pattern, the sort code's block key,
// the route and the key its index is opened with.  Built once per request
// (from the request itself, or from a lookup string's plan) and used in
// place: the patterns point into the values' own texts.
#ifndef QEV_SEARCH_MATCH_VALUES_H
#define QEV_SEARCH_MATCH_VALUES_H

#include <cstddef>
#include <cstring>

#include "../engine_limits.h"
#include "../text/primitives.h"
#include "free_text.h"
#include "number_text.h"
#include "qevbank.h"
#include "route.h"
#include "search.h"

namespace qev {

// A field of the request: its trimmed copy and whether it is present (its
// first character in the request is neither a space nor the end).
template <size_t Width>
struct Value {
  char text[Width + 1];
  bool present;
  LikePattern pattern;  // points into text: a Value is filled in place

  void take(const char *field, bool upper) {
    if (field[0] == '\0') {
      // An empty field: what the general way gives, without its work.
      text[0] = '\0';
      present = false;
      pattern = {text, text, 0, true};
      return;
    }
    const size_t n = strnlen(field, Width);
    std::memcpy(text, field, n);
    text[n] = '\0';
    trim(text);
    if (upper) toUpper(text);
    present = field[0] != ' ';
    compileLike(text, &pattern);
  }
  bool empty() const { return text[0] == '\0'; }
};

struct SearchValues {
  Value<8> sortCode, postcode, bankBIC;
  Value<60> branchName, bankName;
  Value<30> town;
  Value<20> phone;
  Value<3> branchBIC;
  Value<256> searchText;
  char W[5];  // the sort code's four-digit block key
  SearchRoute route;
  // The numbers' tests on the numbers: the plain sort code and phone
  // patterns, and the block key.
  NumberPattern sortCodeNumber, phoneNumber, blockNumber;
  // The key the route's index is opened and reopened with.
  char indexKey[kKeySize];
};

// The values of request `q`, the route and its index key given.
void takeValuesOnRoute(const SearchRec &q, SearchRoute route, const char *indexKey, SearchValues *v);
// The values of request `q`, its route and index key found from it.
void takeValues(const SearchRec &q, SearchValues *v);

// The values of the last request a state's thread searched, kept while the
// request stays the same: a search calls the filter once per result.
struct PreparedSearch {
  SearchRec request;
  SearchValues values;
  FreeText freeText;
  bool valid = false;
  // The mark given to the state whose request this was prepared from (or
  // found equal to) last: while that state's mark is still this one, its
  // request has not been written since.  Marks are never 0 and never given
  // twice in the process.
  unsigned long long serial = 0;
};

}  // namespace qev

#endif
