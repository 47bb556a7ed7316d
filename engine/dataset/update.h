// Installing data updates: whether an offered release is needed, and the
// install of the update package "update.tmp" of the data folder.  The
// package is read and checked by package_reader, installed by install.
#ifndef QEV_DATASET_UPDATE_H
#define QEV_DATASET_UPDATE_H

#include "install.h"
#include "update_files.h"

#include "qevbank.h"

namespace qev {

long needDataUpdate(long newVersion, long rollBack);
// rollBack 1 lets a package signed by a trusted key install a release older
// than the recorded one.
long applyUpdate(long rollBack);

// The install of ApplyUpdate for the folder `dir`, closing the registry's
// data sets first when closeRegistry is set.  Every process that reads the
// folder moves to the new data set at its next search, jump or validation.
long applyUpdateIn(const char *dir, long rollBack, bool closeRegistry);


}  // namespace qev

#endif
