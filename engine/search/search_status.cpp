// The result code of the exported search functions for a search step's
// status.
#include "search.h"

namespace qev {

long searchResult(SearchStatus status) {
  switch (status) {
    case SearchStatus::Found:
      return QEV_OK;
    case SearchStatus::CallAgain:
      return QEV_SEARCH_MORE;
    case SearchStatus::NoMatch:
      return QEV_ERR_NO_MATCH;
    case SearchStatus::NoMore:
      break;
  }
  return QEV_ERR_NO_MORE;
}

}  // namespace qev
