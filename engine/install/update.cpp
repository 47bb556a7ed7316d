#include "update.h"

#include <cstring>

#include "../format/data_dir.h"
#include "data_folder.h"
#include "../format/datafiles.h"
#include "../platform.h"
#include "package_reader.h"
#include "package_signature.h"
#include "qevbank.h"

namespace qev {

namespace {

// The data folder of VQDir, opened for one call and closed with it.
struct DataFolder {
  int fd;
  explicit DataFolder(const char *dir) : fd(openDataFolder(dir, kDataDirMax)) {}
  ~DataFolder() {
    if (fd >= 0) platform().close(fd);
  }
  DataFolder(const DataFolder &) = delete;
  DataFolder &operator=(const DataFolder &) = delete;
};

struct PackageInMemory {
  LoadedPackage pkg;
  ~PackageInMemory() { freePackage(&pkg); }
};

// The refusals of a package once a key is set: its signature, then its
// release against the recorded one.
long signatureResult(LoadedPackage &pkg) {
  switch (checkPackageSignature(pkg.bytes, pkg.size)) {
    case SignatureCheck::Valid:
      return 0;
    case SignatureCheck::Unsigned:
      return QEV_UPDATE_UNSIGNED;
    case SignatureCheck::UnknownKey:
      return QEV_UPDATE_UNTRUSTED_KEY;
    case SignatureCheck::Mismatch:
      break;
  }
  return QEV_UPDATE_BAD_SIGNATURE;
}

// Whether the plan replaces the pair but carries no search index: the old
// index would then describe another pair.
bool pairWithoutIndex(const InstallPlan &plan) {
  bool pair = false, index = false;
  for (int i = 0; i < plan.count; ++i) {
    pair = pair || std::strcmp(plan.files[i].name, kBacsName) == 0;
    index = index || sameFileName(plan.files[i].name, std::strlen(plan.files[i].name), kSearchIndexFile);
  }
  return pair && !index;
}

// The release below which a signed package is refused: the recorded one, or
// where none is recorded yet (a folder filled by copying the pair), the
// release the installed pair was compiled as.
bool releaseFloor(int dirfd, int32_t *floor) { return readRecordedRelease(dirfd, floor) || readStampedRelease(dirfd, floor); }

}  // namespace

long needDataUpdate(long newVersion, long rollBack) {
  DataFolder folder(VQDir);
  if (folder.fd < 0) return 1;
  {
    // An interrupted install is finished first, unless an install is running
    // now (in this process or another): its files are not leftovers.
    FolderLock lock;
    if (lock.take(folder.fd, FolderLock::Exclusive, false)) finishInterruptedInstallAt(folder.fd, &lock);
  }
  int32_t recorded = 0;
  if (!readRecordedRelease(folder.fd, &recorded)) return 1;  // none installed
  const long curVersion = recorded;
  if (curVersion < newVersion) return 1;
  if (rollBack == 1 && curVersion != newVersion) return 1;
  return 0;
}

long applyUpdateIn(const char *dir, long rollBack, void (*beforeInstall)(), bool *signalled) {
  *signalled = true;
  DataFolder folder(dir);
  if (folder.fd < 0) return kUpdateNoPackage;
  // The whole install holds the folder's lock, so installs in any process
  // take turns and none finishes another's files as an interrupted install.
  FolderLock lock;
  lock.take(folder.fd, FolderLock::Exclusive, true);
  finishInterruptedInstallAt(folder.fd, &lock);

  // Everything is read and checked before anything changes, and before the
  // data set is closed, so that a refused package leaves it answering.
  PackageInMemory held;
  LoadedPackage &pkg = held.pkg;
  const long loaded = loadPackage(folder.fd, &pkg);
  if (loaded != 0) return loaded;
  const bool keysSet = updateKeysSet();
  if (keysSet) {
    const long refused = signatureResult(pkg);
    if (refused != 0) return refused;
  }
  InstallPlan plan;
  if (!planInstall(pkg, folder.fd, &plan)) return kUpdateDamaged;
  if (pairWithoutIndex(plan) && !planRemoval(folder.fd, kSearchIndexFile, &plan)) return kUpdateDamaged;
  if (!planReleaseRecord(folder.fd, &plan)) return kUpdateDamaged;
  int32_t floor = 0;
  if (keysSet && rollBack != 1 && releaseFloor(folder.fd, &floor) && plan.release < floor)
    return QEV_UPDATE_OLDER_RELEASE;

  if (beforeInstall) beforeInstall();
  const long result = installPlan(folder.fd, pkg, plan, &lock);
  *signalled = lock.signals();
  return result;
}


}  // namespace qev
