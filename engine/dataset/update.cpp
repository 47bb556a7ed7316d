#include "update.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "../engine_limits.h"
#include "lock.h"
#include "qevbank.h"
#include "reader.h"
#include "registry.h"

namespace qev {

int updateStopBeforeStep = 0;
int updateFailWriteAt = 0;
int updateWriteCalls = 0;

namespace {

// Whether the test hook fails this file operation.
bool injectedFailure() {
  if (updateFailWriteAt == 0 || ++updateWriteCalls != updateFailWriteAt) return false;
  errno = EIO;
  return true;
}

int openForWriting(const char *path) {
  return injectedFailure() ? -1 : ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}
int syncFile(int fd) { return injectedFailure() ? -1 : ::fsync(fd); }
int closeFile(int fd) {
  const int r = ::close(fd);
  return injectedFailure() ? -1 : r;
}
int renameFile(const char *from, const char *to) { return injectedFailure() ? -1 : std::rename(from, to); }

constexpr size_t kPathSize = kUpdatePathSize;
constexpr long kNameField = 254;  // names are held in 255-character fields
constexpr size_t kHeaderBytes = 268;
constexpr size_t kSysTBytes = 16;
// kMaxChunkBytes and kMaxInflateRatio (engine_limits.h) bound what a chunk may
// claim.
constexpr int kMaxEntries = kMaxUpdateEntries;

bool joinPath(char *out, const char *dir, const char *name, const char *suffix = "") {
  const int n = std::snprintf(out, kPathSize, "%s%s%s", dir, name, suffix);
  return n > 0 && static_cast<size_t>(n) < kPathSize;
}

bool fileExists(const char *path) {
  struct stat st;
  return ::stat(path, &st) == 0;
}

// Whether a name from a package stays inside the data directory.
bool safeEntryName(const char *name, size_t len) {
  if (len == 0 || std::memchr(name, '\0', len) || name[0] == '/' || name[0] == '\\') return false;
  for (size_t start = 0; start <= len;) {
    size_t end = start;
    while (end < len && name[end] != '/' && name[end] != '\\') ++end;
    if (end - start == 2 && name[start] == '.' && name[start + 1] == '.') return false;
    if (end == start) return false;  // an empty step: "a//b" or a trailing "/"
    start = end + 1;
  }
  return true;
}

bool writeAll(int fd, const void *data, size_t n) {
  const char *p = static_cast<const char *>(data);
  while (n > 0) {
    ssize_t w = injectedFailure() ? -1 : ::write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// Writes a whole small file durably: beside its target, then renamed.
bool writeFileAtomically(const char *path, const void *data, size_t n) {
  char tmp[kPathSize];
  if (!joinPath(tmp, path, "", ".new")) return false;
  int fd = openForWriting(tmp);
  if (fd < 0) return false;
  const bool ok = writeAll(fd, data, n) && syncFile(fd) == 0;
  if (closeFile(fd) != 0 || !ok || renameFile(tmp, path) != 0) {
    std::remove(tmp);
    return false;
  }
  return true;
}

void storeLE32(unsigned char *p, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(u >> (8 * i));
}

bool recordRelease(const char *dir, int32_t release) {
  char path[kPathSize];
  unsigned char bytes[4];
  storeLE32(bytes, release);
  return joinPath(path, dir, kReleaseName) && writeFileAtomically(path, bytes, 4);
}

// Reads from the package, all or nothing.
struct Package {
  FILE *file;
  int64_t size;
  int64_t pos;

  bool read(void *dest, size_t n) {
    if (n == 0) return true;
    if (static_cast<int64_t>(n) > size - pos || std::fread(dest, 1, n, file) != n) return false;
    pos += static_cast<int64_t>(n);
    return true;
  }
  // A length field; the end of the file where a length is expected counts as 0.
  bool length(int32_t *out) {
    unsigned char b[4];
    if (pos == size) {
      *out = 0;
      return true;
    }
    if (!read(b, 4)) return false;
    *out = le32(b);
    return true;
  }
  bool skip(int64_t n) {
    if (n < 0 || n > size - pos || std::fseek(file, static_cast<long>(n), SEEK_CUR) != 0) return false;
    pos += n;
    return true;
  }
  int64_t left() const { return size - pos; }
};

// One file of the package written beside its target.
struct StagedEntry {
  char name[kNameField + 1];
};

// The journal: the release and the names of the staged entries, one a line.
bool writeJournal(const char *dir, int32_t release, const StagedEntry *entries, int count) {
  char text[(kNameField + 2) * kMaxEntries + 32];
  int n = std::snprintf(text, sizeof text, "%ld\n", static_cast<long>(release));
  for (int i = 0; i < count; ++i) n += std::snprintf(text + n, sizeof text - static_cast<size_t>(n), "%s\n", entries[i].name);
  char path[kPathSize];
  return joinPath(path, dir, kJournalName) && writeFileAtomically(path, text, static_cast<size_t>(n));
}

bool stopHere(int *step) { return updateStopBeforeStep != 0 && ++*step == updateStopBeforeStep; }

// Moves the staged files of a committed install into place, records the
// release and removes the journal.  Each step can be repeated, so an
// install stopped anywhere here is finished by running this again.
bool commitInstall(const char *dir, int32_t release, const StagedEntry *entries, int count, int *step) {
  for (int i = 0; i < count; ++i) {
    char staged[kPathSize], target[kPathSize];
    if (!joinPath(staged, dir, entries[i].name, kStagedSuffix) || !joinPath(target, dir, entries[i].name)) return false;
    if (stopHere(step)) return false;
    if (fileExists(staged) && renameFile(staged, target) != 0) return false;
  }
  if (stopHere(step)) return false;
  // The journal stays until the release is recorded, so that a release
  // record that cannot be written now is written by the next load.
  if (!recordRelease(dir, release)) return false;
  if (stopHere(step)) return false;
  char journal[kPathSize];
  if (joinPath(journal, dir, kJournalName)) std::remove(journal);
  return true;
}

// Inflates the chunks of one entry into `out` (or reads past them when `out`
// is -1).  False when the package is damaged here.
bool copyChunks(Package &pkg, int out) {
  for (;;) {
    int32_t compressSize = 0, bufferSize = 0;
    if (!pkg.length(&compressSize)) return false;
    if (compressSize == 0) return true;
    if (compressSize < 0 || compressSize > pkg.left() - 4 || !pkg.length(&bufferSize)) return false;
    if (bufferSize < 0 || bufferSize > kMaxChunkBytes ||
        static_cast<int64_t>(bufferSize) > static_cast<int64_t>(compressSize) * kMaxInflateRatio + 64)
      return false;
    unsigned char *packed = static_cast<unsigned char *>(std::malloc(static_cast<size_t>(compressSize) + 1));
    // Room for the data and 1% and 12 bytes, as the packer promises.
    const uLongf room = static_cast<uLongf>(bufferSize * 0.01 + bufferSize + 12.0);
    unsigned char *data = static_cast<unsigned char *>(std::malloc(room));
    bool ok = packed && data && pkg.read(packed, static_cast<size_t>(compressSize));
    if (ok) {
      uLongf got = room;
      ok = uncompress(data, &got, packed, static_cast<uLong>(compressSize)) == Z_OK &&
           got == static_cast<uLongf>(bufferSize);
      if (ok && out >= 0) ok = writeAll(out, data, static_cast<size_t>(bufferSize));
    }
    std::free(packed);
    std::free(data);
    if (!ok) return false;
  }
}

// Unpacks every entry of the package beside its target.  False, with every
// staged file removed, when the package is damaged or a file cannot be
// written.
bool stageEntries(Package &pkg, const char *dir, StagedEntry *entries, int *count) {
  for (;;) {
    int32_t locationLen = 0, nameLen = 0;
    if (!pkg.length(&locationLen)) return false;
    if (locationLen == 0) return true;
    if (locationLen < 0 || !pkg.skip(locationLen) || !pkg.length(&nameLen)) return false;
    if (nameLen == 0) return true;
    if (nameLen < 0 || nameLen > pkg.left()) return false;
    char name[kNameField + 1] = {};
    const bool nameFits = locationLen <= kNameField && nameLen <= kNameField;
    if (nameFits) {
      if (!pkg.read(name, static_cast<size_t>(nameLen))) return false;
    } else if (!pkg.skip(nameLen)) {
      return false;
    }
    if (!pkg.skip(kSysTBytes)) return false;

    // Names that would leave the data directory, or do not fit their field,
    // are read past and not written.
    const bool writable = nameFits && safeEntryName(name, static_cast<size_t>(nameLen));
    int out = -1;
    char staged[kPathSize];
    if (writable) {
      if (*count >= kMaxEntries || !joinPath(staged, dir, name, kStagedSuffix)) return false;
      out = openForWriting(staged);
      if (out < 0) return false;
      std::memcpy(entries[*count].name, name, sizeof name);
      ++*count;  // counted now so that a failure below removes it
    }
    const bool ok = copyChunks(pkg, out);
    if (out >= 0) {
      // Closed even when the sync fails, so that no descriptor is left open.
      const bool synced = syncFile(out) == 0;
      if (closeFile(out) != 0 || !synced) return false;
    }
    if (!ok) return false;
  }
}

void removeStaged(const char *dir, const StagedEntry *entries, int count) {
  for (int i = 0; i < count; ++i) {
    char staged[kPathSize];
    if (joinPath(staged, dir, entries[i].name, kStagedSuffix)) std::remove(staged);
  }
}

}  // namespace

long needDataUpdate(long newVersion, long rollBack) {
  finishInterruptedInstall(VQDir);
  char path[kPathSize];
  if (!joinPath(path, VQDir, kReleaseName)) return 1;
  FILE *f = std::fopen(path, "rb");
  if (!f) return 1;
  unsigned char b[4];
  const bool whole = std::fread(b, 1, 4, f) == 4;
  std::fclose(f);
  if (!whole) return 1;  // a release record too short to hold a release: none installed
  const long curVersion = le32(b);
  if (curVersion < newVersion) return 1;
  if (rollBack == 1 && curVersion != newVersion) return 1;
  return 0;
}

long applyUpdate() {
  char dir[sizeof VQDir];
  std::memcpy(dir, VQDir, sizeof dir);
  finishInterruptedInstall(dir);
  char path[kPathSize];
  if (!joinPath(path, dir, kPackageName)) return -1;
  FILE *file = std::fopen(path, "rb");
  if (!file) return -1;
  struct stat st;
  if (::fstat(fileno(file), &st) != 0) {
    std::fclose(file);
    return -1;
  }
  closeDataInternal();

  Package pkg{file, static_cast<int64_t>(st.st_size), 0};
  unsigned char start[4 + kHeaderBytes];
  StagedEntry entries[kMaxEntries];
  int count = 0;
  bool ok = pkg.read(start, sizeof start) && stageEntries(pkg, dir, entries, &count);
  std::fclose(file);
  const int32_t release = le32(start);
  if (!ok) {
    removeStaged(dir, entries, count);
    return kUpdateDamaged;
  }
  // Commit: once the journal is written the install happens, now or at the
  // next load if this process dies on the way.
  int step = 0;
  if (stopHere(&step)) return 1;
  if (!writeJournal(dir, release, entries, count)) {
    removeStaged(dir, entries, count);
    return kUpdateDamaged;
  }
  commitInstall(dir, release, entries, count, &step);
  return 1;
}

void finishInterruptedInstall(const char *dir) {
  char path[kPathSize];
  if (!joinPath(path, dir, kJournalName)) return;
  FILE *f = std::fopen(path, "rb");
  if (!f) return;
  StagedEntry entries[kMaxEntries];
  int count = 0;
  char line[kNameField + 4];
  long release = 0;
  bool ok = std::fgets(line, sizeof line, f) != nullptr;
  if (ok) release = std::strtol(line, nullptr, 10);
  while (ok && count < kMaxEntries && std::fgets(line, sizeof line, f)) {
    size_t n = std::strlen(line);
    if (n > 0 && line[n - 1] == '\n') line[--n] = '\0';
    if (!safeEntryName(line, n)) continue;
    std::memcpy(entries[count].name, line, n + 1);
    ++count;
  }
  std::fclose(f);
  int step = 0;
  const int saved = updateStopBeforeStep;
  updateStopBeforeStep = 0;
  if (ok) commitInstall(dir, static_cast<int32_t>(release), entries, count, &step);
  updateStopBeforeStep = saved;
}

}  // namespace qev

extern "C" {

QEV_API long NeedDataUpdate(long newVersion, long rollBack) {
  qev::EngineLock lock;
  return qev::needDataUpdate(newVersion, rollBack);
}

QEV_API long nativeApplyUpdate(void) {
  qev::EngineLock lock;
  return qev::applyUpdate();
}

}  // extern "C"
