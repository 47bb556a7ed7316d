// What the reader of the search index (search_index.cpp) and its builder
// (qevbuild) must agree on beyond the layout's numbers in search_index.h:
// the names of the parts of a postcode row, the check of a block, and the
// identity that binds an index to its pair.
#ifndef QEV_SEARCH_SEARCH_INDEX_FORMAT_H
#define QEV_SEARCH_SEARCH_INDEX_FORMAT_H

#include <sodium.h>
#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "../format/format.h"
#include "../format/reader.h"
#include "postcode_jump.h"

namespace qev {

constexpr char kIndexMagic[8] = {'Q', 'E', 'V', 'S', 'I', 'D', 'X', '1'};
constexpr uint32_t kIndexFormat = 3;
constexpr size_t kIndexHeaderBytes = 96;
constexpr size_t kIndexBlockBytes = 4096;
constexpr size_t kIdentityBytes = 32;
// The counts of an index's data, in header order; the block size and the
// number of blocks follow them, then the section table.
constexpr size_t kIndexCounts = 7;
constexpr size_t kIndexBlocksAt = kIndexHeaderBytes + kIndexCounts * 4 + 4;

// The sections after the pool: each one a part of the data that one reader
// owns, found by its id in a table of kMaxIndexSections slots (u32 id,
// u32 offset in the data, u32 bytes), after a u32 count of the slots used.
// Each section begins on an 8-byte boundary of the data and they follow
// one another in table order.  A reader that finds no section of its id
// does without it, so an index may carry sections a reader does not know.
enum class IndexSectionId : uint32_t {
  None = 0,
  ValidationRows = 1,  // what validating an account reads of a sort code's branches
  BranchTexts = 2,     // what presenting a branch copies
  FreeTextRows = 3,    // what a free-text scan compares
  LookupKeys = 4,      // the keys a lookup string's cascade compares
};
constexpr size_t kMaxIndexSections = 15;
constexpr size_t kIndexSectionSlotBytes = 12;
constexpr size_t kIndexSectionsAt = kIndexBlocksAt + 4;
constexpr size_t kIndexSectionAlign = 8;
constexpr size_t kIndexCountsBytes = (kIndexCounts + 2) * 4 + 4 + kMaxIndexSections * kIndexSectionSlotBytes;

// A postcode row of the data: first entry, first stop, candidates; and one
// of its entries: a key and a position.
constexpr size_t kRowBytes = 12;
constexpr size_t kRowEntryBytes = kPostcodeKeyWidth + 4;
constexpr uint32_t kRowNotKept = 0xFFFFFFFFu;

// The CRC-32 of a block of the data.
inline uint32_t indexBlockCrc(const uint8_t *p, size_t n) {
  return static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), p, static_cast<uInt>(n)));
}

// Of "bacs.qev", the records the identity samples besides its first and
// last two.
constexpr int kSampledRecords = 64;

// The spans of the pair the identity hashes after both sizes, in order
// (file 0: "bacs.qev", 1: "bacsi.qev"), each clipped to its file.
template <class Hash>
void identitySpans(size_t bacsSize, size_t bacsiSize, Hash hash) {
  auto span = [&](int file, size_t at, size_t n) {
    const size_t size = file ? bacsiSize : bacsSize;
    if (at > size) return;
    n = std::min(n, size - at);
    if (n) hash(file, at, n);
  };
  span(1, 0, kDirectIndexBytes);
  if (bacsiSize >= static_cast<size_t>(kTailSize)) span(1, bacsiSize - kTailSize, kTailSize);
  const size_t records = bacsSize / kRecordSize;
  span(0, 0, kRecordSize);
  if (records >= 2) span(0, (records - 2) * kRecordSize, 2 * kRecordSize);
  for (int i = 1; i <= kSampledRecords && records > 0; ++i)
    span(0, (records * static_cast<size_t>(i) / (kSampledRecords + 1)) * kRecordSize, kRecordSize);
}

// The sizes, the first thing the identity hashes.
inline void hashIdentitySizes(crypto_generichash_state *h, size_t bacsSize, size_t bacsiSize) {
  uint8_t sizes[8];
  putLe32(sizes, static_cast<int32_t>(bacsSize));
  putLe32(sizes + 4, static_cast<int32_t>(bacsiSize));
  crypto_generichash_update(h, sizes, sizeof sizes);
}

}  // namespace qev

#endif
