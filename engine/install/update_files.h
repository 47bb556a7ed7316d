// The files a data update reads and writes in the data folder, and the
// result codes the install layers share.
#ifndef QEV_INSTALL_UPDATE_FILES_H
#define QEV_INSTALL_UPDATE_FILES_H

#include <cstddef>

#include "qevbank.h"

namespace qev {

constexpr char kReleaseName[] = "vqrelease.qev";
constexpr char kPackageName[] = "update.tmp";
constexpr char kJournalName[] = "vqupdate.jnl";
// The journal is written beside itself and renamed into place.
constexpr char kJournalNewName[] = "vqupdate.jnl.new";
// Written beside the release record by earlier installs; removed as a
// leftover.
constexpr char kOldReleaseNewName[] = "vqrelease.qev.new";
// Suffix of an entry written beside its target until the install commits.
constexpr char kStagedSuffix[] = ".upd";
// Suffix of a replaced file, kept until the install is in place so that a
// failed install can put it back.
constexpr char kBackupSuffix[] = ".bak";
// Both suffixes are this long; a name must leave room for one.
constexpr size_t kSuffixBytes = 4;
static_assert(sizeof kStagedSuffix - 1 == kSuffixBytes && sizeof kBackupSuffix - 1 == kSuffixBytes,
              "suffix lengths");
// The longest name one folder entry may have.
constexpr size_t kMaxFileName = 255;

// Result of an update package that could not be installed: nothing of it was
// installed and its release was not recorded.
constexpr long kUpdateDamaged = QEV_UPDATE_DAMAGED;
// Result when "update.tmp" cannot be opened or is not a regular file.
constexpr long kUpdateNoPackage = QEV_UPDATE_NO_PACKAGE;
// Result of an install that could neither finish nor put the old files
// back: its journal is left, and the next open or install finishes it.
constexpr long kUpdatePending = QEV_UPDATE_PENDING;

}  // namespace qev

#endif
