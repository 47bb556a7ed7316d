// The process-wide engine state of the functions of qevbank.h and the
// registry of open data sets it works on.
//
// All of it is process-wide: the data directories, up to ten open data sets
// with one default, the one engine state UNIXtls, and the two load flags.
// Each slot's data set is the snapshot its folder has for every caller of
// the process (../session/folders.h); what only these functions have (the
// named slots, the +100000 record keys, transaction, flipKey, prevDataset,
// the engine options) lives here and in process_wide.cpp, which holds the
// exported functions of the process-wide state.
#ifndef QEV_STATE_REGISTRY_H
#define QEV_STATE_REGISTRY_H

#include "../engine_limits.h"
#include "../core/engine_state.h"
#include "qevbank.h"
#include "../format/records.h"

namespace qev {

// kMaxDatasets (engine_limits.h): open data sets the registry holds.
constexpr long kIdCounterWrap = 1000;  // idCounter runs 0..1000
constexpr int kDirSize = QEV_DATA_DIR_SIZE;

extern char bacsDir[kDirSize];      // folder of the default data set, from VQDir at load
extern char dataRootDir[kDirSize];  // root under which named data sets lie

extern datasetType dataset[kMaxDatasets];
extern long datasets;    // slots 0..datasets-1 form the registry
extern long defaultSet;  // slot of the default data set
extern long idCounter;   // feeds uniqueId
extern long lofBacs;     // size of the last opened "bacs.qev"
extern long lofBacsi;    // size of the last opened "bacsi.qev"
extern long dataLoaded;  // 1 once the first-use load has run
extern long dataBlocked; // non-zero while no data set could be opened

extern tlsType UNIXtls;  // the engine state

// The tick source; constant on this platform.
inline unsigned long GetTickCount() { return 1; }

// Registers and opens the data set `folder` whose files lie in `fullPath`;
// returns its slot (0 to 9) or -1.
long vqLoadDataset(const char *folder, const char *fullPath, long isDefault);

// Loads the default data set from the data directory; sets or clears
// dataBlocked.
long loadUp();

// Hands out the process-wide engine state UNIXtls, re-attached if its data
// set was reopened, with the data set it works on and the engine options
// brought up to date.
void getTls(tlsType **tls);
// The state for a call that may read its current record (a record a
// validation left pending is decoded first), and for an account
// validation, which replaces that record and whose frame (run first) brings
// the state up to date.
tlsType *processWideState();
tlsType *processWideStateToValidate();

// The frame of the process-wide state (frame.h): loads the default data set
// on first use and after a failed load, and points the state at it for a
// new request.
long processWideFrame(tlsType *S, int kind);

// Brings UNIXtls's data set (its slot's, or the one its search began on)
// and engine options up to date.
void syncProcessWideState();

// The frame of the process-wide state, which it hands out in *S (for the
// tools and tests that work on it directly).
inline long operationFrame(tlsType **S, Request kind) {
  *S = processWideState();
  return operationFrame(*S, kind);
}

// The frame of a new request when it would change nothing but the options:
// the default data set loaded, its folder's stamp unchanged since it was
// opened, and the state on it, with its identity, pinned to its snapshot,
// outside a transaction.  Then it brings the options up to date and
// returns true; otherwise it changes nothing and the whole frame runs.
bool newRequestChangesNothing(tlsType *S);

// Makes the process-wide state's later steps read the data set of its slot
// as it is now (the start of a new request, a jump).
void pinStateToSlot(const tlsType *S);

// When an install (by any process) gave the folder of the slot a newer data
// set, the slot takes it, with a new identity.
void refreshStaleSlot(long slot);

// Closes every open data set and empties the registry.  An install keeps
// the data set the process-wide state's search is on (keepSearch), so that
// the search finishes there; closeData gives it up too.
void closeDataInternal(bool keepSearch = false);

// Puts the whole engine back as it is at load, as a library's shutdown
// does: registry closed, every folder no caller uses forgotten, engine
// state and options zero, VQDir its initial value.  Internal, not exported;
// the caller makes sure that no other thread is in the engine.  The trusted
// update keys stay: once set, a key is trusted for the life of the process.
void resetEngineState();

}  // namespace qev

#endif
