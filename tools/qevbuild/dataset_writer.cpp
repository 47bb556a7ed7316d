/*
 * Lays a data set out in memory as the bytes of "bacs.qev" and "bacsi.qev", then installs the pair
 * in a folder. Data flows one way: the source's branches are copied and sorted, and that one order
 * gives the record numbers which the records, the direct index and the extension area all share.
 * Tables are placed next, because the header's pointers are known only once each table has its
 * offset. The header then goes over the start of the index, and the tail and its stamp come last.
 * A caller builds first and hands the finished image to the writing step.
 */
#include "dataset_writer.h"


#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "format/datafiles.h"
#include "install/install.h"
#include "install/update_files.h"
#include "engine_limits.h"
#include "pair_stamp.h"

namespace qevbuild {

// A slot's value is its own byte offset, so a slot at offset 8 lands in longs[2]. The two
// validation slots are kept apart because they are not read from that array when the header is
// written.
void HeaderDirectory::set(HeaderSlot slot, int32_t value) {
  if (slot == kValidationBuildingLen)
    validationBuildingLen = value;
  else if (slot == kValidationBINRanges)
    validationBINRanges = value;
  else
    longs[static_cast<size_t>(slot) / 4] = value;
}

namespace {

// Drops the last two digits: 401276 gives 4012, and 000000 to 000099 give 0, which stands for no
// prefix.
int32_t prefixOf(int32_t sortCode) { return sortCode / 100; }

// The direct index: for each four-digit prefix the first record number that
// carries it.  The value read for sort codes without a prefix shares bytes
// with the entries of 0100 and 0101, so it is written only when those are
// empty.
void writeDirectIndex(const std::vector<BranchRecord> &sorted, DatasetImage *image) {
  // `sorted` must be in sort-code order, or the first record met for a prefix would not be its
  // lowest. The index area must still be zero, since zero bytes mean an empty entry.
  std::vector<uint8_t> &out = image->bacsi;
  int32_t firstNoPrefix = 0;
  for (size_t i = 0; i < sorted.size(); ++i) {
    const int32_t recNo = static_cast<int32_t>(i) + 2;  // record 1 is the version record
    const int32_t p = prefixOf(sorted[i].sortCode);
    if (p == 0) {
      if (!firstNoPrefix) firstNoPrefix = recNo;
      continue;
    }
    uint8_t *entry = &out[static_cast<size_t>(p - 1) * qev::kDirectIndexEntry];
    // Only an empty entry is filled, so later branches of the same prefix leave the first record
    // number standing. Record numbers start at 2 here, so a filled entry is never all zero.
    if (!entry[0] && !entry[1] && !entry[2] && !entry[3]) putLE32(entry, recNo);
  }
  // The entries of blocks 0100 and 0101, which the long at kNoPrefixOffset overlays.
  const size_t blocks = (100 - 1) * qev::kDirectIndexEntry, blocksEnd = blocks + 2 * qev::kDirectIndexEntry;
  // This has to follow the loop above: only then is it settled whether a branch of block 0100 or
  // 0101 has claimed these bytes.
  const bool blocksTaken = std::any_of(out.begin() + blocks, out.begin() + blocksEnd, [](uint8_t b) { return b != 0; });
  if (!blocksTaken) {
    putLE32(&out[kNoPrefixOffset], firstNoPrefix);
  } else if (firstNoPrefix) {
    // A note and not an error: the build goes on and the branches are still packed as records.
    image->notes.push_back({"sort codes 000000 to 000099 out of reach", "",
                            "sort codes 000000 to 000099 cannot be found by sort code: the index entries of blocks "
                            "0100 and 0101 decide the long at byte 399"});
  }
}

void writeHeader(const HeaderDirectory &h, uint8_t *out) {
  for (size_t i = 0; i < h.longs.size(); ++i) putLE32(out + 4 * i, h.longs[i]);
  uint8_t len[4];
  putLE32(len, h.validationBuildingLen);
  // This slot is three bytes wide. Copying the low three of the little-endian long leaves the byte
  // after it alone.
  std::memcpy(out + kValidationBuildingLen, len, 3);
  putLE32(out + kValidationBINRanges, h.validationBINRanges);
}

}  // namespace

// Works in a local image and moves it to the caller only at the end, so a failure leaves *image as
// it was.
bool buildDataset(const DatasetSource &source, DatasetImage *image, std::string *error) {
  DatasetImage out;
  if (source.formatVersion < qev::kFirstFormatVersion) {
    *error = "format version " + std::to_string(source.formatVersion) + " is below 1000";
    return false;
  }
  if (source.branches.size() > kMaxBranchRecords) {
    *error = std::to_string(source.branches.size()) + " branch records: a data set holds at most " +
             std::to_string(kMaxBranchRecords) + " (record keys stop at " + std::to_string(qev::kMaxRecords) +
             ", the version record and the end marker included)";
    return false;
  }
  std::vector<BranchRecord> sorted = source.branches;
  // Stable, so branches that share a sort code keep the order the source gave them.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const BranchRecord &a, const BranchRecord &b) { return a.sortCode < b.sortCode; });
  for (const BranchRecord &r : sorted) {
    if (r.sortCode < 0 || r.sortCode > qev::kMaxSortCode) {
      *error = "sort code " + std::to_string(r.sortCode) + " is not six digits";
      return false;
    }
    const int32_t p = prefixOf(r.sortCode);
    // 000100 to 002699 are refused because the header later overwrites their index entries. 000000
    // to 000099 pass, as they are found through the separate long.
    if (p >= 1 && p <= qev::kLastHiddenBlock) {
      *error = "sort code " + std::to_string(r.sortCode) +
               " cannot be indexed: the header directory lies over the index entries of blocks 0001 to 0026";
      return false;
    }
  }

  // bacs.qev: the version record, the branches, the end marker.
  const size_t count = sorted.size() + 2;
  // Three branches make five records: the version record at index 0, the branches at 1 to 3 and
  // the end marker at 4. Zero filling covers the bytes that nothing below sets.
  out.bacs.assign(count * kRecordSize, 0);
  putLE32(out.bacs.data(), source.formatVersion);
  for (size_t i = 0; i < sorted.size(); ++i) {
    std::string why;
    if (!packBranchRecord(sorted[i], &out.bacs[(i + 1) * kRecordSize], &why)) {
      *error = "sort code " + std::to_string(sorted[i].sortCode) + ", " + why;
      return false;
    }
  }
  putLE32(&out.bacs[(count - 1) * kRecordSize], kEndMarkerSortCode);

  // bacsi.qev: direct index with the header over its start, the tables, the
  // extension area, the tail.
  out.bacsi.assign(kDirectIndexBytes, 0);
  // Runs before the header is written, because the index only fills entries that are still zero.
  writeDirectIndex(sorted, &out);
  HeaderDirectory header = source.header;
  int32_t ibanCountry = source.ibanCountry;
  for (const PlacedTable &table : source.tables) {
    // A table addressed by slot numbers starts on a whole slot.
    size_t unit = 1;
    for (const PlacedTable::Pointer &p : table.pointers)
      if (p.rowSize > 1) unit = p.rowSize;
    // Rounds the size up to a whole row: with 100 bytes and rows of 16, the table starts at 112.
    // The gap is zero filled.
    out.bacsi.resize((out.bacsi.size() + unit - 1) / unit * unit, 0);
    const size_t offset = out.bacsi.size();
    out.tablePositions.push_back(offset);
    out.bacsi.insert(out.bacsi.end(), table.bytes.begin(), table.bytes.end());
    // For a table at offset 112, a row size of 16 stores slot 8, a row size of 1 stores position
    // 113, and 0 stores the offset 112 itself.
    for (const PlacedTable::Pointer &p : table.pointers)
      header.set(p.slot, static_cast<int32_t>(p.rowSize ? offset / p.rowSize + 1 : offset));
    // A placed table marked this way overrides the position given in the source.
    if (table.ibanCountry) ibanCountry = static_cast<int32_t>(offset) + 1;
  }
  // Must wait until the loop above has set every table pointer.
  writeHeader(header, out.bacsi.data());
  int32_t crushRec2Pos = 0;
  const bool hasTail = source.formatVersion >= qev::kTailFormatVersion;
  if (hasTail && source.withExtension) {
    if (source.extensionStride < static_cast<int32_t>(kExtensionSize)) {
      *error = "extension stride " + std::to_string(source.extensionStride) + " is below 35";
      return false;
    }
    // Positions count from 1, which leaves 0 in the tail to mean that there is no extension area.
    crushRec2Pos = static_cast<int32_t>(out.bacsi.size()) + 1;
    const size_t stride = static_cast<size_t>(source.extensionStride);
    const size_t base = out.bacsi.size();
    // One stride per record of "bacs.qev", the version record and end marker included, so the same
    // record index works in both files. Those two strides stay zero.
    out.bacsi.resize(base + count * stride, 0);
    for (size_t i = 0; i < sorted.size(); ++i)
      packBranchExtension(sorted[i].extension, &out.bacsi[base + (i + 1) * stride]);
  }
  if (hasTail) {
    uint8_t tail[kTailBytes] = {};
    putLE32(tail + qev::kTailExtensionPos, crushRec2Pos);
    putLE32(tail + qev::kTailExtensionStride, crushRec2Pos ? source.extensionStride : 0);
    putLE32(tail + qev::kTailIbanPos, ibanCountry);
    std::memcpy(tail + kTailBytes - qev::kTailSignatureSize, qev::kTailSignature, qev::kTailSignatureSize);
    out.bacsi.insert(out.bacsi.end(), tail, tail + kTailBytes);
    // The stamp covers both files, so it comes after their last byte is in place. A format too old
    // for a tail gets no stamp, and its release is not recorded.
    stampPair(out.bacs, &out.bacsi, source.release);
  }
  *image = std::move(out);
  return true;
}

bool writeDataset(const DatasetImage &image, const std::string &dir, std::string *error) {
  // An empty `dir` stays empty and means the current folder; otherwise exactly one slash is added
  // where none ends the path.
  const std::string base = dir.empty() || dir.back() == '/' ? dir : dir + "/";
  // Both files in one step, through the engine's staged install: a failure
  // anywhere leaves the old pair, never a new "bacs.qev" beside an old
  // "bacsi.qev".  A search index there describes the pair before: it goes in
  // the same step.
  const qev::WholeFile files[] = {{"bacs.qev", image.bacs.data(), image.bacs.size()},
                                  {"bacsi.qev", image.bacsi.data(), image.bacsi.size()}};
  const char *const staleIndex[] = {qev::kSearchIndexFile};
  // The file entries point into the image, which must stay unchanged until this call returns. The
  // 2 and the 1 are the lengths of the two arrays.
  const long result = qev::installWholeFiles(base.c_str(), files, 2, staleIndex, 1);
  if (result == QEV_UPDATE_INSTALLED) return true;
  *error = (base.empty() ? std::string("./") : base) + ": " +
           (result == qev::kUpdateNoPackage ? "cannot open the folder"
                                            : "cannot write bacs.qev and bacsi.qev; the folder keeps its old files");
  return false;
}

}  // namespace qevbuild
