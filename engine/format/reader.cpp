#include "reader.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "../platform.h"

namespace qev {

namespace {

// Reads the whole file into heap memory; used when mapping is not possible.
bool readWhole(const Platform &os, int fd, size_t size, qevDataFile *file) {
  uint8_t *buf = static_cast<uint8_t *>(std::malloc(size));
  if (!buf) return false;
  size_t done = 0;
  while (done < size) {
    ssize_t got = os.pread(fd, buf + done, size - done, static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      std::free(buf);
      return false;
    }
    done += static_cast<size_t>(got);
  }
  file->data = buf;
  file->mapped = false;
  return true;
}

}  // namespace

qevDataFile *openDataFile(const char *path) { return openDataFileAt(AT_FDCWD, path); }

qevDataFile *openDataFileAt(int dirfd, const char *path) {
  // Without blocking: a FIFO put where a data file belongs would otherwise
  // wait for a writer, with the engine's lock held.  Only a regular file is
  // read (and for one the flag changes nothing).
  const Platform &os = platform();
  int fd = os.openat(dirfd, path, O_RDONLY | O_CLOEXEC | O_NONBLOCK, 0);
  if (fd < 0) return nullptr;
  struct stat st;
  if (os.fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) {
    os.close(fd);
    return nullptr;
  }
  qevDataFile *file = static_cast<qevDataFile *>(std::calloc(1, sizeof(qevDataFile)));
  if (!file) {
    os.close(fd);
    return nullptr;
  }
  file->size = static_cast<size_t>(st.st_size);
  // A file whose reads the table watches refuses every read at the bounds
  // check, which then asks the table (fileSpan): the reads of every other
  // file pass the same check they always did.
  file->spanLimit = os.checkSpan ? 0 : file->size;
  file->fd = -1;
  if (file->size > 0) {
    void *map = os.mmap(nullptr, file->size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (map != MAP_FAILED) {
      file->data = static_cast<const uint8_t *>(map);
      file->mapped = true;
      file->fd = fd;  // the same file as the mapping, whatever replaces it at its path
      return file;
    } else if (!readWhole(os, fd, file->size, file)) {
      os.close(fd);
      std::free(file);
      return nullptr;
    }
  }
  os.close(fd);  // read whole, or empty: nothing more to read from it
  return file;
}

void closeDataFile(qevDataFile *file) {
  if (!file) return;
  const Platform &os = platform();
  if (file->fd >= 0) os.close(file->fd);
  if (file->data) {
    if (file->mapped)
      os.munmap(const_cast<uint8_t *>(file->data), file->size);
    else
      std::free(const_cast<uint8_t *>(file->data));
  }
  std::free(file);
}

void noteReadPastEnd(const qevDataFile *file, int64_t offset, size_t n) {
  platform().readPastEnd(file, offset, n);
#ifdef QEV_TRACE_CORRUPT
  std::fprintf(stderr, "qevbank: read of %zu bytes at %lld leaves a file of %zu bytes\n", n,
               static_cast<long long>(offset), fileSize(file));
#else
  (void)file;
  (void)offset;
  (void)n;
#endif
}

namespace {

// A read the bounds check refused: past the end, or of a file whose reads
// are watched (spanLimit 0), which the table in use is asked about first.
// A watched file read after its table has gone is read as any other.  Kept
// out of line, so that fileSpan stays the few instructions it always was.
__attribute__((noinline, cold)) const uint8_t *checkedSpan(const qevDataFile *file, int64_t offset, size_t n) {
  if (file && file->spanLimit != file->size && offset >= 0) {
    const Platform &os = platform();
    if ((!os.checkSpan || os.checkSpan(file, offset, n)) && static_cast<uint64_t>(offset) <= file->size &&
        n <= file->size - static_cast<size_t>(offset))
      return n == 0 && !file->data ? reinterpret_cast<const uint8_t *>("") : file->data + offset;
  }
  noteReadPastEnd(file, offset, n);
  return nullptr;
}

}  // namespace

const uint8_t *fileSpan(const qevDataFile *file, int64_t offset, size_t n) {
  if (!file || offset < 0 || static_cast<uint64_t>(offset) > file->spanLimit ||
      n > file->spanLimit - static_cast<size_t>(offset))
    return checkedSpan(file, offset, n);
  if (n == 0) return file->data ? file->data + offset : reinterpret_cast<const uint8_t *>("");
  return file->data + offset;
}

bool readBytes(const qevDataFile *file, int64_t offset, void *dest, size_t n) {
  const uint8_t *p = fileSpan(file, offset, n);
  if (!p) return false;
  if (n) std::memcpy(dest, p, n);
  return true;
}

bool readAside(const qevDataFile *file, int64_t offset, void *dest, size_t n) {
  if (!file || file->fd < 0) return readBytes(file, offset, dest, n);
  if (offset < 0 || static_cast<uint64_t>(offset) > file->size || n > file->size - static_cast<size_t>(offset)) {
    noteReadPastEnd(file, offset, n);
    return false;
  }
  const Platform &os = platform();
  size_t done = 0;
  while (done < n) {
    const ssize_t got = os.pread(file->fd, static_cast<uint8_t *>(dest) + done, n - done,
                                 static_cast<off_t>(offset) + static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    // The file shrank under its mapping: read what the mapping shows.
    if (got <= 0) return readBytes(file, offset, dest, n);
    done += static_cast<size_t>(got);
  }
  return true;
}

bool readLong(const qevDataFile *file, int64_t offset, long *out) {
  const uint8_t *p = fileSpan(file, offset, 4);
  if (!p) return false;
  *out = le32(p);
  return true;
}

}  // namespace qev
