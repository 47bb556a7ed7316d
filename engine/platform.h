// The platform: everything the engine asks of the system goes through one
// table of functions.  That covers opening, examining, reading, writing,
// syncing, renaming and removing files, listing a folder, mapping files
// into memory, file locks, and the clock.  The default table calls POSIX.
// A program that links the engine's objects can put in a table of its own,
// usually one that wraps the default and changes a few entries: the tests
// do this to fail the Nth write of an install, stop an install dead, or fix
// today's date.
//
// The table is internal to the engine.  Nothing here is exported from
// libqevbank.so.  The current table is found with one atomic load of a
// pointer.  No search or validation step asks the system anything (the data
// files are mapped when a data set is opened), so the seam costs them
// nothing.
//
// Each entry behaves as the POSIX call it is named after: -1 (MAP_FAILED
// for mmap) with errno set on failure.  A table must be complete, with
// every entry set, and must outlive its use.  It may be replaced while no
// other thread calls into the engine; the engine never caches an entry.
#ifndef QEV_PLATFORM_H
#define QEV_PLATFORM_H

#include <sys/stat.h>
#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

struct qevDataFile;

namespace qev {

// A calendar date in the local time zone.
struct LocalDate {
  int year;   // in full, e.g. 2013
  int month;  // 1 to 12
  int day;    // 1 to 31
};

struct Platform {
  // ---- Files and folders -----------------------------------------------------
  // A path relative to `dirfd` (AT_FDCWD: the working folder).
  int (*openat)(int dirfd, const char *path, int flags, mode_t mode);
  int (*close)(int fd);
  int (*fstat)(int fd, struct stat *st);
  int (*fstatat)(int dirfd, const char *path, struct stat *st, int flags);
  ssize_t (*read)(int fd, void *buf, size_t n);
  ssize_t (*pread)(int fd, void *buf, size_t n, off_t at);
  ssize_t (*write)(int fd, const void *buf, size_t n);
  ssize_t (*pwrite)(int fd, const void *buf, size_t n, off_t at);
  int (*ftruncate)(int fd, off_t size);
  // Makes a file's bytes, or a folder's entries (renames and removals), durable.
  int (*fsync)(int fd);
  int (*renameat)(int fromDir, const char *from, int toDir, const char *to);
  int (*unlinkat)(int dirfd, const char *path, int flags);
  // Calls `entry` once for every name in the folder `dirfd` ("." and ".."
  // included), from its first entry, whatever has been read of it before.
  // `entry` may remove the name it is given.  0, or -1 when the folder
  // cannot be listed.
  int (*listFolder)(int dirfd, void (*entry)(void *context, const char *name), void *context);
  void *(*mmap)(void *addr, size_t n, int prot, int flags, int fd, off_t at);
  int (*munmap)(void *addr, size_t n);
  int (*flock)(int fd, int operation);

  // ---- The clock ---------------------------------------------------------------
  // Microseconds since 1970 by the system's wall clock.
  int64_t (*wallClockMicros)();
  // Today's date in the local time zone (card expiry reads it on every
  // call).  The POSIX table's reads the clock each time and converts it to
  // a date at most once a minute (local_date_cache.h).
  LocalDate (*today)();

  // ---- Reads of the mapped data files ----------------------------------------
  // A read of a mapped file is a memory access, not a call, and costs no
  // call to the table.  It is refused only when it would leave its file,
  // and a refused read is reported to readPastEnd.  That is the one path
  // by which corrupt data is met.  A table that sets checkSpan is also
  // asked about every read of each data file opened while it is in place,
  // and a read it answers false for fails as a refused read does.  The
  // default table has no checkSpan, and its readPastEnd does nothing.
  bool (*checkSpan)(const qevDataFile *file, int64_t offset, size_t n);
  void (*readPastEnd)(const qevDataFile *file, int64_t offset, size_t n);
};

// The table that calls POSIX.
const Platform &posixPlatform();

namespace detail {
extern std::atomic<const Platform *> currentPlatform;
}

// The table in use.
inline const Platform &platform() { return *detail::currentPlatform.load(std::memory_order_acquire); }

// Puts `table` in use (null: the POSIX table) and returns the table it
// replaces.
const Platform *setPlatform(const Platform *table);

}  // namespace qev

#endif
