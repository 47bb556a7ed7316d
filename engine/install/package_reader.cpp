#include "package_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <zlib.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "../platform.h"
#include "data_folder.h"
#include "package_signature.h"
#include "../format/reader.h"
#include "update_files.h"

namespace qev {

namespace {

constexpr size_t kSysTBytes = 16;

// The room the inflate buffer of a chunk has: its size and 1% and 12 bytes,
// as the packer promises.
uLongf inflateRoom(int32_t bufferSize) { return static_cast<uLongf>(bufferSize * 0.01 + bufferSize + 12.0); }

unsigned char *allocateInflateBuffer() {
  return static_cast<unsigned char *>(std::malloc(inflateRoom(static_cast<int32_t>(kMaxChunkBytes))));
}

// Names the engine keeps for itself.
bool engineOwnName(const char *name, size_t len) {
  static const char *const kOwn[] = {kPackageName, kReleaseName, kJournalName, kJournalNewName, kOldReleaseNewName};
  for (const char *own : kOwn)
    if (sameFileName(name, len, own)) return true;
  return fileNameEndsWith(name, len, kStagedSuffix) || fileNameEndsWith(name, len, kBackupSuffix);
}

// Reads the package's fields in order, all or nothing.
struct Cursor {
  const unsigned char *bytes;
  size_t size;
  size_t pos;

  bool atEnd() const { return pos == size; }
  bool has(size_t n) const { return n <= size - pos; }
  bool length(int32_t *out) {
    if (!has(4)) return false;
    *out = le32(bytes + pos);
    pos += 4;
    return true;
  }
  bool skip(size_t n) {
    if (!has(n)) return false;
    pos += n;
    return true;
  }
};

struct Chunk {
  size_t data;  // offset of the compressed bytes
  int32_t compressSize;
  int32_t bufferSize;
};

// The next chunk of an entry; false at its terminator (`*ok` true) or when
// the package is damaged here (`*ok` false).
bool nextChunk(Cursor &c, Chunk *chunk, bool *ok) {
  *ok = false;
  int32_t compressSize = 0, bufferSize = 0;
  if (!c.length(&compressSize)) return false;
  if (compressSize == 0) {
    *ok = true;
    return false;
  }
  if (compressSize < 0 || !c.length(&bufferSize)) return false;
  if (bufferSize < 0 || bufferSize > kMaxChunkBytes ||
      static_cast<int64_t>(bufferSize) > static_cast<int64_t>(compressSize) * kMaxInflateRatio + 64)
    return false;
  chunk->data = c.pos;
  chunk->compressSize = compressSize;
  chunk->bufferSize = bufferSize;
  if (!c.skip(static_cast<size_t>(compressSize))) return false;
  *ok = true;
  return true;
}

// Whether an entry name may be installed: a plain name, not the engine's, not
// twice in the package, and absent from the folder or a regular file there.
bool acceptName(const InstallPlan &plan, int dirfd, const char *name, size_t len, bool *hadOld) {
  if (!plainFileName(name, len) || engineOwnName(name, len)) return false;
  for (int i = 0; i < plan.count; ++i)
    if (sameFileName(name, len, plan.files[i].name)) return false;
  const FolderEntry now = folderEntry(dirfd, name);
  if (now == FolderEntry::Other) return false;
  *hadOld = now == FolderEntry::Regular;
  return true;
}

// Whether the package promises to end with its end marker.
bool promisesEndMarker(const LoadedPackage &pkg) {
  const auto has = [&](size_t at, const char *marker, size_t n) {
    return pkg.size >= at + n && std::memcmp(pkg.bytes + at, marker, n) == 0;
  };
  return has(kEndPromiseOffset, kEndPromise, kEndPromiseBytes) ||
         has(kSignatureMarkerOffset, kSignatureMarker, kSignatureMarkerBytes);
}

// The entries of the package into the plan, checking the structure and the
// size caps without inflating anything.
bool readEntries(Cursor &c, int dirfd, bool endMarkerPromised, InstallPlan *plan) {
  int64_t installBytes = 0;
  for (;;) {
    // The end of the file where an entry would begin ends a package, unless
    // the package promised a marker there: then it was cut short.
    if (c.atEnd()) return !endMarkerPromised;
    int32_t locationLen = 0, nameLen = 0;
    if (!c.length(&locationLen)) return false;
    if (locationLen == 0) return true;
    if (locationLen < 0 || locationLen > static_cast<int32_t>(kMaxNameField) ||
        !c.skip(static_cast<size_t>(locationLen)) || !c.length(&nameLen))
      return false;
    if (nameLen == 0) return true;
    if (nameLen < 0 || nameLen > static_cast<int32_t>(kMaxNameField) || !c.has(static_cast<size_t>(nameLen)))
      return false;
    if (plan->count >= kMaxUpdateEntries) return false;
    PlannedFile &file = plan->files[plan->count];
    const size_t len = static_cast<size_t>(nameLen);
    std::memcpy(file.name, c.bytes + c.pos, len);
    file.name[len] = '\0';
    c.pos += len;
    if (!acceptName(*plan, dirfd, file.name, len, &file.hadOld) || !c.skip(kSysTBytes)) return false;
    file.firstChunk = c.pos;
    file.fromPackage = true;
    ++plan->count;

    int64_t entryBytes = 0;
    Chunk chunk;
    bool ok = true;
    while (nextChunk(c, &chunk, &ok)) {
      entryBytes += chunk.bufferSize;
      installBytes += chunk.bufferSize;
      if (entryBytes > kMaxEntryBytes || installBytes > kMaxInstallBytes) return false;
    }
    if (!ok) return false;
  }
}

// The two data files only make sense together.
bool dataFilesPaired(const InstallPlan &plan) {
  bool bacs = false, bacsi = false;
  for (int i = 0; i < plan.count; ++i) {
    const char *name = plan.files[i].name;
    const size_t len = std::strlen(name);
    const bool isBacs = sameFileName(name, len, "bacs.qev"), isBacsi = sameFileName(name, len, "bacsi.qev");
    // The data set is read under these exact names: on a folder that tells
    // cases apart, "BACS.QEV" would be a third file beside the old pair.
    if ((isBacs && std::strcmp(name, "bacs.qev") != 0) || (isBacsi && std::strcmp(name, "bacsi.qev") != 0))
      return false;
    bacs = bacs || isBacs;
    bacsi = bacsi || isBacsi;
  }
  return bacs == bacsi;
}

bool inflatesExactly(const unsigned char *packed, const Chunk &chunk, unsigned char *buffer) {
  uLongf got = inflateRoom(chunk.bufferSize);
  return uncompress(buffer, &got, packed + chunk.data, static_cast<uLong>(chunk.compressSize)) == Z_OK &&
         got == static_cast<uLongf>(chunk.bufferSize);
}

bool discard(void *, const unsigned char *, size_t) { return true; }

}  // namespace

bool plainFileName(const char *name, size_t len) {
  if (len == 0 || len > kMaxNameField || len + kSuffixBytes > kMaxFileName) return false;
  if (std::memchr(name, '/', len) || std::memchr(name, '\\', len)) return false;
  // Control characters (NUL and the newline that ends a journal line among
  // them) have no place in a file name.
  for (size_t i = 0; i < len; ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (c < 0x20 || c == 0x7f) return false;
  }
  return !(len == 1 && name[0] == '.') && !(len == 2 && name[0] == '.' && name[1] == '.');
}

long loadPackage(int dirfd, LoadedPackage *pkg) {
  *pkg = LoadedPackage{};
  const Platform &os = platform();
  const int fd = os.openat(dirfd, kPackageName, O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0);
  if (fd < 0) return kUpdateNoPackage;
  struct stat st;
  if (os.fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    os.close(fd);
    return kUpdateNoPackage;
  }
  if (st.st_size < 0 || st.st_size > kMaxPackageBytes) {
    os.close(fd);
    return kUpdateDamaged;
  }
  const size_t size = static_cast<size_t>(st.st_size);
  unsigned char *bytes = static_cast<unsigned char *>(std::malloc(size > 0 ? size : 1));
  size_t got = 0;
  while (bytes && got < size) {
    const ssize_t r = os.read(fd, bytes + got, size - got);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    got += static_cast<size_t>(r);
  }
  os.close(fd);
  if (!bytes || got != size) {
    std::free(bytes);
    return kUpdateDamaged;
  }
  pkg->bytes = bytes;
  pkg->size = size;
  return 0;
}

void freePackage(LoadedPackage *pkg) {
  std::free(pkg->bytes);
  *pkg = LoadedPackage{};
}

bool planInstall(const LoadedPackage &pkg, int dirfd, InstallPlan *plan) {
  plan->count = 0;
  if (pkg.size < kPackageHeaderBytes) return false;
  plan->release = le32(pkg.bytes);
  Cursor c{pkg.bytes, pkg.size, kPackageHeaderBytes};
  if (!readEntries(c, dirfd, promisesEndMarker(pkg), plan) || !dataFilesPaired(*plan)) return false;
  // Every chunk must inflate to its size: checked now, so that the install
  // only writes data that is known to be good.
  for (int i = 0; i < plan->count; ++i)
    if (!inflateFile(pkg, plan->files[i], discard, nullptr)) return false;
  return true;
}

bool inflateFile(const LoadedPackage &pkg, const PlannedFile &file,
                 bool (*write)(void *context, const unsigned char *data, size_t n), void *context) {
  if (!file.fromPackage) return false;
  unsigned char *buffer = allocateInflateBuffer();
  if (!buffer) return false;
  Cursor c{pkg.bytes, pkg.size, file.firstChunk};
  Chunk chunk;
  bool ok = true;
  while (nextChunk(c, &chunk, &ok)) {
    if (!inflatesExactly(pkg.bytes, chunk, buffer) ||
        !write(context, buffer, static_cast<size_t>(chunk.bufferSize))) {
      ok = false;
      break;
    }
  }
  std::free(buffer);
  return ok;
}

}  // namespace qev
