// The operation frame of the process-wide state.
#include <cstring>

#include "../core/engine_state.h"
#include "registry.h"
#include "../tuning.h"

namespace qev {

long processWideFrame(tlsType *S, int kindValue) {
  const Request kind = static_cast<Request>(kindValue);
  if (kind == Request::New && switchedOn(tuning.frameShortcut) && newRequestChangesNothing(S)) return QEV_OK;
  // A new request or a jump starts from the newest data set of the default
  // folder, whoever installed it.
  if (kind != Request::Continuing && dataLoaded == 1 && !dataBlocked) refreshStaleSlot(defaultSet);
  getTls(&S);  // which ends by bringing the state up to date
  bool reloaded = false;
  if (dataLoaded != 1 || dataBlocked) {
    reloaded = true;
    loadUp();
    S->curDataset = defaultSet;
    std::memcpy(S->datasetName, dataset[defaultSet].datasetName, sizeof S->datasetName);
    S->datasetId = dataset[defaultSet].uniqueId;
    dataLoaded = 1;
  }
  if (kind == Request::New && transaction != 1) {
    S->curDataset = defaultSet;
    S->datasetId = dataset[defaultSet].uniqueId;
  }
  if (kind == Request::New)
    pinStateToSlot(S);
  else if (reloaded)
    syncProcessWideState();  // otherwise nothing has changed since getTls brought it up to date
  return dataBlocked ? QEV_ERR_OPENING_FILES : QEV_OK;
}

}  // namespace qev
