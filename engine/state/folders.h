// The data folders this process reads, each with the snapshot now open for
// it: one snapshot per folder, shared by every session and by the registry
// of the specified functions, so each file is mapped once.
//
// A folder is known by its identity (device and inode), not by how it was
// spelled: "app/", "app//", "./app/" and a link to it are one folder.  Its
// shared state ("vqlock.qev", ../dataset/shared_state.h) tells every process
// when any process installed into it: a caller keeps the stamp of the
// snapshot it works on, and at the start of its next search, jump or
// validation compares it with the folder's (two loads), moving to the
// newest snapshot when they differ.  The newest snapshot is opened by the
// first caller that asks, between two readings of the generation, so that
// it never holds a mixture of two installs.
#ifndef QEV_STATE_FOLDERS_H
#define QEV_STATE_FOLDERS_H

#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "../install/shared_state.h"
#include "../format/snapshot.h"
#include "qevbank.h"

namespace qev {

// What must be unchanged for a snapshot to be the folder's newest: the
// shared generation, and this process's own count of the times it dropped
// the folder's snapshot (closeData, an install where the generation cannot
// be written).
struct FolderStamp {
  uint32_t generation = 0;
  uint64_t epoch = 0;
  bool operator==(const FolderStamp &o) const { return generation == o.generation && epoch == o.epoch; }
  bool operator!=(const FolderStamp &o) const { return !(*this == o); }
};

struct Folder {
  dev_t device = 0;
  ino_t inode = 0;
  int dirfd = -1;                  // the folder, open for its record's life
  char path[QEV_DATA_DIR_SIZE];    // as it was first named, ending with "/"
  SharedState shared;              // empty until the state file could be had
  // The generation word of the shared state, or a word that stays 0; read
  // without the lock by every caller at every start.
  std::atomic<const uint32_t *> generationWord{nullptr};
  std::atomic<uint64_t> epoch{1};
  std::mutex lock;                 // the fields below
  std::condition_variable openDone;
  bool opening = false;            // a caller is opening the newest snapshot
  SnapshotRef current;             // null until opened, and after a drop
  FolderStamp currentStamp;
  long users = 0;                  // sessions and registry slots (under the list's lock)
};

// The stamp of the folder now.
inline FolderStamp folderStampNow(const Folder *f) {
  return {__atomic_load_n(f->generationWord.load(std::memory_order_acquire), __ATOMIC_ACQUIRE),
          f->epoch.load(std::memory_order_acquire)};
}

// Writes `dir` with its closing "/" into `out` (QEV_DATA_DIR_SIZE bytes);
// false for a null, empty or over-long folder name.
bool folderPath(const char *dir, char *out);

// The folder named `path` (a folder name, with or without its closing "/"),
// counted as used by one more caller; null when it is not a folder that can
// be opened, or without memory.  leaveFolder gives the count back; the
// folder's snapshot is given back when the last user leaves.
Folder *enterFolder(const char *path);
void leaveFolder(Folder *folder);

// The folder's newest snapshot into *snapshot and its stamp into *stamp,
// opening it when the folder has none or its stamp moved on.  While the
// install that follows it renames the folder's files the snapshot already
// open stays the newest.  False (snapshot null) when no data set can be
// opened there.
bool newestSnapshot(Folder *folder, SnapshotRef *snapshot, FolderStamp *stamp);

// The install times of the folder's shared state (false when it has none).
bool folderInstallTimes(Folder *folder, InstallTimes *times);

// A folder whose shared state could not be had (this process may only read
// the folder, and nothing had installed there yet) looks for it again: an
// install since may have made it.  Costs a file lookup; called where a host
// starts a unit of work (a session opened, pinned), not at every call.
void shareWhereNowPossible(Folder *folder);

// The folder's snapshot is dropped: the next caller that starts opens the
// files afresh (closeData, and the specified functions' reset).
void dropFolderSnapshot(Folder *folder);

// After an install in the folder `path` whose generation could not be
// written: this process's callers move all the same.
void folderInstalledHere(const char *path);

// Installs in this process take turns on this mutex as well as on the
// folder's file lock (which a file system may lack).
std::mutex &installMutex();

// A statistic of the engine, not exported: the folders callers use now.
long foldersInUse();
// Forgets every folder record no caller uses and drops every other's
// snapshot (part of resetEngineState).
void forgetFolders();

}  // namespace qev

#endif
