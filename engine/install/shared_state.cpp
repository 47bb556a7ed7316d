/*
 * Publishes a folder's install state through 64 mapped bytes and guards changes to it with flock
 * on the same file. Readers go through openSharedState and a read-only mapping, and take no lock
 * to load the words. Writers go through FolderLock, which maps the bytes for writing only after it
 * has an exclusive lock; without that mapping its generation calls do nothing. An install calls
 * beginRenames, renames its files, then calls endRenames, all before release.
 */
#include "shared_state.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "../platform.h"

namespace qev {

namespace {

constexpr char kMagic[8] = {'Q', 'E', 'V', 'L', 'O', 'C', 'K', '1'};
constexpr size_t kGenerationAt = 8;
constexpr size_t kPreviousGenerationAt = 12;
constexpr size_t kEndedAt = 16;
constexpr size_t kPreviousEndedAt = 24;

// The words of the shared bytes, read and written whole: other processes
// read them while this one writes.
uint32_t *word(uint8_t *map, size_t at) { return reinterpret_cast<uint32_t *>(map + at); }
const uint32_t *word(const uint8_t *map, size_t at) { return reinterpret_cast<const uint32_t *>(map + at); }
uint32_t loadWord(const uint8_t *map, size_t at, int order) { return __atomic_load_n(word(map, at), order); }
void storeWord(uint8_t *map, size_t at, uint32_t v, int order) { __atomic_store_n(word(map, at), v, order); }

// The halves are two separate loads, so a time can be torn: readInstallTimes guards against that
// by checking the generation around them. Halves low 5 and high 1 give 4294967301.
int64_t loadTime(const uint8_t *map, size_t at) {
  const uint64_t lo = loadWord(map, at, __ATOMIC_RELAXED), hi = loadWord(map, at + 4, __ATOMIC_RELAXED);
  return static_cast<int64_t>(lo | (hi << 32));
}
void storeTime(uint8_t *map, size_t at, int64_t t) {
  const uint64_t u = static_cast<uint64_t>(t);
  storeWord(map, at, static_cast<uint32_t>(u), __ATOMIC_RELAXED);
  storeWord(map, at + 4, static_cast<uint32_t>(u >> 32), __ATOMIC_RELAXED);
}

// Opens the lock file for reading and, where this process may, writing;
// with `create`, creates it (as the first of any process) where the folder
// allows.
int openLockFile(int dirfd, bool create, bool *writable) {
  const Platform &os = platform();
  *writable = true;
  // O_NONBLOCK keeps the open from hanging on a FIFO of this name, and O_NOFOLLOW refuses a
  // symbolic link.
  int fd = os.openat(dirfd, kLockName, O_RDWR | (create ? O_CREAT : 0) | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0664);
  if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
    *writable = false;
    // A read-only descriptor still serves for mapping the generation and for flock.
    fd = os.openat(dirfd, kLockName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0);
  }
  if (fd < 0) return -1;
  struct stat st;
  if (os.fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    os.close(fd);
    return -1;
  }
  // A new file is given its size (every process that finds it short does
  // the same, which is harmless); its bytes start as zeros, generation 0.
  if (st.st_size < static_cast<off_t>(kSharedStateBytes)) {
    // A short file that cannot be grown is refused, because touching mapped pages beyond a file's
    // end raises SIGBUS.
    if (!*writable || os.ftruncate(fd, kSharedStateBytes) != 0) {
      os.close(fd);
      return -1;
    }
    ssize_t w;
    do {
      w = os.pwrite(fd, kMagic, sizeof kMagic, 0);
    } while (w < 0 && errno == EINTR);
  }
  return fd;
}

uint8_t *mapState(int fd, bool writable) {
  void *m = platform().mmap(nullptr, kSharedStateBytes, writable ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED,
                            fd, 0);
  return m == MAP_FAILED ? nullptr : static_cast<uint8_t *>(m);
}

}  // namespace

// On success `out` owns both descriptor and mapping until closeSharedState. The mapping is
// read-only even when the descriptor is writable.
bool openSharedState(int dirfd, bool create, SharedState *out) {
  *out = SharedState{};
  bool writable = false;
  const int fd = openLockFile(dirfd, create, &writable);
  if (fd < 0) return false;
  uint8_t *map = mapState(fd, false);
  if (!map) {
    platform().close(fd);
    return false;
  }
  out->fd = fd;
  out->map = map;
  out->writable = writable;
  return true;
}

// Resetting the state makes a second close harmless. A FolderLock taken through this state must be
// released first, since it unlocks by the same descriptor.
void closeSharedState(SharedState *state) {
  const Platform &os = platform();
  if (state->map) os.munmap(state->map, kSharedStateBytes);
  if (state->fd >= 0) os.close(state->fd);
  *state = SharedState{};
}

// The acquire load pairs with the release store in FolderLock::store. The 0 for a missing state
// counts as settled.
uint32_t sharedGeneration(const SharedState &state) {
  return state.map ? loadWord(state.map, kGenerationAt, __ATOMIC_ACQUIRE) : 0;
}

bool readInstallTimes(const SharedState &state, InstallTimes *out) {
  if (!state.map) return false;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const uint32_t g1 = loadWord(state.map, kGenerationAt, __ATOMIC_ACQUIRE);
    // An odd generation may last as long as the renames do, so the caller gets false instead of a
    // spin.
    if (!generationSettled(g1)) return false;
    InstallTimes t;
    t.generation = g1;
    t.previousGeneration = loadWord(state.map, kPreviousGenerationAt, __ATOMIC_RELAXED);
    t.endedAt = loadTime(state.map, kEndedAt);
    t.previousEndedAt = loadTime(state.map, kPreviousEndedAt);
    // Keeps the relaxed loads above ahead of the second generation load; without it the comparison
    // could pass for times read later.
    __atomic_thread_fence(__ATOMIC_ACQUIRE);
    if (loadWord(state.map, kGenerationAt, __ATOMIC_RELAXED) == g1) {
      *out = t;
      return true;
    }
  }
  return false;
}

int64_t wallClockMicros() { return platform().wallClockMicros(); }

// Returns false only when another holder blocks a non-waiting request. Other failures return true
// with locked_ still false, which held() reports.
bool FolderLock::lockFd(int fd, Mode mode, bool wait) {
  const int op = (mode == Exclusive ? LOCK_EX : LOCK_SH) | (wait ? 0 : LOCK_NB);
  int r;
  do {
    r = platform().flock(fd, op);
  } while (r != 0 && errno == EINTR);
  if (r == 0) {
    locked_ = true;
    return true;
  }
  // Another holder, or (any other error) a file system without locks, where
  // the process works on alone.
  return errno != EWOULDBLOCK;
}

bool FolderLock::take(int dirfd, Mode mode, bool wait) {
  release();
  bool writable = false;
  fd_ = openLockFile(dirfd, true, &writable);
  if (fd_ < 0) return true;  // no lock file: this process works alone
  ownFd_ = true;
  if (!lockFd(fd_, mode, wait)) {
    release();
    return false;
  }
  // A shared or failed lock gets no writable mapping, so it can never move the generation.
  if (locked_ && mode == Exclusive && writable) writable_ = mapState(fd_, true);
  if (writable_) before_ = loadWord(writable_, kGenerationAt, __ATOMIC_ACQUIRE);
  return true;
}

bool FolderLock::takeThrough(const SharedState &state, Mode mode, bool wait) {
  release();
  if (state.fd < 0) return true;
  fd_ = state.fd;
  // The descriptor stays the state's: release unlocks it but leaves it open.
  ownFd_ = false;
  if (!lockFd(fd_, mode, wait)) {
    release();
    return false;
  }
  // The state's own mapping is read-only: a holder that settles a dead
  // install maps the bytes for writing for the length of the lock.
  if (locked_ && mode == Exclusive && state.writable) writable_ = mapState(fd_, true);
  if (writable_) before_ = loadWord(writable_, kGenerationAt, __ATOMIC_ACQUIRE);
  return true;
}

void FolderLock::release() {
  const Platform &os = platform();
  // Unmapped before the unlock, so this object cannot write once another holder may have the lock.
  if (writable_) os.munmap(writable_, kSharedStateBytes);
  writable_ = nullptr;
  if (fd_ >= 0 && locked_) os.flock(fd_, LOCK_UN);
  if (fd_ >= 0 && ownFd_) os.close(fd_);
  fd_ = -1;
  ownFd_ = false;
  locked_ = false;
}

// With `ended`, the last install's time moves to the previous slot before the clock overwrites it.
// The generation goes last, with release order, so whoever acquires it also sees the times stored
// before it.
void FolderLock::store(uint32_t generation, bool ended) {
  if (!writable_) return;
  if (ended) {
    // Clearing the low bit names the even generation before the renames: 5 is recorded as 4.
    storeWord(writable_, kPreviousGenerationAt, loadWord(writable_, kGenerationAt, __ATOMIC_RELAXED) & ~1u,
              __ATOMIC_RELAXED);
    storeTime(writable_, kPreviousEndedAt, loadTime(writable_, kEndedAt));
    storeTime(writable_, kEndedAt, wallClockMicros());
  }
  storeWord(writable_, kGenerationAt, generation, __ATOMIC_RELEASE);
}

void FolderLock::beginRenames() {
  if (!writable_) return;
  before_ = loadWord(writable_, kGenerationAt, __ATOMIC_ACQUIRE);
  // Adding 1 to a leftover odd value would look settled during the renames. So 7 is settled to 8
  // first, and the renames run under 9.
  if (!generationSettled(before_)) {
    settle();
    before_ = loadWord(writable_, kGenerationAt, __ATOMIC_ACQUIRE);
  }
  store(before_ + 1, false);
}

// Relies on before_ from beginRenames: from 4, which became 5, it stores 6 if files changed, or 4
// again with the times untouched.
void FolderLock::endRenames(bool filesChanged) {
  if (!writable_) return;
  if (filesChanged)
    store(before_ + 2, true);
  else
    store(before_, false);
}

void FolderLock::settle() {
  if (!writable_) return;
  const uint32_t g = loadWord(writable_, kGenerationAt, __ATOMIC_ACQUIRE);
  // The end time recorded is the moment of settling, not when the install died.
  if (!generationSettled(g)) store(g + 1, true);
}

void FolderLock::filesChanged() {
  if (!writable_) return;
  const uint32_t g = loadWord(writable_, kGenerationAt, __ATOMIC_ACQUIRE);
  // Both 4 and 5 become 6, so the result is even and differs from what readers saw. Wrapping past
  // the 32-bit maximum keeps the parity.
  store(generationSettled(g) ? g + 2 : g + 1, true);
}

}  // namespace qev
