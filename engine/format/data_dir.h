// The data directory as the host left it in VQDir.
//
// VQDir is a char[255] that hosts may write directly, so it may be filled to
// its last byte with no terminator.  Whoever reads it goes through these
// functions, which never look past its 255 bytes.  The directory is at most
// kDataDirMax characters: a longer (unterminated) one is cut there, as
// SetDataPath cuts a longer path.
#ifndef QEV_FORMAT_DATA_DIR_H
#define QEV_FORMAT_DATA_DIR_H

#include <cstddef>

#include "qevbank.h"

namespace qev {

constexpr size_t kDataDirMax = sizeof VQDir - 1;  // 254 characters

// Characters of the data directory: those of VQDir before its terminator,
// at most kDataDirMax.
size_t dataDirLength();

// Copies the data directory, terminated, into out[cap]. False when it does
// not fit (out then holds ""); a buffer of sizeof VQDir always fits it.
bool copyDataDir(char *out, size_t cap);

}  // namespace qev

#endif
