#include "update.h"

#include <unistd.h>

#include <cstring>

#include "data_dir.h"
#include "data_folder.h"
#include "../lock.h"
#include "package_reader.h"
#include "package_signature.h"
#include "qevbank.h"
#include "registry.h"
#include "../session/folders.h"

namespace qev {

namespace {

// The data folder of VQDir, opened for one call and closed with it.
struct DataFolder {
  int fd;
  explicit DataFolder(const char *dir) : fd(openDataFolder(dir, kDataDirMax)) {}
  ~DataFolder() {
    if (fd >= 0) ::close(fd);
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

}  // namespace

long needDataUpdate(long newVersion, long rollBack) {
  DataFolder folder(VQDir);
  if (folder.fd < 0) return 1;
  finishInterruptedInstallAt(folder.fd);
  int32_t recorded = 0;
  if (!readRecordedRelease(folder.fd, &recorded)) return 1;  // none installed
  const long curVersion = recorded;
  if (curVersion < newVersion) return 1;
  if (rollBack == 1 && curVersion != newVersion) return 1;
  return 0;
}

long applyUpdateIn(const char *dir, long rollBack, bool closeRegistry) {
  DataFolder folder(dir);
  if (folder.fd < 0) return kUpdateNoPackage;
  finishInterruptedInstallAt(folder.fd);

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
  if (!planInstall(pkg, folder.fd, &plan) || !planReleaseRecord(folder.fd, &plan)) return kUpdateDamaged;
  int32_t recorded = 0;
  if (keysSet && rollBack != 1 && readRecordedRelease(folder.fd, &recorded) && plan.release < recorded)
    return QEV_UPDATE_OLDER_RELEASE;

  if (closeRegistry) closeDataInternal();
  const long result = installPlan(folder.fd, pkg, plan);
  if (result == QEV_UPDATE_INSTALLED) publishFolder(dir);
  return result;
}

long applyUpdate(long rollBack) { return applyUpdateIn(VQDir, rollBack, true); }

bool registryReads(const char *dir) {
  return dataLoaded == 1 && std::strncmp(bacsDir, dir, sizeof bacsDir) == 0;
}

void finishInterruptedInstall(const char *dir) {
  const int fd = openDataFolder(dir, kDataDirMax);
  if (fd < 0) return;
  finishInterruptedInstallAt(fd);
  ::close(fd);
}

}  // namespace qev

extern "C" {

QEV_API long NeedDataUpdate(long newVersion, long rollBack) {
  qev::EngineLock lock;
  return qev::needDataUpdate(newVersion, rollBack);
}

QEV_API long ApplyUpdate(long rollBack) {
  qev::EngineLock lock;
  return qev::applyUpdate(rollBack);
}

QEV_API long nativeApplyUpdate(void) { return ApplyUpdate(0); }

}  // extern "C"
