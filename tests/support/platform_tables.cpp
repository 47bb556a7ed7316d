/*
 * Lets a test stand between the engine and the system by swapping the engine's table of platform
 * functions. Each guard object allocates a state, copies the table in use into it, replaces some
 * entries and makes the copy current; its destructor puts the former table back. The replacement
 * functions take no context argument, so they reach their state through a file-level pointer, one
 * for each kind of guard. Calls that are not refused go on to the table below, which may belong to
 * another guard, so nested guards must be destroyed in the reverse order of their making.
 */
#include "support/platform_tables.h"

#include <fcntl.h>
#include <sys/mman.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <set>

namespace qevtest {

namespace {

// ---- PlatformFaults ----------------------------------------------------------

struct Faults {
  const qev::Platform *below = nullptr;
  qev::Platform table{};
  std::atomic<int> changes{0};
  // Zero switches a trigger off: changes are numbered from 1, so failAt 0 matches none of them.
  std::atomic<int> failAt{0}, failFrom{0}, stopAt{0};
  std::atomic<bool> stopped{false};
  std::mutex lock;
  // Lets faultClose tell a close that counts as a change from the close of a file opened for
  // reading; guarded by lock.
  std::set<int> writing;  // descriptors opened for writing
};
Faults *faultState = nullptr;

const qev::Platform &below() { return *faultState->below; }

// Counts a change; false (errno EIO) when it is to fail.
bool change(bool removal = false) {
  // Refused changes use up a number too. With stopAt 3, changes 1 and 2 go through, the third sets
  // stopped and fails, and everything after it fails.
  const int n = ++faultState->changes;
  const int stopAt = faultState->stopAt, failAt = faultState->failAt, failFrom = faultState->failFrom;
  if (stopAt != 0 && n >= stopAt) faultState->stopped = true;
  // Only failFrom spares removals. With failFrom 4, a write as change 4 fails, an unlink as change
  // 5 works and a sync as change 6 fails.
  const bool fails = faultState->stopped || n == failAt || (failFrom != 0 && n >= failFrom && !removal);
  if (fails) errno = EIO;
  return !fails;
}
// Whether every operation fails now (errno EIO).
bool dead() {
  if (!faultState->stopped) return false;
  errno = EIO;
  return true;
}

// The creation flags are tested as well as the access mode, since an open with O_RDONLY | O_CREAT
// can still add a file to the folder.
bool forWriting(int flags) { return (flags & O_ACCMODE) != O_RDONLY || (flags & (O_CREAT | O_TRUNC)) != 0; }

int faultOpenat(int dirfd, const char *path, int flags, mode_t mode) {
  if (forWriting(flags)) {
    if (!change()) return -1;
  } else if (dead()) {
    return -1;
  }
  const int fd = below().openat(dirfd, path, flags, mode);
  if (fd >= 0 && forWriting(flags)) {
    std::lock_guard<std::mutex> hold(faultState->lock);
    faultState->writing.insert(fd);
  }
  return fd;
}
int faultClose(int fd) {
  bool written;
  {
    // The entry goes before the real close. Once closed, the number can be handed to another
    // thread's open, and a later erase would drop that thread's entry.
    std::lock_guard<std::mutex> hold(faultState->lock);
    written = faultState->writing.erase(fd) > 0;
  }
  const int r = below().close(fd);  // released whatever happens, as the system would
  // Asked after the real close, so that the EIO set here is the errno the caller sees.
  if (written ? !change() : dead()) return -1;
  return r;
}
int faultFstat(int fd, struct stat *st) { return dead() ? -1 : below().fstat(fd, st); }
int faultFstatat(int dirfd, const char *path, struct stat *st, int flags) {
  return dead() ? -1 : below().fstatat(dirfd, path, st, flags);
}
ssize_t faultRead(int fd, void *buf, size_t n) { return dead() ? -1 : below().read(fd, buf, n); }
ssize_t faultPread(int fd, void *buf, size_t n, off_t at) { return dead() ? -1 : below().pread(fd, buf, n, at); }
ssize_t faultWrite(int fd, const void *buf, size_t n) { return change() ? below().write(fd, buf, n) : -1; }
ssize_t faultPwrite(int fd, const void *buf, size_t n, off_t at) {
  return change() ? below().pwrite(fd, buf, n, at) : -1;
}
int faultFtruncate(int fd, off_t size) { return change() ? below().ftruncate(fd, size) : -1; }
int faultFsync(int fd) { return change() ? below().fsync(fd) : -1; }
int faultRenameat(int fromDir, const char *from, int toDir, const char *to) {
  return change() ? below().renameat(fromDir, from, toDir, to) : -1;
}
int faultUnlinkat(int dirfd, const char *path, int flags) {
  return change(true) ? below().unlinkat(dirfd, path, flags) : -1;
}
int faultListFolder(int dirfd, void (*entry)(void *, const char *), void *context) {
  return dead() ? -1 : below().listFolder(dirfd, entry, context);
}
void *faultMmap(void *addr, size_t n, int prot, int flags, int fd, off_t at) {
  return dead() ? MAP_FAILED : below().mmap(addr, n, prot, flags, fd, at);
}
int faultMunmap(void *addr, size_t n) {
  const int r = below().munmap(addr, n);
  return dead() ? -1 : r;
}
int faultFlock(int fd, int operation) { return dead() ? -1 : below().flock(fd, operation); }

// ---- FixedToday ----------------------------------------------------------------

struct Today {
  const qev::Platform *below = nullptr;
  qev::Platform table{};
  qev::LocalDate date{};
};
Today *todayState = nullptr;

qev::LocalDate fixedToday() { return todayState->date; }

// ---- ReadFaults ----------------------------------------------------------------

struct Reads {
  const qev::Platform *below = nullptr;
  qev::Platform table{};
  unsigned long failAt = 0;
  std::atomic<unsigned long> reads{0}, refused{0};
};
Reads *readState = nullptr;

bool watchedSpan(const qevDataFile *file, int64_t offset, size_t n) {
  // ReadFaults(3) lets reads 1 and 2 through, refuses the third and lets the fourth through. A
  // missing checkSpan in the table below counts as acceptance.
  if (++readState->reads == readState->failAt) return false;
  return !readState->below->checkSpan || readState->below->checkSpan(file, offset, n);
}
void countedPastEnd(const qevDataFile *file, int64_t offset, size_t n) {
  ++readState->refused;
  readState->below->readPastEnd(file, offset, n);
}

// Only prepares the copy. The caller fills in its own entries and then calls setPlatform, so the
// engine never runs on a half-filled table.
template <class State>
void install(State **slot, State *state) {
  if (*slot) std::abort();  // one of a kind at a time
  *slot = state;
  state->below = &qev::platform();
  state->table = *state->below;
}
template <class State>
void uninstall(State **slot) {
  // The former table goes back first, because the one in use lies inside the state deleted next.
  qev::setPlatform((*slot)->below);
  delete *slot;
  *slot = nullptr;
}

}  // namespace

PlatformFaults::PlatformFaults() {
  install(&faultState, new Faults);
  qev::Platform &t = faultState->table;
  t.openat = faultOpenat;
  t.close = faultClose;
  t.fstat = faultFstat;
  t.fstatat = faultFstatat;
  t.read = faultRead;
  t.pread = faultPread;
  t.write = faultWrite;
  t.pwrite = faultPwrite;
  t.ftruncate = faultFtruncate;
  t.fsync = faultFsync;
  t.renameat = faultRenameat;
  t.unlinkat = faultUnlinkat;
  t.listFolder = faultListFolder;
  t.mmap = faultMmap;
  t.munmap = faultMunmap;
  t.flock = faultFlock;
  qev::setPlatform(&t);
}
PlatformFaults::~PlatformFaults() { uninstall(&faultState); }
// Numbers count from construction, not from this call: after five changes, failAt(2) matches
// nothing, while failFrom(2) or stopAt(2) takes effect at the next change.
void PlatformFaults::failAt(int n) { faultState->failAt = n; }
void PlatformFaults::failFrom(int n) { faultState->failFrom = n; }
void PlatformFaults::stopAt(int n) { faultState->stopAt = n; }
int PlatformFaults::changes() const { return faultState->changes; }
bool PlatformFaults::stopped() const { return faultState->stopped; }

FixedToday::FixedToday(qev::LocalDate date) {
  install(&todayState, new Today);
  todayState->date = date;
  todayState->table.today = fixedToday;
  qev::setPlatform(&todayState->table);
}
FixedToday::~FixedToday() { uninstall(&todayState); }

ReadFaults::ReadFaults(unsigned long failAt) {
  install(&readState, new Reads);
  readState->failAt = failAt;
  // Without failAt no read is watched and reads() stays 0. To count reads without failing one,
  // pass a number larger than the reads expected.
  if (failAt != 0) readState->table.checkSpan = watchedSpan;
  readState->table.readPastEnd = countedPastEnd;
  qev::setPlatform(&readState->table);
}
ReadFaults::~ReadFaults() { uninstall(&readState); }
unsigned long ReadFaults::reads() const { return readState->reads; }
unsigned long ReadFaults::refused() const { return readState->refused; }

}  // namespace qevtest
