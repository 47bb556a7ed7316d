// The operation frame: the first steps of every engine operation that reads
// the data set.
#ifndef QEV_DATASET_FRAME_H
#define QEV_DATASET_FRAME_H

#include "qevbank.h"
#include "records.h"

namespace qev {

enum class Request {
  New,         // first search step, account or card validation
  Continuing,  // next search step, redirects
  Jump,        // a jump: continuing, but it starts from the newest data set
};

// Hands out the engine state in *S, loads the default data set if it is not
// loaded or the last load failed, and for a new request points the state back
// at the default data set.  A new request or a jump first takes the newest
// data set of the default folder when any process installed one, and makes
// the later steps read the data set it starts on.  Returns 0, or -4 while no
// data set can be opened.
// For a session it hands out the session's state: 0, or -4 when it has no
// snapshot.
long operationFrame(tlsType **S, Request kind);

}  // namespace qev

#endif
