#include "datafiles.h"

#include <cstring>

#include "reader.h"
#include "snapshot.h"

namespace qev {

void decodeHeader(const unsigned char *h, datasetType *set) {
  // Each slot by its offset into its field (in memory validationBuildingLen
  // sits between the longs, so they are placed by name).
#define QEV_DECODE_SLOT(name, offset, bytes, member) set->member = (bytes) == 3 ? le24(h + (offset)) : le32(h + (offset));
  QEV_HEADER_SLOTS(QEV_DECODE_SLOT)
#undef QEV_DECODE_SLOT
}

void closeDatasetFiles(datasetType *set) {
  qevSnapshot *s = set->snapshot;
  set->snapshot = nullptr;
  set->bacsHandle = nullptr;
  set->bacsiHandle = nullptr;
  releaseSnapshot(s);  // the files close with the last reference
}

bool openDatasetFiles(datasetType *set, int dirfd, long *bacsSize, long *bacsiSize) {
  qevDataFile *bacs = openDataFileAt(dirfd, kBacsName);
  if (!bacs) return false;

  long version = 0;
  if (!readLong(bacs, 0, &version) || version < kFirstFormatVersion) {
    closeDataFile(bacs);
    return false;
  }

  qevDataFile *bacsi = openDataFileAt(dirfd, kBacsiName);
  if (!bacsi) {
    closeDataFile(bacs);
    return false;
  }

  const int64_t isize = static_cast<int64_t>(fileSize(bacsi));
  // Stored positions are 32-bit, and sizes are kept in a long (32 bits on
  // armhf): larger files are not data sets.
  bool ok = fileSize(bacs) <= 0x7FFFFFFF && fileSize(bacsi) <= 0x7FFFFFFF;
  if (ok && version >= kSignedFormatVersion) {
    const uint8_t *sig = fileSpan(bacsi, isize - static_cast<int64_t>(kTailSignatureSize), kTailSignatureSize);
    ok = sig && std::memcmp(sig, kTailSignature, kTailSignatureSize) == 0;
  }
  // A "bacsi.qev" too short for its header directory (or, from format 1001,
  // its tail) is not a data set: its pointers would be whatever the slot
  // held before.
  const uint8_t *header = ok ? fileSpan(bacsi, 0, kHeaderSize) : nullptr;
  const uint8_t *tail = nullptr;
  if (header && version >= kTailFormatVersion) tail = fileSpan(bacsi, isize - kTailSize, kTailPointerBytes);
  if (!header || (version >= kTailFormatVersion && !tail)) {
    closeDataFile(bacs);
    closeDataFile(bacsi);
    return false;
  }

  decodeHeader(header, set);
  if (tail) {
    set->crushRec2Pos = le32(tail + kTailExtensionPos);
    set->crushRec2Len = le32(tail + kTailExtensionStride);
    set->ibanCountry = le32(tail + kTailIbanPos);
  } else {
    set->crushRec2Pos = 0;
    set->ibanCountry = 0;
  }
  set->bacsHandle = bacs;
  set->bacsiHandle = bacsi;
  if (!adoptIntoSnapshot(set)) return false;
  // The search index beside the pair is only mapped here; the first search
  // that could use it checks that it belongs to the pair.
  set->snapshot->index = openDataFileAt(dirfd, kSearchIndexFile);
  *bacsSize = static_cast<long>(fileSize(bacs));
  *bacsiSize = static_cast<long>(isize);
  return true;
}

}  // namespace qev
