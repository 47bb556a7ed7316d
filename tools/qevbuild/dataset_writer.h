// Assembling a data-set pair, "bacs.qev" and "bacsi.qev", from branch records
// and tables, and writing it to a folder.
#ifndef QEVBUILD_DATASET_WRITER_H
#define QEVBUILD_DATASET_WRITER_H

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "format/format.h"
#include "engine_limits.h"
#include "notes.h"
#include "record_writer.h"

namespace qevbuild {

// Byte offsets of the header directory of "bacsi.qev" (QEV_HEADER_SLOTS).
#define QEVBUILD_SLOT(name, offset, bytes, member) k##name = offset,
enum HeaderSlot : int { QEV_HEADER_SLOTS(QEVBUILD_SLOT) };
#undef QEVBUILD_SLOT
constexpr size_t kHeaderBytes = qev::kHeaderSize;
using qev::kDirectIndexBytes;
constexpr size_t kTailBytes = qev::kTailSize;
using qev::kEndMarkerSortCode;
// Branch records a data set can hold: every record number, the version
// record and the end marker included, must be a record key.
constexpr size_t kMaxBranchRecords = static_cast<size_t>(qev::kMaxRecords) - 2;
// The long that sort codes without a four-digit prefix read.
using qev::kNoPrefixOffset;

// The values of the header directory, by slot.
struct HeaderDirectory {
  std::array<int32_t, qev::kHeaderLongs> longs{};  // offsets 0..92, index = offset / 4
  int32_t validationBuildingLen = 0;
  int32_t validationBINRanges = 0;

  void set(HeaderSlot slot, int32_t value);
};

// A table of "bacsi.qev": its bytes, and how the header (or tail) points at
// it once the writer has placed it.  `locate` receives the table's byte
// offset; it may be empty for a table nothing points at.
struct PlacedTable {
  std::vector<uint8_t> bytes;
  // Header slots that receive the table's position: its slot number from 1
  // in units of rowSize ((offset / rowSize) + 1, the table then starting on
  // a whole slot), its byte position from 1 (rowSize 1), or its byte offset
  // (rowSize 0).
  struct Pointer {
    HeaderSlot slot;
    size_t rowSize;
  };
  std::vector<Pointer> pointers;
  bool ibanCountry = false;  // the tail's IBAN pointer (byte position from 1) names this table
};

struct DatasetSource {
  int32_t formatVersion = 2000;
  std::vector<BranchRecord> branches;  // sorted by sort code when built
  bool withExtension = true;           // extension area (format 1001 and later)
  int32_t extensionStride = static_cast<int32_t>(kExtensionSize);  // bytes per record in the extension area
  HeaderDirectory header;              // table pointers
  int32_t ibanCountry = 0;             // tail: IBAN table position from 1
  // Tables placed after the direct index, in order; each is appended as it
  // stands, its pointers are filled in, and its byte offset is reported in
  // DatasetImage::tablePositions.
  std::vector<PlacedTable> tables;
  // The release the pair is compiled as, stamped into the tail (0: none
  // given); the stamp also carries the digest of both files (pair_stamp.h).
  int32_t release = 0;
};

struct DatasetImage {
  std::vector<uint8_t> bacs, bacsi;
  std::vector<size_t> tablePositions;  // byte offset of each source table
  std::vector<Note> notes;             // what the writer wants the publisher to know
};

// Builds the two files.  Records are sorted by sort code; record 1 carries the
// format version and an end-marker record closes the file.  Fails with a
// reason in *error (record number, field and rule) and builds nothing.
bool buildDataset(const DatasetSource &source, DatasetImage *image, std::string *error);

// Writes the pair into `dir`: each file is written beside its target and
// renamed into place only when both are complete.
bool writeDataset(const DatasetImage &image, const std::string &dir, std::string *error);

}  // namespace qevbuild

#endif
