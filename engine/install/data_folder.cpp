/*
 * Finds the data folder and answers questions about its entries: what a name is, whether two names
 * match, what a short file holds, and which release is recorded or stamped there. openDataFolder
 * gives the descriptor that the lookups and reads then take with a bare file name. System calls go
 * through platform(), and failures come back as return values. The reading functions close what
 * they open, while the folder's descriptor is left to the caller.
 */
#include "data_folder.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "../format/datafiles.h"
#include "../format/format.h"
#include "../format/reader.h"
#include "../platform.h"
#include "update_files.h"

namespace qev {

int openDataFolder(const char *dir, size_t cap) {
  char path[4096];
  // Bounded by cap, so dir needs no NUL within its first cap bytes.
  const size_t n = strnlen(dir, cap);
  // A name cut short would name another folder.
  if (n >= sizeof path) return -1;
  std::memcpy(path, dir, n);
  path[n] = '\0';
  if (n == 0) std::strcpy(path, ".");
  // The data set is opened from the folder name and a file name joined as
  // they stand, so a name without its closing "/" does not name the folder
  // that the data set is read from: an update must not go there either.
  else if (path[n - 1] != '/') return -1;
  return platform().openat(AT_FDCWD, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
}

FolderEntry folderEntry(int dirfd, const char *name) {
  struct stat st;
  // Only ENOENT proves the name is free; any other error gives Other, so callers do not treat an
  // unreadable entry as absent.
  if (platform().fstatat(dirfd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
    return errno == ENOENT ? FolderEntry::Absent : FolderEntry::Other;
  return S_ISREG(st.st_mode) ? FolderEntry::Regular : FolderEntry::Other;
}

bool sameFileName(const char *a, size_t alen, const char *b) {
  if (alen != std::strlen(b)) return false;
  for (size_t i = 0; i < alen; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

bool fileNameEndsWith(const char *name, size_t len, const char *suffix) {
  const size_t n = std::strlen(suffix);
  // The length test keeps name + len - n from pointing before the name: "ab.txt" against ".TXT"
  // compares from offset 2 and matches.
  return len >= n && sameFileName(name + len - n, n, suffix);
}

long readSmallFile(int dirfd, const char *name, unsigned char *buf, size_t cap, bool *longer) {
  *longer = false;
  const Platform &os = platform();
  // With O_NONBLOCK, opening a FIFO returns at once instead of waiting for a writer; fstat then
  // rejects it.
  const int fd = os.openat(dirfd, name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, 0);
  if (fd < 0) return -1;
  struct stat st;
  long got = -1;
  if (os.fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    size_t n = 0;
    // got stays -1 until end of file or a full buffer, so an error after a partial read still
    // reports failure.
    while (n < cap) {
      const ssize_t r = os.read(fd, buf + n, cap - n);
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) break;
      if (r == 0) {
        got = static_cast<long>(n);
        break;
      }
      n += static_cast<size_t>(r);
    }
    // A full buffer ends the loop before end of file is seen, so the size decides: with cap 4, a
    // 5-byte file is longer, a 4-byte one is not.
    if (n == cap) {
      got = static_cast<long>(n);
      *longer = st.st_size > static_cast<off_t>(cap);
    }
  }
  os.close(fd);
  return got;
}

namespace {

// `n` bytes at `at` of the regular file `name` of the folder; *size its size.
bool readAt(int dirfd, const char *name, int64_t at, unsigned char *buf, size_t n, int64_t *size) {
  const Platform &os = platform();
  const int fd = os.openat(dirfd, name, O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0);
  if (fd < 0) return false;
  struct stat st;
  bool ok = os.fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (ok) *size = st.st_size;
  // For a 100-byte file, -16 becomes 84; an offset reaching before the start stays negative and is
  // refused below.
  if (ok && at < 0) at += st.st_size;  // from the end
  ok = ok && at >= 0 && at + static_cast<int64_t>(n) <= st.st_size;
  size_t done = 0;
  while (ok && done < n) {
    const ssize_t r = os.pread(fd, buf + done, n - done, static_cast<off_t>(at) + static_cast<off_t>(done));
    if (r < 0 && errno == EINTR) continue;
    // End of file here means the file shrank after fstat, which counts as failure.
    ok = r > 0;
    if (ok) done += static_cast<size_t>(r);
  }
  os.close(fd);
  return ok;
}

}  // namespace

bool readStampedRelease(int dirfd, int32_t *release) {
  unsigned char version[4], stamp[kStampBytes];
  int64_t size = 0;
  // An older format is turned away before its last bytes could be taken for a stamp.
  if (!readAt(dirfd, kBacsName, 0, version, sizeof version, &size) || le32(version) < kTailFormatVersion) return false;
  if (!readAt(dirfd, kBacsiName, -kTailSize + static_cast<int64_t>(kTailStampAt), stamp, sizeof stamp, &size))
    return false;
  if (std::memcmp(stamp, kStampMarker, kStampMarkerBytes) != 0) return false;
  *release = le32(stamp + kStampReleaseAt);
  return *release != 0;
}

bool readRecordedRelease(int dirfd, int32_t *release) {
  unsigned char b[4];
  bool longer = false;
  // A longer file passes too: only its first four bytes count, low byte first as stageFile writes
  // them, so 1, 2, 0, 0 is release 513.
  if (readSmallFile(dirfd, kReleaseName, b, sizeof b, &longer) != 4) return false;
  *release = le32(b);
  return true;
}

}  // namespace qev
