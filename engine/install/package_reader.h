// Reading an update package: the whole file into memory, then one pass over
// its bytes that writes nothing and checks everything an install relies on,
// giving the plan of the files to write.
//
// A package is damaged, and nothing of it is installed, when it ends inside
// an entry (the end of the file counts as the end of the package only where
// the next entry would begin), when an entry's name is not a plain file name
// the engine may write, when a chunk breaks a cap of engine_limits.h or does
// not inflate to exactly its size, or when it carries only one of the two
// data files.
#ifndef QEV_INSTALL_PACKAGE_READER_H
#define QEV_INSTALL_PACKAGE_READER_H

#include <cstddef>
#include <cstdint>

#include "../engine_limits.h"

namespace qev {

constexpr size_t kPackageHeaderBytes = 4 + 268;  // the release and the header
constexpr size_t kMaxNameField = 254;            // names are held in 255-character fields


struct LoadedPackage {
  unsigned char *bytes = nullptr;
  size_t size = 0;
};

// Reads "update.tmp" of the folder into memory.  0, kUpdateNoPackage when it
// cannot be opened or is not a regular file, kUpdateDamaged when it is
// larger than kMaxPackageBytes or cannot be read or held.
long loadPackage(int dirfd, LoadedPackage *pkg);
void freePackage(LoadedPackage *pkg);

struct PlannedFile {
  char name[kMaxNameField + 1];
  size_t firstChunk = 0;  // offset of the first chunk header in the package
  bool hadOld = false;    // a regular file of this name is replaced
  bool remove = false;    // the file is removed, not replaced (hadOld is then true)
  bool fromPackage = true;  // false for the release record the engine writes
  // Bytes written as they are instead of inflated chunks (files a tool
  // writes whole); null for the release record and package entries.
  const unsigned char *data = nullptr;
  size_t dataSize = 0;
};

struct InstallPlan {
  int32_t release = 0;
  int count = 0;
  PlannedFile files[kMaxUpdateEntries + 1];  // the entries and the release record
};

// Parses and checks a loaded package against the folder: true with the
// plan, false when the package is damaged.
bool planInstall(const LoadedPackage &pkg, int dirfd, InstallPlan *plan);

// A name the install may create in the data folder: 1 to 254 bytes leaving
// room for a suffix, no '/', '\\' or NUL, not "." or "..".
bool plainFileName(const char *name, size_t len);

// Inflates the chunks of a planned file one by one, handing each to
// `write`; false when `write` fails or memory cannot be had.  The chunks
// were checked by planInstall.
bool inflateFile(const LoadedPackage &pkg, const PlannedFile &file,
                 bool (*write)(void *context, const unsigned char *data, size_t n), void *context);

}  // namespace qev

#endif
