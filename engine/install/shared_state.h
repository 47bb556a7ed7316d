// The state a data folder shares between processes, in its file
// "vqlock.qev": the lock an install holds for its whole run, and the
// generation of the folder's files, which every process that reads the
// folder maps, so that it notices an install by any process at the cost of
// one load.
//
// The generation is even while the files are whole and odd while an install
// renames them into place (from just before its journal is written until it
// is removed).  A process opens the files between two reads of it: when it
// was odd, or changed while the files were opened, what was opened may mix
// two data sets, and the open is made again.  An install that dies while it
// is odd leaves it odd; whoever next holds the lock finishes the install in
// the direction of its journal and makes it even.
//
// Layout (64 bytes, host byte order: the file describes this machine's
// processes and is never read on another):
//   0   8 bytes  "QEVLOCK1"
//   8   u32      generation
//   12  u32      the generation before the last install's
//   16  u32 u32  when the last install ended: microseconds since 1970, low
//                and high halves
//   24  u32 u32  when the install before it ended
//   32           zeros
//
// The file is created by the first process that reads or installs into the
// folder and may write there.  Where it cannot be had (a folder this
// process may not write, and no other created it) or the file system has no
// locks, a process coordinates only with itself: its own installs exclude
// each other and its sessions move after them, but installs by other
// processes are not noticed until this one opens the folder anew.
#ifndef QEV_INSTALL_SHARED_STATE_H
#define QEV_INSTALL_SHARED_STATE_H

#include <cstddef>
#include <cstdint>

namespace qev {

constexpr char kLockName[] = "vqlock.qev";
constexpr size_t kSharedStateBytes = 64;

// One process's view of a folder's shared state: the file, open for the
// length of the view, and its bytes mapped so that every process sees the
// same ones.  map is null when the file could not be had.
struct SharedState {
  int fd = -1;
  uint8_t *map = nullptr;
  bool writable = false;  // fd is open for reading and writing
};

// Opens and maps the shared state of the folder `dirfd`, creating its file
// (where the folder allows) when `create` is set.  False, with `out` empty,
// when it cannot be had.
bool openSharedState(int dirfd, bool create, SharedState *out);
void closeSharedState(SharedState *state);

// The generation, or 0 for a state that could not be had.
uint32_t sharedGeneration(const SharedState &state);
inline bool generationSettled(uint32_t generation) { return (generation & 1u) == 0; }

// The last two installs, as one consistent reading (false while an install
// is renaming, or for a state that could not be had).
struct InstallTimes {
  uint32_t generation = 0;
  uint32_t previousGeneration = 0;
  int64_t endedAt = 0;          // microseconds since 1970; 0 when not known
  int64_t previousEndedAt = 0;
};
bool readInstallTimes(const SharedState &state, InstallTimes *out);

// Microseconds since 1970 by the system clock.
int64_t wallClockMicros();

// The folder's lock.  An install holds it exclusively for its whole run; a
// process that opens the folder holds it briefly, shared, only when it must
// wait for an install, and exclusively to finish one that died.  A lock
// that cannot be taken (no lock file, a file system without locks) is
// counted as taken, so that the process still works alone; held() then
// says false.
class FolderLock {
 public:
  enum Mode { Shared, Exclusive };
  FolderLock() = default;
  ~FolderLock() { release(); }
  FolderLock(const FolderLock &) = delete;
  FolderLock &operator=(const FolderLock &) = delete;

  // Takes the lock of the folder `dirfd` on a descriptor of its own, so that
  // it excludes every other holder, in this process or another.  With `wait`
  // false, returns false at once when another holds it.
  bool take(int dirfd, Mode mode, bool wait);
  // The same through the descriptor of an open shared state.  Such a lock
  // excludes other processes and other descriptors, not other users of the
  // same state: its user must exclude those itself.
  bool takeThrough(const SharedState &state, Mode mode, bool wait);
  void release();
  bool held() const { return locked_; }

  // Exclusive holders only: the generation made odd before the files are
  // renamed, and even afterwards, two more than before the renames began
  // (the files changed) or as it was (nothing was renamed).  settle makes an
  // odd generation left by a dead install even; filesChanged moves it to the
  // next even one (an interrupted install finished).  Nothing happens where
  // the state cannot be written.
  void beginRenames();
  void endRenames(bool filesChanged);
  void settle();
  void filesChanged();
  // Whether this holder can write the generation, so that other processes
  // (and this one's sessions) see what it changes.
  bool signals() const { return writable_ != nullptr; }

 private:
  bool lockFd(int fd, Mode mode, bool wait);
  void store(uint32_t generation, bool ended);
  int fd_ = -1;
  bool ownFd_ = false;
  bool locked_ = false;
  uint8_t *writable_ = nullptr;  // the shared bytes mapped for writing, when they can be
  uint32_t before_ = 0;
};

}  // namespace qev

#endif
