// A pair given as bytes, read as the engine reads its files: the header
// decoded into a data set whose two files lie over the bytes.  The set
// points at the files it holds, so the object stays where it is made.
#ifndef QEVBUILD_PAIR_OVER_BYTES_H
#define QEVBUILD_PAIR_OVER_BYTES_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "format/datafiles.h"
#include "format/reader.h"

namespace qevbuild {

struct PairOverBytes {
  // "bacsi.qev" must hold at least its header (kHeaderSize bytes).
  PairOverBytes(const uint8_t *bacs, size_t bacsSize, const uint8_t *bacsi, size_t bacsiSize)
      : bacsFile(qev::dataFileOver(bacs, bacsSize)), bacsiFile(qev::dataFileOver(bacsi, bacsiSize)) {
    std::memset(&set, 0, sizeof set);
    qev::decodeHeader(bacsi, &set);
    set.bacsHandle = &bacsFile;
    set.bacsiHandle = &bacsiFile;
  }
  PairOverBytes(const PairOverBytes &) = delete;
  PairOverBytes &operator=(const PairOverBytes &) = delete;

  qevDataFile bacsFile, bacsiFile;
  datasetType set;
};

}  // namespace qevbuild

#endif
