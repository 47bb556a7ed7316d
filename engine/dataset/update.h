// Installing data updates: the release record, the update package, and the
// journal that makes an install all-or-nothing.
#ifndef QEV_DATASET_UPDATE_H
#define QEV_DATASET_UPDATE_H

#include <cstdint>

#include "qevbank.h"

namespace qev {

constexpr char kReleaseName[] = "vqrelease.qev";
constexpr char kPackageName[] = "update.tmp";
constexpr char kJournalName[] = "vqupdate.jnl";
// Suffix of an entry written beside its target until the install commits.
constexpr char kStagedSuffix[] = ".upd";

// Result of an update package that could not be installed (qevbank.h).
constexpr long kUpdateDamaged = QEV_UPDATE_DAMAGED;

long needDataUpdate(long newVersion, long rollBack);
long applyUpdate();

// Finishes an install that was interrupted after it committed (its journal
// is in `dir`): moves the staged files into place, records the release and
// removes the journal.  Called before a data set is opened.
void finishInterruptedInstall(const char *dir);

// Test hook: when non-zero, the install stops dead (as if the process were
// killed) just before its Nth step of committing: writing the journal, each
// rename, the release record and the removal of the journal.
extern int updateStopBeforeStep;

// Test hook: when updateFailWriteAt is non-zero, the file operation numbered
// updateFailWriteAt (counting in updateWriteCalls every open for writing,
// write, fsync, close and rename the install makes) fails.
extern int updateFailWriteAt;
extern int updateWriteCalls;

}  // namespace qev

#endif
