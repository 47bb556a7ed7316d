// The staged install of a checked package, made all-or-nothing by a journal.
//
// Every file of the plan is written beside its target (NAME.upd) and synced.
// Then the journal "vqupdate.jnl" is written: its state (committing or
// rolling back) and, for each file, whether it replaces an old one.  To
// commit, each old file is renamed to NAME.bak and NAME.upd to NAME; the
// release record is the last file of the plan, so it is in place exactly
// when every file is.  A failure on the way writes the journal again as
// rolling back and puts every old file back.  Both directions can be
// repeated from any point, so an install cut short by the death of the
// process is finished, in the direction its journal says, by the next open
// or install.  The journal is removed before the backups, so a backup never
// outlives the journal that could need it except as a leftover.
#ifndef QEV_INSTALL_INSTALL_H
#define QEV_INSTALL_INSTALL_H

#include "package_reader.h"
#include "shared_state.h"

namespace qev {

// Adds the release record to the plan as its last file.  False when
// "vqrelease.qev" is in the folder but is not a regular file.
bool planReleaseRecord(int dirfd, InstallPlan *plan);

// Adds to the plan the removal of `name` (a plain file name) when the folder
// holds it: the install keeps it as its backup until the new files are in
// place, so a failed install puts it back.  False when the name is there but
// is not a regular file, or the plan is full.
bool planRemoval(int dirfd, const char *name, InstallPlan *plan);

// Installs a planned package, holding `lock` (the folder's lock, exclusive;
// it marks the renames in the folder's generation): 1 when it is in place,
// kUpdateDamaged when a file could not be written (the old files are in
// place), kUpdatePending when it could neither finish nor be undone (its
// journal is left, and whoever next opens or installs finishes it).
long installPlan(int dirfd, const LoadedPackage &pkg, const InstallPlan &plan, FolderLock *lock);

// Files a tool writes whole (the compiler's "bacs.qev" and "bacsi.qev").
struct WholeFile {
  const char *name;  // a plain file name
  const unsigned char *data;
  size_t size;
};
// Replaces the files of `folder` (a path ending in "/") as one step, by the
// same staged install and journal as a package, under the folder's lock:
// afterwards the folder holds every one of them or, on failure, its old
// files.  The files named in `removed` (plain file names) go in the same
// step, where they are there.  1, kUpdateNoPackage when the folder cannot be
// opened, kUpdateDamaged when a name is not a plain file name, its place
// holds something other than a file, or a file cannot be written,
// kUpdatePending as installPlan.  No release is recorded.
long installWholeFiles(const char *folder, const WholeFile *files, int count, const char *const *removed = nullptr,
                       int removedCount = 0);

// Finishes an install whose journal is in the folder, forward or back as the
// journal says; without a journal, removes the staged files, backups and
// half-written journals an interrupted install left.  The caller holds the
// folder's lock exclusively (`lock`; null where the folder has none), whose
// generation is made even once no journal is left.
void finishInterruptedInstallAt(int dirfd, FolderLock *lock);

}  // namespace qev

#endif
