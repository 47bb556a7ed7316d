#include "install.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "../platform.h"
#include "data_folder.h"
#include "update_files.h"

namespace qev {

namespace {

// ---- File operations, all relative to the data folder ----------------------

// Removes `name` if it is there, whatever comes of it.
void discard(int dirfd, const char *name) { platform().unlinkat(dirfd, name, 0); }

// Creates `name` afresh: a stale file or link of that name is removed first,
// and the new one is never a link followed to somewhere else.
int createNew(int dirfd, const char *name) {
  discard(dirfd, name);
  return platform().openat(dirfd, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
}

bool writeAll(int fd, const unsigned char *p, size_t n) {
  const Platform &os = platform();
  while (n > 0) {
    const ssize_t w = os.write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}
bool writeSink(void *fd, const unsigned char *data, size_t n) { return writeAll(*static_cast<int *>(fd), data, n); }

bool syncFile(int fd) { return platform().fsync(fd) == 0; }
bool closeFile(int fd) { return platform().close(fd) == 0; }
bool renameIn(int dirfd, const char *from, const char *to) { return platform().renameat(dirfd, from, dirfd, to) == 0; }
// Removes a file or link; one that is already gone counts as removed.
bool removeIn(int dirfd, const char *name) { return platform().unlinkat(dirfd, name, 0) == 0 || errno == ENOENT; }
// Makes the renames and removals in the folder durable, as a database syncs
// its folder.  A filesystem that cannot sync a folder says so with EINVAL.
bool syncFolder(int dirfd) {
  return platform().fsync(dirfd) == 0 || errno == EINVAL || errno == ENOTSUP || errno == EOPNOTSUPP ||
         errno == ENOSYS;
}

bool present(int dirfd, const char *name) { return folderEntry(dirfd, name) != FolderEntry::Absent; }

// NAME followed by a suffix; the plan's names leave room for it.
struct SuffixedName {
  char text[kMaxFileName + 1];
  SuffixedName(const char *name, const char *suffix) {
    const size_t n = strnlen(name, kMaxNameField), s = std::strlen(suffix);
    std::memcpy(text, name, n);
    std::memcpy(text + n, suffix, s);
    text[n + s] = '\0';
  }
};

// ---- Staging -----------------------------------------------------------------

bool stageFile(int dirfd, const LoadedPackage &pkg, const InstallPlan &plan, const PlannedFile &file) {
  const SuffixedName staged(file.name, kStagedSuffix), backup(file.name, kBackupSuffix);
  // A stale backup goes (there is no journal now); one that cannot go (a
  // folder) would leave the old file without a backup, so nothing is staged.
  discard(dirfd, backup.text);
  if (present(dirfd, backup.text)) return false;
  if (file.remove) return true;  // nothing to write: the commit moves the old file aside
  int fd = createNew(dirfd, staged.text);
  if (fd < 0) return false;
  bool ok;
  if (file.fromPackage) {
    ok = inflateFile(pkg, file, writeSink, &fd);
  } else if (file.data) {
    ok = writeAll(fd, file.data, file.dataSize);
  } else {
    const uint32_t u = static_cast<uint32_t>(plan.release);
    const unsigned char bytes[4] = {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8),
                                    static_cast<unsigned char>(u >> 16), static_cast<unsigned char>(u >> 24)};
    ok = writeAll(fd, bytes, sizeof bytes);
  }
  ok = ok && syncFile(fd);
  // Closed even when the writes failed, so that no descriptor is left open.
  return closeFile(fd) && ok;
}

void removeStaged(int dirfd, const InstallPlan &plan, int count) {
  for (int i = 0; i < count; ++i) discard(dirfd, SuffixedName(plan.files[i].name, kStagedSuffix).text);
}

// ---- The journal ---------------------------------------------------------------
//
//   qevupdate 1
//   commit | rollback
//   one line a file: 1 (it replaces an old file), 0 (it is new) or 2 (the
//   old file is removed), a space, its name

constexpr char kJournalTag[] = "qevupdate 1\n";
constexpr char kCommitState[] = "commit\n";
constexpr char kRollbackState[] = "rollback\n";

enum class Direction { Commit, Rollback };
enum class Step { Done, Failed };

// Text built in a fixed buffer; `fits` turns false for good once it is full.
struct Append {
  char *text;
  size_t size;
  size_t cap;
  bool fits;
  void put(const char *s, size_t n) {
    if (!fits || n > cap - size) {
      fits = false;
      return;
    }
    std::memcpy(text + size, s, n);
    size += n;
  }
  void put(const char *s) { put(s, std::strlen(s)); }
};

// Writes the journal beside itself, renames it into place and syncs the
// folder.
Step writeJournal(int dirfd, Direction direction, const InstallPlan &plan) {
  char *text = static_cast<char *>(std::malloc(kMaxJournalBytes));
  if (!text) return Step::Failed;
  Append a{text, 0, kMaxJournalBytes, true};
  a.put(kJournalTag);
  a.put(direction == Direction::Commit ? kCommitState : kRollbackState);
  for (int i = 0; i < plan.count; ++i) {
    a.put(plan.files[i].remove ? "2 " : plan.files[i].hadOld ? "1 " : "0 ");
    a.put(plan.files[i].name);
    a.put("\n");
  }
  bool ok = a.fits;
  const int fd = ok ? createNew(dirfd, kJournalNewName) : -1;
  if (fd >= 0) {
    ok = writeAll(fd, reinterpret_cast<unsigned char *>(text), a.size) && syncFile(fd);
    ok = closeFile(fd) && ok;
  } else {
    ok = false;
  }
  std::free(text);
  if (!ok || !renameIn(dirfd, kJournalNewName, kJournalName)) {
    discard(dirfd, kJournalNewName);
    return Step::Failed;
  }
  return syncFolder(dirfd) ? Step::Done : Step::Failed;
}

enum class JournalRead { Absent, Damaged, Read };

bool readLine(const char *text, size_t size, size_t *pos, const char **line, size_t *len) {
  const void *nl = std::memchr(text + *pos, '\n', size - *pos);
  if (!nl) return false;
  *line = text + *pos;
  *len = static_cast<size_t>(static_cast<const char *>(nl) - *line);
  *pos += *len + 1;
  return true;
}

JournalRead readJournal(int dirfd, Direction *direction, InstallPlan *plan) {
  plan->count = 0;
  if (folderEntry(dirfd, kJournalName) == FolderEntry::Absent) return JournalRead::Absent;
  char *text = static_cast<char *>(std::malloc(kMaxJournalBytes));
  if (!text) return JournalRead::Damaged;
  bool longer = false;
  const long got = readSmallFile(dirfd, kJournalName, reinterpret_cast<unsigned char *>(text), kMaxJournalBytes, &longer);
  bool ok = got >= 0 && !longer;
  const size_t size = ok ? static_cast<size_t>(got) : 0;
  size_t pos = 0, len = 0;
  const char *line = nullptr;
  ok = ok && readLine(text, size, &pos, &line, &len) && len + 1 == sizeof kJournalTag - 1 &&
       std::memcmp(line, kJournalTag, len) == 0;
  ok = ok && readLine(text, size, &pos, &line, &len);
  if (ok && len + 1 == sizeof kCommitState - 1 && std::memcmp(line, kCommitState, len) == 0)
    *direction = Direction::Commit;
  else if (ok && len + 1 == sizeof kRollbackState - 1 && std::memcmp(line, kRollbackState, len) == 0)
    *direction = Direction::Rollback;
  else
    ok = false;
  while (ok && pos < size) {
    ok = readLine(text, size, &pos, &line, &len) && len > 2 && line[0] >= '0' && line[0] <= '2' &&
         line[1] == ' ' && plainFileName(line + 2, len - 2) && plan->count <= kMaxUpdateEntries;
    if (!ok) break;
    PlannedFile &f = plan->files[plan->count++];
    std::memcpy(f.name, line + 2, len - 2);
    f.name[len - 2] = '\0';
    f.hadOld = line[0] != '0';
    f.remove = line[0] == '2';
    f.fromPackage = false;
  }
  std::free(text);
  return ok ? JournalRead::Read : JournalRead::Damaged;
}

// ---- Both directions, each repeatable from any point ----------------------------

// Moves every staged file into place, keeping each old file as its backup.
Step commitFiles(int dirfd, const InstallPlan &plan) {
  for (int i = 0; i < plan.count; ++i) {
    const PlannedFile &f = plan.files[i];
    const SuffixedName staged(f.name, kStagedSuffix), backup(f.name, kBackupSuffix);
    if (f.remove) {
      // Removed by moving it aside: the backup puts it back on a rollback.
      if (present(dirfd, backup.text) || !present(dirfd, f.name)) continue;  // moved already
      if (!renameIn(dirfd, f.name, backup.text)) return Step::Failed;
      continue;
    }
    if (!present(dirfd, staged.text)) continue;  // moved already
    if (f.hadOld && !present(dirfd, backup.text) && present(dirfd, f.name) && !renameIn(dirfd, f.name, backup.text))
      return Step::Failed;
    if (!renameIn(dirfd, staged.text, f.name)) return Step::Failed;
  }
  return syncFolder(dirfd) ? Step::Done : Step::Failed;
}

// Puts every old file back and removes the new and staged ones.
Step rollBackFiles(int dirfd, const InstallPlan &plan) {
  for (int i = plan.count - 1; i >= 0; --i) {
    const PlannedFile &f = plan.files[i];
    const SuffixedName staged(f.name, kStagedSuffix), backup(f.name, kBackupSuffix);
    if (f.hadOld && present(dirfd, backup.text)) {
      if (!renameIn(dirfd, backup.text, f.name)) return Step::Failed;
    } else if (!f.hadOld && !present(dirfd, staged.text) && present(dirfd, f.name)) {
      if (!removeIn(dirfd, f.name)) return Step::Failed;  // a new file moved in
    }
    if (present(dirfd, staged.text) && !removeIn(dirfd, staged.text)) return Step::Failed;
  }
  if (!syncFolder(dirfd)) return Step::Failed;
  if (!removeIn(dirfd, kJournalName)) return Step::Failed;
  syncFolder(dirfd);  // a journal that comes back rolls back nothing more
  return Step::Done;
}

// After a commit: the journal goes first, so a backup is never removed while
// a journal could still need it.  What is left here is removed as a leftover
// by the next open.  The files are in place whatever happens here, so the
// generation is made even even when the journal could not go (a reader that
// then finds it finishes the clean-up under the lock).
void cleanUpAfterCommit(int dirfd, const InstallPlan &plan, FolderLock *lock) {
  const bool journalGone = removeIn(dirfd, kJournalName);
  const bool synced = journalGone && syncFolder(dirfd);
  if (lock) lock->endRenames(true);
  if (!synced) return;
  for (int i = 0; i < plan.count; ++i) {
    if (!plan.files[i].hadOld) continue;
    removeIn(dirfd, SuffixedName(plan.files[i].name, kBackupSuffix).text);
  }
}

// A commit that failed: the journal is turned round and the old files go
// back.  When the journal cannot be turned round, going back is not safe (a
// death on the way would be finished forward), so the commit is tried again.
// Whatever cannot be finished now is left to its journal: pending.
long recoverFailedCommit(int dirfd, const InstallPlan &plan, FolderLock *lock) {
  switch (writeJournal(dirfd, Direction::Rollback, plan)) {
    case Step::Done:
      switch (rollBackFiles(dirfd, plan)) {
        case Step::Done:
          if (lock) lock->endRenames(true);
          return kUpdateDamaged;
        case Step::Failed:
          return kUpdatePending;  // the next open finishes going back
      }
      return kUpdatePending;
    case Step::Failed:
      break;
  }
  switch (commitFiles(dirfd, plan)) {
    case Step::Done:
      cleanUpAfterCommit(dirfd, plan, lock);
      return 1;
    case Step::Failed:
      break;
  }
  return kUpdatePending;  // the journal still says commit: the next open installs
}

// Files of the folder that only an interrupted install leaves.
bool leftoverName(const char *name) {
  const size_t n = std::strlen(name);
  return fileNameEndsWith(name, n, kStagedSuffix) || fileNameEndsWith(name, n, kBackupSuffix) ||
         sameFileName(name, n, kJournalNewName) || sameFileName(name, n, kOldReleaseNewName);
}

// Removes the leftovers of an install that died before its journal was
// written, or after it was removed: regular files and links only, never
// followed.
void removeLeftovers(int dirfd) {
  platform().listFolder(
      dirfd,
      [](void *folder, const char *name) {
        if (!leftoverName(name)) return;
        const int fd = *static_cast<int *>(folder);
        struct stat st;
        if (platform().fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)))
          discard(fd, name);
      },
      &dirfd);
}

}  // namespace

bool planReleaseRecord(int dirfd, InstallPlan *plan) {
  const FolderEntry now = folderEntry(dirfd, kReleaseName);
  if (now == FolderEntry::Other || plan->count > kMaxUpdateEntries) return false;
  PlannedFile &f = plan->files[plan->count++];
  std::memcpy(f.name, kReleaseName, sizeof kReleaseName);
  f.firstChunk = 0;
  f.hadOld = now == FolderEntry::Regular;
  f.fromPackage = false;
  return true;
}

bool planRemoval(int dirfd, const char *name, InstallPlan *plan) {
  const FolderEntry now = folderEntry(dirfd, name);
  if (now == FolderEntry::Absent) return true;
  if (now == FolderEntry::Other || plan->count > kMaxUpdateEntries || !plainFileName(name, std::strlen(name)))
    return false;
  PlannedFile &f = plan->files[plan->count++];
  std::memcpy(f.name, name, std::strlen(name) + 1);
  f.hadOld = true;
  f.remove = true;
  f.fromPackage = false;
  return true;
}

long installPlan(int dirfd, const LoadedPackage &pkg, const InstallPlan &plan, FolderLock *lock) {
  for (int i = 0; i < plan.count; ++i) {
    if (!stageFile(dirfd, pkg, plan, plan.files[i])) {
      removeStaged(dirfd, plan, i + 1);
      return kUpdateDamaged;
    }
  }
  // Once the journal is written the install happens, now or at the next open
  // if this process dies on the way.  From here until the renames are over,
  // the folder's generation is odd: no process keeps what it opens then.
  if (lock) lock->beginRenames();
  switch (writeJournal(dirfd, Direction::Commit, plan)) {
    case Step::Done:
      break;
    case Step::Failed:
      discard(dirfd, kJournalName);
      platform().fsync(dirfd);
      removeStaged(dirfd, plan, plan.count);
      if (lock) lock->endRenames(false);  // nothing was renamed
      return kUpdateDamaged;
  }
  switch (commitFiles(dirfd, plan)) {
    case Step::Done:
      cleanUpAfterCommit(dirfd, plan, lock);
      return 1;
    case Step::Failed:
      break;
  }
  return recoverFailedCommit(dirfd, plan, lock);
}

long installWholeFiles(const char *folder, const WholeFile *files, int count, const char *const *removed,
                       int removedCount) {
  if (count < 0 || removedCount < 0 || count + removedCount > kMaxUpdateEntries) return kUpdateDamaged;
  const int dirfd = openDataFolder(folder, std::strlen(folder));
  if (dirfd < 0) return kUpdateNoPackage;
  // The whole install under the folder's lock, as a package's.
  FolderLock lock;
  lock.take(dirfd, FolderLock::Exclusive, true);
  finishInterruptedInstallAt(dirfd, &lock);
  InstallPlan plan;
  plan.count = 0;
  bool ok = true;
  for (int i = 0; ok && i < count; ++i) {
    const size_t len = std::strlen(files[i].name);
    const FolderEntry now = folderEntry(dirfd, files[i].name);
    ok = plainFileName(files[i].name, len) && now != FolderEntry::Other;
    if (!ok) break;
    PlannedFile &f = plan.files[plan.count++];
    std::memcpy(f.name, files[i].name, len + 1);
    f.hadOld = now == FolderEntry::Regular;
    f.fromPackage = false;
    f.data = files[i].data;
    f.dataSize = files[i].size;
  }
  for (int i = 0; ok && i < removedCount; ++i) {
    for (int j = 0; j < plan.count; ++j) ok = ok && !sameFileName(removed[i], std::strlen(removed[i]), plan.files[j].name);
    ok = ok && planRemoval(dirfd, removed[i], &plan);
  }
  const long result = ok ? installPlan(dirfd, LoadedPackage{}, plan, &lock) : kUpdateDamaged;
  lock.release();
  platform().close(dirfd);
  return result;
}

void finishInterruptedInstallAt(int dirfd, FolderLock *lock) {
  InstallPlan plan;
  Direction direction = Direction::Commit;
  switch (readJournal(dirfd, &direction, &plan)) {
    case JournalRead::Absent:
      removeLeftovers(dirfd);
      if (lock) lock->settle();  // an install that died before its journal, or just after removing it
      return;
    case JournalRead::Damaged:
      // Written whole and renamed into place, a journal is never half
      // written: one that cannot be read is not the engine's.
      discard(dirfd, kJournalName);
      removeLeftovers(dirfd);
      if (lock && folderEntry(dirfd, kJournalName) == FolderEntry::Absent) lock->settle();
      return;
    case JournalRead::Read:
      break;
  }
  if (direction == Direction::Rollback) {
    rollBackFiles(dirfd, plan);
  } else if (commitFiles(dirfd, plan) == Step::Done) {
    cleanUpAfterCommit(dirfd, plan, nullptr);
  } else if (writeJournal(dirfd, Direction::Rollback, plan) == Step::Done) {
    rollBackFiles(dirfd, plan);
  }
  // A journal half rewritten when the process died, and backups the clean-up
  // did not reach.
  if (folderEntry(dirfd, kJournalName) == FolderEntry::Absent) {
    removeLeftovers(dirfd);
    if (lock) lock->filesChanged();
  }
}

}  // namespace qev
