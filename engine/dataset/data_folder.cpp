#include "data_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "reader.h"
#include "update_files.h"

namespace qev {

int openDataFolder(const char *dir, size_t cap) {
  char path[4096];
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
  return ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

FolderEntry folderEntry(int dirfd, const char *name) {
  struct stat st;
  if (::fstatat(dirfd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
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
  return len >= n && sameFileName(name + len - n, n, suffix);
}

long readSmallFile(int dirfd, const char *name, unsigned char *buf, size_t cap, bool *longer) {
  *longer = false;
  const int fd = ::openat(dirfd, name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st;
  long got = -1;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    size_t n = 0;
    while (n < cap) {
      const ssize_t r = ::read(fd, buf + n, cap - n);
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) break;
      if (r == 0) {
        got = static_cast<long>(n);
        break;
      }
      n += static_cast<size_t>(r);
    }
    if (n == cap) {
      got = static_cast<long>(n);
      *longer = st.st_size > static_cast<off_t>(cap);
    }
  }
  ::close(fd);
  return got;
}

bool readRecordedRelease(int dirfd, int32_t *release) {
  unsigned char b[4];
  bool longer = false;
  if (readSmallFile(dirfd, kReleaseName, b, sizeof b, &longer) != 4) return false;
  *release = le32(b);
  return true;
}

}  // namespace qev
