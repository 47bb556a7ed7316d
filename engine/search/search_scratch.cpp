// The scratch of each thread, made on its first search.
#include "search_scratch.h"

#include <memory>

namespace qev {

SearchScratch &searchScratch() {
  // On the heap: a thread's stack-sized thread-local block stays small.
  thread_local std::unique_ptr<SearchScratch> scratch(new SearchScratch);
  return *scratch;
}

}  // namespace qev
