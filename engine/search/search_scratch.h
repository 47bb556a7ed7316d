// What a thread's searches keep from one call to the next: the comparison
// keys of the last request texts, the match filter's values of the last
// request, the plans of the last lookup strings.  Each entry is found again
// by the text it was built from, so any state's calls may use any thread's
// scratch.  A call fetches its thread's scratch once, where it enters the
// search, and hands it down.
#ifndef QEV_SEARCH_SEARCH_SCRATCH_H
#define QEV_SEARCH_SEARCH_SCRATCH_H

#include <cstddef>

#include "../engine_limits.h"
#include "lookup_plan.h"
#include "match_values.h"

namespace qev {

constexpr int kKeyMemoEntries = 8;

struct KeyMemo {
  bool used = false;
  bool wild = false;
  size_t srcLen = 0;
  char src[kKeySourceMax + 1];
  size_t keyLen = 0;
  char key[kKeySize];
};

struct SearchScratch {
  KeyMemo keys[kKeyMemoEntries];
  int nextKey = 0;
  PreparedSearch prepared;
  // The marks this thread may give next, [nextSerial, serialEnd), a block
  // taken from the process's at a time.
  unsigned long long nextSerial = 0, serialEnd = 0;
  LookupPlans plans;
};

// The calling thread's.
SearchScratch &searchScratch();

}  // namespace qev

#endif
