// The reader layer: the only code that opens and reads the data files.
//
// A data file is mapped read-only (or, where mapping is impossible, held in
// memory).  Every read names an absolute offset and a length and is
// all-or-nothing: a read that would leave the file copies nothing, leaves the
// destination as it was and reports failure through noteReadPastEnd, the one
// path by which corrupt data is met (it reports to the platform table,
// ../platform.h, which may also fail chosen reads of the files it watches).
#ifndef QEV_FORMAT_READER_H
#define QEV_FORMAT_READER_H

#include <cstddef>
#include <cstdint>

#include "qevbank.h"
#include "records.h"

struct qevDataFile {
  const uint8_t *data;  // null for an empty file
  size_t size;
  size_t spanLimit;     // what reads are checked against: size, or 0 while the platform watches them
  bool mapped;          // data is an mmap'd region (else heap memory)
  int fd;               // of the mapped file, kept for readAside; -1 for none
};

namespace qev {

// Opens `path` (relative to the folder `dirfd`, or the working folder with
// AT_FDCWD) for reading; null when it cannot be opened.
qevDataFile *openDataFileAt(int dirfd, const char *path);
qevDataFile *openDataFile(const char *path);
void closeDataFile(qevDataFile *file);

inline size_t fileSize(const qevDataFile *file) { return file ? file->size : 0; }

// Points at `n` bytes from `offset`, or null (and a note) when they are not
// all inside the file.  Offsets are signed so that a negative pointer read
// from a corrupt header is refused, not wrapped.
const uint8_t *fileSpan(const qevDataFile *file, int64_t offset, size_t n);

// Copies `n` bytes from `offset` into `dest`; false (dest untouched) when they
// are not all inside the file.
bool readBytes(const qevDataFile *file, int64_t offset, void *dest, size_t n);

// Copies `n` bytes from `offset` into `dest` without mapping them into the
// process (read from the file the mapping shows, where there is one): for
// a few scattered bytes, each of which would otherwise bring in the pages
// around it.  False when they are not all inside the file.
bool readAside(const qevDataFile *file, int64_t offset, void *dest, size_t n);

// Reads one little-endian long; false (out untouched) past the end.
bool readLong(const qevDataFile *file, int64_t offset, long *out);

// The one place a read that would leave a file is reported: to the
// platform table's readPastEnd; a build with QEV_TRACE_CORRUPT also prints
// where they happen.
void noteReadPastEnd(const qevDataFile *file, int64_t offset, size_t n);

// A file over `n` bytes held by the caller (not opened, never closed), read
// as an opened file is.
inline qevDataFile dataFileOver(const uint8_t *bytes, size_t n) {
  return qevDataFile{n ? bytes : nullptr, n, n, false, -1};
}

// Little-endian decoding, byte by byte, right on any host.
inline int32_t le32(const uint8_t *p) {
  uint32_t u = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
               (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
  return static_cast<int32_t>(u);
}
inline int16_t le16(const uint8_t *p) {
  uint16_t u = static_cast<uint16_t>(p[0] | (p[1] << 8));
  return static_cast<int16_t>(u);
}
// Three bytes into the low bytes of a 32-bit field, the top byte zero.
inline int32_t le24(const uint8_t *p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                              (static_cast<uint32_t>(p[2]) << 16));
}

}  // namespace qev

#endif
