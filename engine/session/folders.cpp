#include "folders.h"

#include <cstring>
#include <new>

#include "../dataset/datafiles.h"
#include "../dataset/update.h"
#include "../lock.h"

namespace qev {

namespace {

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

}  // namespace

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
  FolderList &list = folders();
  std::lock_guard<std::mutex> hold(list.lock);
  for (long i = 0; i < list.count; ++i)
    if (std::strcmp(list.items[i]->path, path) == 0) {
      ++list.items[i]->sessions;
      return list.items[i];
    }
  if (list.count == static_cast<long>(sizeof list.items / sizeof list.items[0])) {
    // Full: a folder no session uses any more makes room.
    long unused = -1;
    for (long i = 0; i < list.count && unused < 0; ++i)
      if (list.items[i]->sessions == 0) unused = i;
    if (unused < 0) return nullptr;
    delete list.items[unused];
    list.items[unused] = list.items[--list.count];
  }
  Folder *f = new (std::nothrow) Folder;
  if (!f) return nullptr;
  std::memcpy(f->path, path, std::strlen(path) + 1);
  f->sessions = 1;
  list.items[list.count++] = f;
  return f;
}

void leaveFolder(Folder *folder) {
  if (!folder) return;
  FolderList &list = folders();
  std::lock_guard<std::mutex> hold(list.lock);
  if (--folder->sessions > 0) return;
  // The last session went: the snapshot is unmapped once nothing else holds
  // it, and the folder record stays for the next session.
  std::lock_guard<std::mutex> holdFolder(folder->lock);
  folder->current = SnapshotRef();
}

bool newestSnapshot(Folder *folder, SnapshotRef *snapshot, uint64_t *generation) {
  {
    std::lock_guard<std::mutex> hold(folder->lock);
    if (folder->current) {
      *snapshot = folder->current;
      *generation = folder->generation.load(std::memory_order_relaxed);
      return true;
    }
  }
  // Opening reads the folder, which installs rewrite under the engine lock:
  // the open waits for a running install, so that it neither finishes that
  // install as an interrupted one nor reads the files of half of it.
  EngineLock engine;
  std::lock_guard<std::mutex> hold(folder->lock);
  if (!folder->current) {
    finishInterruptedInstall(folder->path);  // an update that committed but was cut short
    datasetType set;
    std::memset(&set, 0, sizeof set);
    long bacsSize = 0, bacsiSize = 0;
    if (openDatasetFiles(&set, folder->path, &bacsSize, &bacsiSize)) {
      folder->current = SnapshotRef(set.snapshot);
      closeDatasetFiles(&set);  // the folder's reference is the one kept
    }
  }
  *snapshot = folder->current;
  *generation = folder->generation.load(std::memory_order_relaxed);
  return static_cast<bool>(folder->current);
}

void publishFolder(const char *path) {
  char normal[QEV_DATA_DIR_SIZE];
  if (!folderPath(path, normal)) return;
  FolderList &list = folders();
  std::lock_guard<std::mutex> hold(list.lock);
  for (long i = 0; i < list.count; ++i) {
    Folder *f = list.items[i];
    if (std::strcmp(f->path, normal) != 0) continue;
    std::lock_guard<std::mutex> holdFolder(f->lock);
    f->current = SnapshotRef();
    f->generation.fetch_add(1, std::memory_order_release);
  }
}

#ifdef QEV_TESTING
long foldersInUse() {
  FolderList &list = folders();
  std::lock_guard<std::mutex> hold(list.lock);
  long n = 0;
  for (long i = 0; i < list.count; ++i) n += list.items[i]->sessions > 0;
  return n;
}
#endif

}  // namespace qev
