// The route of a search: which index or scan serves the request.  The start
// of a search, the match filter and the step to the next result all read it
// from chooseRoute, so the cursor keeps following the route that produced
// the candidate.
#ifndef QEV_SEARCH_ROUTE_H
#define QEV_SEARCH_ROUTE_H

#include "qevbank.h"
#include "../core/engine_state.h"
#include "index_rows.h"

namespace qev {

enum class SearchRoute {
  SortCodeBlock,  // forward through the records of the sort code's four-digit block
  Postcode,       // the secondary indexes, in the order they are tried
  BranchName,
  BankName,
  Town,
  DiallingCode,
  BIC,
  WholeFile,      // every record from the first branch record on
};

// Which bank-BIC text decides the BIC route.  The start of a search and the
// match filter read the field trimmed; the step to the next result reads its
// first three characters as they are stored, so a BIC with a leading space
// or a "*" followed by spaces is read differently there.
enum class BicReading { Trimmed, FirstThreeAsStored };

// The directory of an index route; false for the block and the whole file.
bool routeIndex(SearchRoute route, IndexKind *kind);

// The first rule that applies, on the request as lookup normalised it: a
// sort code; a postcode whose key is longer than 1 character; a branch name,
// bank name or town whose key is longer than 2; a phone other than "*"; a
// bank BIC other than "*"; otherwise the whole file.
SearchRoute chooseRoute(const SearchRec &q, BicReading bic);
// The route of the other reading, from the route of the trimmed one: the
// readings differ only in the BIC rule, the last before the whole file.
SearchRoute routeAsContinued(const SearchRec &q, SearchRoute trimmed);

// The first candidate of an index route, looked up from the request's
// value; kFirstBranchRecord for the whole file.  Not for the sort-code
// block, whose start comes from the direct index.
long firstCandidate(SearchRoute route, const SearchRec &q, tlsType *tls);

// The candidate after the current one on the route: the next record of the
// file, or the next candidate of the index (0 when the index is spent).
long nextCandidate(SearchRoute route, tlsType *tls);

// The key the route's index is opened with, built from request `q` as its
// opening function builds it (`K` has room for kKeySize; empty for the
// block and the whole file), and the two steps above with that key given.
void routeIndexKey(SearchRoute route, const SearchRec &q, char *K);
long firstCandidateByKey(SearchRoute route, const char *K, tlsType *tls);
long nextCandidateByKey(SearchRoute route, const char *K, tlsType *tls);

}  // namespace qev

#endif
