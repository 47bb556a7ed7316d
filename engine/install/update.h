// Installing data updates: whether an offered release is needed, and the
// install of the update package "update.tmp" of the data folder.  The
// package is read and checked by package_reader, installed by install.
#ifndef QEV_INSTALL_UPDATE_H
#define QEV_INSTALL_UPDATE_H

#include "install.h"
#include "update_files.h"

#include "qevbank.h"

namespace qev {

// NeedDataUpdate for the data folder of VQDir.
long needDataUpdate(long newVersion, long rollBack);

// The install of ApplyUpdate for the folder `dir` (rollBack 1 lets a
// package signed by a trusted key install a release older than the
// recorded one), under the folder's lock.  `beforeInstall` (may be null) runs
// once the package has passed every check, just before the first file is
// written.  *signalled tells whether the folder's shared generation was
// written, by which every process that reads the folder moves to the new
// data set at its next search, jump or validation; where it was not, the
// caller must tell this process's readers itself.
long applyUpdateIn(const char *dir, long rollBack, void (*beforeInstall)(), bool *signalled);

}  // namespace qev

#endif
