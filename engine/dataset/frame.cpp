/*
 * Binds a call to its session's snapshot or to the process-wide state, loading the default data
 * set on first use or after a failed load.
 */
#include "frame.h"

#include <cstring>

#include "registry.h"

namespace qev {

long operationFrame(tlsType **out, Request kind) {
  if (boundState) {
    // A session: its snapshot was chosen when the call began.
    *out = boundState;
    return currentDataset(boundState) ? QEV_OK : QEV_ERR_OPENING_FILES;
  }
  tlsType *S = nullptr;
  // Must precede getTls, which re-attaches the state when the slot's uniqueId has changed.
  if (kind != Request::Continuing && dataLoaded == 1 && !dataBlocked) refreshStaleSlot(defaultSet);
  getTls(&S);
  if (dataLoaded != 1 || dataBlocked) {
    loadUp();
    S->curDataset = defaultSet;
    std::memcpy(S->datasetName, dataset[defaultSet].datasetName, sizeof S->datasetName);
    S->datasetId = dataset[defaultSet].uniqueId;
    // Set even when loadUp fails; dataBlocked then makes the next call try again.
    dataLoaded = 1;
  }
  if (kind == Request::New && transaction != 1) {
    S->curDataset = defaultSet;
    S->datasetId = dataset[defaultSet].uniqueId;
  }
  if (kind == Request::New) pinStateToSlot(S);
  *out = S;
  return dataBlocked ? QEV_ERR_OPENING_FILES : QEV_OK;
}

}  // namespace qev
