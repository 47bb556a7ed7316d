// The data folders sessions read, each with the snapshot now published for
// it.
//
// Sessions on the same folder share its published snapshot.  An install
// into a folder publishes anew (publishFolder): the folder forgets its
// snapshot and counts a new generation, and each session, at the start of
// its next search, jump or validation, sees the new generation and takes the
// newest snapshot, opened by the first session that asks.  Checking the
// generation is one atomic read; the folder's lock is taken only to change
// snapshot, and the engine lock (which installs hold) only to open one.
#ifndef QEV_SESSION_FOLDERS_H
#define QEV_SESSION_FOLDERS_H

#include <atomic>
#include <cstdint>
#include <mutex>

#include "../dataset/snapshot.h"
#include "qevbank.h"

namespace qev {

struct Folder {
  char path[QEV_DATA_DIR_SIZE];  // ends with "/"
  std::mutex lock;
  SnapshotRef current;  // null until opened, and after a publication
  std::atomic<uint64_t> generation{1};
  long sessions = 0;  // under the list's lock; the snapshot is given back at 0
};

// Writes `dir` with its closing "/" into `out` (QEV_DATA_DIR_SIZE bytes);
// false for a null, empty or over-long folder name.
bool folderPath(const char *dir, char *out);

// The folder of `path` (as folderPath writes it), counted as used by one
// more session; null without memory.  leaveFolder gives the count back.
Folder *enterFolder(const char *path);
void leaveFolder(Folder *folder);

// The folder's newest snapshot into *snapshot and its generation into
// *generation, opening it when none is open: false (snapshot null) when no
// data set can be opened there.
bool newestSnapshot(Folder *folder, SnapshotRef *snapshot, uint64_t *generation);

// After an install into `path`: sessions on it move to a new snapshot.
void publishFolder(const char *path);

#ifdef QEV_TESTING
// Test hook (../testing.h): folders that sessions use now.
long foldersInUse();
#endif

}  // namespace qev

#endif
