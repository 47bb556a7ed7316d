// The engine's limits, in one place.  Each is a buffer size, a cap on what a
// data set or an update package may claim, or a point past which the engine
// stops keeping a decoded copy; each says why it has the value it has.  A
// data file that claims more than a cap is treated as damaged (or read from
// the file without a cache), never trusted.
#ifndef QEV_ENGINE_LIMITS_H
#define QEV_ENGINE_LIMITS_H

#include <cstddef>
#include <cstdint>

#include "qevbank.h"  // the buffer sizes callers see

namespace qev {

// ---- Text -----------------------------------------------------------------

// Working copies of caller texts: 255 characters and a NUL.  Callers keep
// texts within 255 characters; a longer one is cut to this.
constexpr int kTextBuffer = QEV_TEXT_SIZE;
// A comparison key is at most 255 characters, so a destination of this size
// never cuts one.
constexpr size_t kKeySize = QEV_TEXT_SIZE;
// Characters of a key builder's source that are read: the key may grow by a
// few characters (compass words, AND), and 254 leaves room within kKeySize.
constexpr size_t kKeySourceMax = 254;
// Characters of an IBAN the check arithmetic reads: a caller text.
constexpr int kIbanTextMax = QEV_TEXT_MAX;

// ---- Data set ----------------------------------------------------------------

// Open data sets the registry holds at once.
constexpr int kMaxDatasets = 10;
// Records "bacs.qev" may hold, the version record and the end marker
// included.  A record key is the record number, and 100000 is added for a
// record of another data set, so record numbers stop at 99,999: a record
// beyond would be presented under a key that names another record.
constexpr long kMaxRecords = 99999;
// Comparison keys a thread keeps of the records whose keys no search index
// keeps (about 220 bytes each: 0.45 MB a thread that scans without an
// index), so that texts that recur are not built again at every record.
constexpr size_t kRecordKeyMemoEntries = 2048;
// Weight and substitution rows decoded and kept (the published tables have
// about 1,200 and 21); a larger table is read row by row, bounded by the file.
constexpr int64_t kMaxCachedRows = 50000;
// Building-society rows decoded and kept, presented (the published table has
// about 100).
constexpr int64_t kMaxCachedBuildingRows = 20000;
// A card-range table larger than this is scanned from the file on every call
// instead of being decoded and kept (the published one is a few KB).
constexpr size_t kCardTableCacheBytes = 64 * 1024;

// ---- Search ------------------------------------------------------------------

// Failed candidates one step of the match filter examines before it gives
// control back (5 from the search): the caller decides whether to go on.
constexpr long kCandidateBudget = 1000;

// ---- Data update ---------------------------------------------------------------

// A path built from the data directory (254 characters), an entry name (254)
// and a suffix.
constexpr size_t kUpdatePathSize = 512;
// Files one package may install: the data set is two, the release record is
// written by the engine; anything more is a damaged or hostile package.
constexpr int kMaxUpdateEntries = 64;
// A chunk never inflates to more than this: the packer cuts files into chunks
// of at most 1 MiB (its default and its cap), so a larger claim is a damaged
// package.  It also bounds the one inflate buffer an install holds.
constexpr int64_t kMaxChunkBytes = 1024 * 1024;
// Deflate's best ratio is a little over 1000 to 1: a chunk that claims more
// output for its input is damaged, and is refused before any allocation.
constexpr int64_t kMaxInflateRatio = 1032;
// One file of a package, inflated: the real data files are a few MB, so this
// leaves a wide margin while a package of chunks of zeros (a decompression
// bomb) is refused before it fills the disk.
constexpr int64_t kMaxEntryBytes = 256 * 1024 * 1024;
// All files of a package, inflated: at most the two data files at the entry
// cap, so an install never needs more than this much free space.
constexpr int64_t kMaxInstallBytes = 512 * 1024 * 1024;
// An update package on disk: it is read whole into memory to be checked before
// anything changes; the real package is a few MB, and a package never needs
// to be larger than what it inflates to.
constexpr int64_t kMaxPackageBytes = 256 * 1024 * 1024;
// The journal of an install: a state line and one line a file (a flag and a
// name of at most 254 characters) for every entry and the release record.
constexpr size_t kMaxJournalBytes = 64 + (kMaxUpdateEntries + 1) * 260;

}  // namespace qev

#endif
