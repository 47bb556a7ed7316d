// The data folder of an update, opened once: every file operation of an
// install is relative to its descriptor, so no path through a linked folder
// is followed, and reads of the engine's own small files never block on a
// FIFO or follow a link.
#ifndef QEV_INSTALL_DATA_FOLDER_H
#define QEV_INSTALL_DATA_FOLDER_H

#include <cstddef>
#include <cstdint>

namespace qev {

// Opens the folder named by the first `cap` bytes (at most) of `dir`, which
// ends with "/" as the data directory must; an empty name is the working
// folder.  -1 when it cannot be opened or lacks its closing "/".
int openDataFolder(const char *dir, size_t cap);

enum class FolderEntry { Absent, Regular, Other };
// What `name` is in the folder, without following a link: a link, a folder,
// a FIFO or a name that cannot be examined is Other.
FolderEntry folderEntry(int dirfd, const char *name);

// Names compared as the folder may compare them: shared storage ignores the
// case of ASCII letters.  `b` is a NUL-terminated name.
bool sameFileName(const char *a, size_t alen, const char *b);
bool fileNameEndsWith(const char *name, size_t len, const char *suffix);

// Reads the regular file `name` of the folder into `buf`, at most `cap`
// bytes; returns the bytes read, or -1 when the file is absent, is not a
// regular file or cannot be read.  `*longer` tells whether it holds more.
long readSmallFile(int dirfd, const char *name, unsigned char *buf, size_t cap, bool *longer);

// The release recorded in "vqrelease.qev"; false when there is none (no
// record, or one too short to hold a release).
bool readRecordedRelease(int dirfd, int32_t *release);

// The release the folder's pair was compiled as (its pair stamp, format.h);
// false when the pair carries none (or a release of 0), or is not a pair.
bool readStampedRelease(int dirfd, int32_t *release);

}  // namespace qev

#endif
