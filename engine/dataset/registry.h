// Engine state and the registry of open data sets.
//
// All of it is process-wide: the data directories, up to ten open data sets
// with one default, the one engine state UNIXtls, and the two load flags.
#ifndef QEV_DATASET_REGISTRY_H
#define QEV_DATASET_REGISTRY_H

#include "../engine_limits.h"
#include "qevbank.h"
#include "records.h"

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

// The engine state of the session the running call works for, set by the
// session functions for the length of a call on their thread; null while
// the specified functions run, which work on UNIXtls and the registry.
extern thread_local tlsType *boundState;

// An engine option as the running call sees it: a session runs as if each
// option were 0.
inline long optionFor(const tlsType *S, long value) { return S->sessionSet ? 0 : value; }

// The tick source; constant on this platform.
inline unsigned long GetTickCount() { return 1; }

// Registers and opens the data set `folder` whose files lie in `fullPath`;
// returns its slot (0 to 9) or -1.
long vqLoadDataset(const char *folder, const char *fullPath, long isDefault);

// Loads the default data set from the data directory; sets or clears
// dataBlocked.
long loadUp();

// Hands out the engine state: the bound session's, or UNIXtls, re-attached
// if its data set was reopened.
void getTls(tlsType **tls);

// The data set an engine state works on: a session's snapshot, or the
// registry slot of the process-wide state; null when that slot is out of
// range or has no open files.
const datasetType *currentDataset(const tlsType *S);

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
