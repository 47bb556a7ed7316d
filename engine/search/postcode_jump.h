// The postcode and dialling-code directories in memory, a row at a time as
// searches first walk it: the row's candidates in the order its runs yield
// them and, for postcodes, their decoded postcodes.  With them the match
// filter passes over a stretch of candidates that cannot match in one step,
// leaving the cursors exactly where the walk would leave them.
#ifndef QEV_SEARCH_POSTCODE_JUMP_H
#define QEV_SEARCH_POSTCODE_JUMP_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "../core/engine_state.h"
#include "qevbank.h"

namespace qev {

// From the candidate under the postcode cursor on, passes over candidates
// that cannot match the plain postcode value `text` (`len` characters):
// they are not end markers, lie inside the file and their postcode does not
// begin with the value.  At most `limit` of them are passed over; the last
// one of the stretch is never passed over when the current prefix ends with
// it, so that the walk itself moves on to the next prefix.  Returns the
// number passed over (0 when it cannot tell); the postcode cursor then rests
// on the next candidate and `*lastPassed` holds the record number of the
// last one passed over.
long passNonMatchingPostcodes(const datasetType *set, tlsType *tls, const char *text, size_t len, long limit,
                              long *lastPassed);

// The same over the dialling-code directory for a search that no candidate
// can match: every candidate but the last of each prefix (and any that ends
// the walk) is passed over.
long passDiallingCodeCandidates(const datasetType *set, tlsType *tls, long limit, long *lastPassed);

// The width of a candidate's postcode key: the decoded postcode without its
// leading spaces, cut at 15 characters and NUL-padded.
constexpr size_t kPostcodeKeyWidth = 16;

// One postcode directory row as a walk reads it: its candidate count, the
// positions that end a walk (a record outside the file or an end marker),
// ascending, and every position with its key, in key order (positions in
// order among equal keys).  Unusable rows are never kept.
struct PostcodeRowKeys {
  bool usable = false;
  int64_t len = 0;
  std::vector<int64_t> stops;
  std::vector<std::pair<std::array<char, kPostcodeKeyWidth>, uint32_t>> byKey;
};

// The postcode directory rows of `set` (its files and header directory), as
// the shipped search index keeps them.
std::vector<PostcodeRowKeys> postcodeRowKeys(const datasetType &set);

// A statistic of the engine, not exported: the directory rows the two walks
// of the data set of `set` hold a place for (never more than the rows that
// lie inside "bacsi.qev").
long keptDirectorySlots(const datasetType *set);

}  // namespace qev

#endif
