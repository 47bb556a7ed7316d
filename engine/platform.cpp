#include "platform.h"

#include "local_date_cache.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>  // renameat

namespace qev {

namespace {

int posixOpenat(int dirfd, const char *path, int flags, mode_t mode) { return ::openat(dirfd, path, flags, mode); }
int posixClose(int fd) { return ::close(fd); }
int posixFstat(int fd, struct stat *st) { return ::fstat(fd, st); }
int posixFstatat(int dirfd, const char *path, struct stat *st, int flags) { return ::fstatat(dirfd, path, st, flags); }
ssize_t posixRead(int fd, void *buf, size_t n) { return ::read(fd, buf, n); }
ssize_t posixPread(int fd, void *buf, size_t n, off_t at) { return ::pread(fd, buf, n, at); }
ssize_t posixWrite(int fd, const void *buf, size_t n) { return ::write(fd, buf, n); }
ssize_t posixPwrite(int fd, const void *buf, size_t n, off_t at) { return ::pwrite(fd, buf, n, at); }
int posixFtruncate(int fd, off_t size) { return ::ftruncate(fd, size); }
int posixFsync(int fd) { return ::fsync(fd); }
int posixRenameat(int fromDir, const char *from, int toDir, const char *to) {
  return ::renameat(fromDir, from, toDir, to);
}
int posixUnlinkat(int dirfd, const char *path, int flags) { return ::unlinkat(dirfd, path, flags); }

// Lists through a descriptor of its own: closedir closes the one it reads,
// and the folder's own descriptor stays open.
int posixListFolder(int dirfd, void (*entry)(void *context, const char *name), void *context) {
  const int fd = ::fcntl(dirfd, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return -1;
  DIR *d = ::fdopendir(fd);
  if (!d) {
    ::close(fd);
    return -1;
  }
  ::rewinddir(d);  // the copy shares its position with the folder's descriptor
  while (const dirent *e = ::readdir(d)) entry(context, e->d_name);
  ::closedir(d);
  return 0;
}

void *posixMmap(void *addr, size_t n, int prot, int flags, int fd, off_t at) {
  return ::mmap(addr, n, prot, flags, fd, at);
}
int posixMunmap(void *addr, size_t n) { return ::munmap(addr, n); }
int posixFlock(int fd, int operation) { return ::flock(fd, operation); }

int64_t posixWallClockMicros() {
  struct timespec ts;
  ::clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

// The local date at `now`, UTC's when the local one cannot be had.
bool posixLocalDay(int64_t now, LocalDay *day) {
  const time_t t = static_cast<time_t>(now);
  if (static_cast<int64_t>(t) != now) return false;
  struct tm local;
  if (!::localtime_r(&t, &local) && !::gmtime_r(&t, &local)) return false;
  day->date = LocalDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
  const int64_t intoDay = int64_t{local.tm_hour} * 3600 + local.tm_min * 60 + local.tm_sec;
  day->secondsToMidnight = 86400 - intoDay;  // a leap second ends the day a second early
  return true;
}

// The date changes at most once a day; the clock is read on every call.
LocalDateCache posixDates;

LocalDate posixToday() { return posixDates.at(static_cast<int64_t>(::time(nullptr)), posixLocalDay, LocalDate{1970, 1, 1}); }

void posixReadPastEnd(const qevDataFile *, int64_t, size_t) {}

constexpr Platform kPosix = {
    posixOpenat,   posixClose,     posixFstat,      posixFstatat,    posixRead,  posixPread,
    posixWrite,    posixPwrite,    posixFtruncate,  posixFsync,      posixRenameat, posixUnlinkat,
    posixListFolder, posixMmap,    posixMunmap,     posixFlock,      posixWallClockMicros, posixToday,
    nullptr,       posixReadPastEnd,
};

}  // namespace

namespace detail {
std::atomic<const Platform *> currentPlatform{&kPosix};
}

const Platform &posixPlatform() { return kPosix; }

const Platform *setPlatform(const Platform *table) {
  return detail::currentPlatform.exchange(table ? table : &kPosix, std::memory_order_acq_rel);
}

}  // namespace qev
