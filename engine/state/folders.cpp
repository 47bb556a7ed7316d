#include "folders.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>
#include <new>

#include "../install/data_folder.h"
#include "../format/datafiles.h"
#include "../install/install.h"
#include "../install/update_files.h"
#include "../platform.h"

namespace qev {

namespace {

// The word a folder without shared state reads as its generation.
const uint32_t kNoGeneration = 0;

// Opens of a folder that meet a changing generation before one holds still;
// then the open waits for the install under the lock.
constexpr int kOptimisticOpens = 4;

// The folders in use, in a short list: a process reads few folders.
struct FolderList {
  std::mutex lock;
  Folder *items[64] = {};
  long count = 0;
};

FolderList &folders() {
  static FolderList list;
  return list;
}

void freeFolder(Folder *f) {
  f->current = SnapshotRef();
  closeSharedState(&f->shared);
  if (f->dirfd >= 0) platform().close(f->dirfd);
  delete f;
}

// Maps the folder's shared state where it can be had; once mapped, callers
// read its generation.  Its file is created only in a folder that holds a
// data set or the journal of one (an install creates it anyway), so that
// looking into an empty folder leaves it empty.  Under the folder's lock (or
// before anyone sees it).
void tryShare(Folder *f) {
  if (f->shared.map) return;
  if (!openSharedState(f->dirfd, false, &f->shared)) {
    const bool holdsData = folderEntry(f->dirfd, kBacsName) != FolderEntry::Absent ||
                           folderEntry(f->dirfd, kJournalName) != FolderEntry::Absent;
    if (!holdsData || !openSharedState(f->dirfd, true, &f->shared)) return;
  }
  f->generationWord.store(reinterpret_cast<const uint32_t *>(f->shared.map + 8), std::memory_order_release);
}

bool journalPresent(int dirfd) { return folderEntry(dirfd, kJournalName) != FolderEntry::Absent; }

// Waits for an install that runs now to end, and finishes one that died.
void settleFolder(Folder *f) {
  FolderLock lock;
  lock.takeThrough(f->shared, FolderLock::Exclusive, true);
  finishInterruptedInstallAt(f->dirfd, &lock);
}

// Opens the folder's pair into *snapshot.
bool openPair(Folder *f, SnapshotRef *snapshot) {
  datasetType set;
  std::memset(&set, 0, sizeof set);
  long bacsSize = 0, bacsiSize = 0;
  if (!openDatasetFiles(&set, f->dirfd, &bacsSize, &bacsiSize)) return false;
  *snapshot = SnapshotRef(set.snapshot);
  closeDatasetFiles(&set);  // the caller's reference is the one kept
  return true;
}

// Opens the newest whole pair of the folder, never a mixture of two
// installs: between two readings of the generation, or, should it keep
// changing, under the folder's lock held shared, which no install holds
// while it runs.
bool openWhole(Folder *f, SnapshotRef *snapshot, FolderStamp *stamp) {
  const uint64_t epoch = f->epoch.load(std::memory_order_acquire);
  if (!f->shared.map) {
    // No shared state: a folder without a data set, or one this process may
    // not write (and no install has written: installs create the file).
    // Nothing here is finished or removed, as that needs the lock.
    *stamp = {0, epoch};
    return openPair(f, snapshot);
  }
  {
    // What a dead install left, cleared when no install runs now.
    FolderLock lock;
    if (lock.takeThrough(f->shared, FolderLock::Exclusive, false)) finishInterruptedInstallAt(f->dirfd, &lock);
  }
  for (int attempt = 0; attempt < kOptimisticOpens; ++attempt) {
    const uint32_t before = sharedGeneration(f->shared);
    if (!generationSettled(before) || journalPresent(f->dirfd)) {
      settleFolder(f);
      continue;
    }
    SnapshotRef opened;
    const bool ok = openPair(f, &opened);
    if (sharedGeneration(f->shared) != before) continue;
    *stamp = {before, epoch};
    *snapshot = opened;
    return ok;
  }
  FolderLock lock;
  lock.takeThrough(f->shared, FolderLock::Shared, true);
  if (!generationSettled(sharedGeneration(f->shared)) || journalPresent(f->dirfd)) {
    lock.release();
    settleFolder(f);
    lock.takeThrough(f->shared, FolderLock::Shared, true);
  }
  // An install that cannot be finished leaves its journal: the files may be
  // a mixture, so nothing is opened.
  if (journalPresent(f->dirfd)) return false;
  *stamp = {sharedGeneration(f->shared), epoch};
  return openPair(f, snapshot);
}

}  // namespace

std::mutex &installMutex() {
  static std::mutex m;
  return m;
}

bool folderPath(const char *dir, char *out) {
  if (!dir) return false;
  const size_t n = strnlen(dir, QEV_DATA_DIR_SIZE);
  const bool closed = n > 0 && dir[n - 1] == '/';
  if (n == 0 || n + (closed ? 1 : 2) > QEV_DATA_DIR_SIZE) return false;
  std::memcpy(out, dir, n);
  if (!closed) out[n] = '/';
  out[n + (closed ? 0 : 1)] = '\0';
  return true;
}

Folder *enterFolder(const char *path) {
  if (!path) return nullptr;
  const size_t n = strnlen(path, QEV_DATA_DIR_SIZE);
  if (n >= QEV_DATA_DIR_SIZE) return nullptr;
  const Platform &os = platform();
  const int dirfd = os.openat(AT_FDCWD, n == 0 ? "." : path, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (dirfd < 0) return nullptr;
  struct stat st;
  if (os.fstat(dirfd, &st) != 0) {
    os.close(dirfd);
    return nullptr;
  }
  FolderList &list = folders();
  std::lock_guard<std::mutex> hold(list.lock);
  for (long i = 0; i < list.count; ++i) {
    Folder *f = list.items[i];
    if (f->device == st.st_dev && f->inode == st.st_ino) {
      os.close(dirfd);
      ++f->users;
      return f;
    }
  }
  if (list.count == static_cast<long>(sizeof list.items / sizeof list.items[0])) {
    // Full: a folder no caller uses any more makes room.
    long unused = -1;
    for (long i = 0; i < list.count && unused < 0; ++i)
      if (list.items[i]->users == 0) unused = i;
    if (unused < 0) {
      os.close(dirfd);
      return nullptr;
    }
    freeFolder(list.items[unused]);
    list.items[unused] = list.items[--list.count];
  }
  Folder *f = new (std::nothrow) Folder;
  if (!f) {
    os.close(dirfd);
    return nullptr;
  }
  f->device = st.st_dev;
  f->inode = st.st_ino;
  f->dirfd = dirfd;
  folderPath(n == 0 ? "./" : path, f->path);
  f->generationWord.store(&kNoGeneration, std::memory_order_relaxed);
  tryShare(f);
  f->users = 1;
  list.items[list.count++] = f;
  return f;
}

void leaveFolder(Folder *folder) {
  if (!folder) return;
  FolderList &list = folders();
  std::lock_guard<std::mutex> hold(list.lock);
  if (--folder->users > 0) return;
  // The last user went: the snapshot is unmapped once nothing else holds
  // it, and the folder record stays for the next user.
  std::lock_guard<std::mutex> holdFolder(folder->lock);
  folder->current = SnapshotRef();
}

bool newestSnapshot(Folder *f, SnapshotRef *snapshot, FolderStamp *stamp) {
  std::unique_lock<std::mutex> hold(f->lock);
  for (;;) {
    const FolderStamp now = folderStampNow(f);
    const bool renamingAfterIt = now.generation == f->currentStamp.generation + 1 && now.epoch == f->currentStamp.epoch;
    if (f->current && (f->currentStamp == now || renamingAfterIt)) {
      // The newest; or the install after it is renaming the files, and
      // until it is done the snapshot open is the newest whole one.  (When
      // another install ended in between, the open below waits for this one
      // instead.)
      *snapshot = f->current;
      *stamp = f->currentStamp;
      return true;
    }
    if (!f->opening) break;
    f->openDone.wait(hold);
  }
  // Opened without the folder's lock held, as the open may wait for an
  // install; the callers that ask meanwhile wait for this open.  A folder
  // whose shared state could not be had before (no process had created it)
  // may have one now.
  tryShare(f);
  f->opening = true;
  hold.unlock();
  SnapshotRef opened;
  FolderStamp at;
  const bool ok = openWhole(f, &opened, &at);
  hold.lock();
  f->opening = false;
  f->current = ok ? opened : SnapshotRef();
  f->currentStamp = at;
  f->openDone.notify_all();
  *snapshot = f->current;
  *stamp = at;
  return ok;
}

void shareWhereNowPossible(Folder *f) {
  if (f->generationWord.load(std::memory_order_acquire) != &kNoGeneration) return;
  std::lock_guard<std::mutex> hold(f->lock);
  tryShare(f);
}

bool folderInstallTimes(Folder *f, InstallTimes *times) {
  std::lock_guard<std::mutex> hold(f->lock);
  return readInstallTimes(f->shared, times);
}

void dropFolderSnapshot(Folder *f) {
  std::lock_guard<std::mutex> hold(f->lock);
  f->current = SnapshotRef();
  f->epoch.fetch_add(1, std::memory_order_release);
}

void folderInstalledHere(const char *path) {
  struct stat st;
  if (platform().fstatat(AT_FDCWD, path[0] ? path : ".", &st, 0) != 0) return;
  FolderList &list = folders();
  std::lock_guard<std::mutex> hold(list.lock);
  for (long i = 0; i < list.count; ++i) {
    Folder *f = list.items[i];
    if (f->device == st.st_dev && f->inode == st.st_ino) dropFolderSnapshot(f);
  }
}

long foldersInUse() {
  FolderList &list = folders();
  std::lock_guard<std::mutex> hold(list.lock);
  long n = 0;
  for (long i = 0; i < list.count; ++i) n += list.items[i]->users > 0;
  return n;
}

void forgetFolders() {
  FolderList &list = folders();
  std::lock_guard<std::mutex> hold(list.lock);
  long kept = 0;
  for (long i = 0; i < list.count; ++i) {
    Folder *f = list.items[i];
    if (f->users > 0) {
      dropFolderSnapshot(f);
      list.items[kept++] = f;
    } else {
      freeFolder(f);
    }
  }
  list.count = kept;
}

}  // namespace qev
