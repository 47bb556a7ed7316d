// The engine state a call works for, and the operation frame: the first
// steps of every engine operation that reads the data set.
//
// Every engine function is handed the state it works for (a session's, or
// the process-wide state of the functions of qevbank.h) and finds there the
// data set to read (`set`), the engine options in force and, for the
// process-wide state, the frame that loads its data set on first use.
#ifndef QEV_DATASET_FRAME_H
#define QEV_DATASET_FRAME_H

#include "qevbank.h"
#include "records.h"

namespace qev {

enum class Request : int {
  New,         // first search step, account or card validation
  Continuing,  // next search step, redirects
  Jump,        // a jump: continuing, but it starts from the newest data set
};

// The data set S works on; null when it has none open.
inline const datasetType *currentDataset(const tlsType *S) {
  return S && S->set && S->set->bacsHandle ? S->set : nullptr;
}

// Runs the frame of S for a request of this kind: 0, or -4 while no data
// set can be opened.  The process-wide state's frame loads the default data
// set when it is not loaded or the last load failed, and for a new request
// points the state back at it; a session's data set was chosen when its
// call began.
inline long operationFrame(tlsType *S, Request kind) {
  if (S->frame) return S->frame(S, static_cast<int>(kind));
  return currentDataset(S) ? QEV_OK : QEV_ERR_OPENING_FILES;
}

}  // namespace qev

#endif
