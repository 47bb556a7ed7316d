// A branch record left current without being decoded.
//
// A validation leaves the last (or first) branch record of its sort code
// current, as the search it stands for would, but reads none of the record
// itself: the record's number and data set wait in the engine state, and
// the record is decoded into crushed and crushed2 only when something reads
// them (a presentation, a further search step, a jump), or before the data
// set it lies in could go (a new snapshot, a closed slot).  What a caller
// sees is the same as if the record had been decoded at once.
#ifndef QEV_CORE_PENDING_RECORD_H
#define QEV_CORE_PENDING_RECORD_H

#include "engine_state.h"

namespace qev {

// Makes record `recNo` of `set` the current record of S, to be decoded when
// it is first read.  The record must lie inside the set's "bacs.qev".
inline void leaveRecordPending(tlsType *S, const datasetType *set, long recNo) {
  S->pendingRecord = recNo;
  S->pendingSet = set;
}

// Decodes the pending record into S->crushed and S->crushed2 as the
// validation's walk would have: the record, then its extension entry (or
// zeros without an extension area).  Nothing is pending afterwards.
void decodePendingRecord(tlsType *S);

// What every reader of the current record calls first.
inline void settleCurrentRecord(tlsType *S) {
  if (S && S->pendingRecord) decodePendingRecord(S);
}

}  // namespace qev

#endif
