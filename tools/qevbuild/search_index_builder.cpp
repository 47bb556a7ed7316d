// Building the search index from a pair's bytes, as the engine will read it.
#include "search_index_builder.h"

#include "branch_texts_builder.h"

#include <sodium.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <utility>

#include "format/datafiles.h"
#include "format/format.h"
#include "format/reader.h"
#include "pair_over_bytes.h"
#include "search/candidate.h"
#include "search/postcode_jump.h"
#include "search/search.h"

namespace qevbuild {

using namespace qev;

namespace {

// Overwrites four bytes that must already be there: the vector is not grown, so callers size it
// first.
void put32(std::vector<uint8_t> &out, size_t at, uint32_t v) { putLe32(out.data() + at, static_cast<int32_t>(v)); }

// The postcode directory rows of a pair given as bytes, read as the engine
// reads them from the files.
std::vector<PostcodeRowKeys> postcodeRowsOfBytes(const uint8_t *bacs, size_t bacsSize, const uint8_t *bacsi,
                                            size_t bacsiSize) {
  // Decoding the header reads kHeaderSize bytes, so a shorter file gives no rows instead.
  if (bacsiSize < static_cast<size_t>(kHeaderSize)) return {};
  // The set points into this object and at the caller's bytes, so both must last until the row
  // keys have been collected.
  PairOverBytes pair(bacs, bacsSize, bacsi, bacsiSize);
  datasetType &set = pair.set;
  return postcodeRowKeys(set);
}

}  // namespace

// Hashes the two file sizes first, then the spans that identitySpans picks; a nonzero file number
// there means bacsi, zero means bacs. The order of updates is part of the result, so a change here
// gives every pair another identity.
void identityOf(const uint8_t *bacs, size_t bacsSize, const uint8_t *bacsi, size_t bacsiSize,
                uint8_t out[kIdentityBytes]) {
  crypto_generichash_state h;
  crypto_generichash_init(&h, nullptr, 0, kIdentityBytes);
  hashIdentitySizes(&h, bacsSize, bacsiSize);
  identitySpans(bacsSize, bacsiSize, [&](int file, size_t at, size_t n) {
    crypto_generichash_update(&h, (file ? bacsi : bacs) + at, n);
  });
  crypto_generichash_final(&h, out, kIdentityBytes);
}

// Renders each field of the record in turn and hands it to take, which drops leading spaces, empty
// texts and repeats. The result keeps the order of first occurrence.
std::vector<std::string> indexTextsOf(const uint8_t *stored) {
  std::vector<std::string> texts;
  auto take = [&texts](const char *t) {
    while (*t == ' ') ++t;  // the comparison skips them
    if (*t && std::find(texts.begin(), texts.end(), t) == texts.end()) texts.emplace_back(t);
  };
  const Candidate r{nullptr, 0, stored};
  // One buffer serves all the renderings; take copies a text into the vector before the next one
  // overwrites it.
  char buf[kCandidateText];
  for (size_t f = 0; f < kTextFieldCount; ++f) take(r.key(static_cast<TextField>(f), buf));
  take(r.phoneText(buf));
  // The renderings of the numbers the free-text test compares.
  struct Rendering {
    NumberAt at;
    const char *format;
  };
  // The padding matters, since a pattern is compared with the digits as rendered: 1234 gives
  // "001234" under %06ld but "1234" under %ld. A format changed here must change in the free-text
  // test too, or the index and a scan would find different records.
  static const Rendering kNumbers[] = {
      {kSortCodeAt, "%06ld"},         {kMainBranchSortCodeAt, "%06ld"},     {kBacsRedirectToSortCodeAt, "%06ld"},
      {kChapsPSettlementBankAt, "%06ld"}, {kCCCCDebitAgencySortCodeAt, "%06ld"}, {kOwnerBankCodeAt, "%ld"},
      {kBacsSettlementBankAt, "%ld"}, {kBacsHandlingBankAt, "%04ld"},      {kChapsEEuroSettlementMemberAt, "%ld"},
      {kCCCCSettlementBankAt, "%ld"}, {kSubBranchSuffixAt, "%02ld"},        {kBacsSettlementSectionAt, "%02ld"},
      {kBacsSettlementSubSectionAt, "%02ld"}, {kBacsHandlingBankStreamAt, "%02ld"}};
  for (const Rendering &n : kNumbers) {
    std::snprintf(buf, sizeof buf, n.format, r.number(n.at));
    take(buf);
  }
  return texts;
}

// rec counts from 1, as in the postings. Both the compiler's postings and the stops depend on this
// one test, so a record lands in exactly one of the two.
bool leftToTheScan(const uint8_t *stored, size_t rec) {
  return rec < static_cast<size_t>(kFirstBranchRecord) || le32(stored) == kEndMarkerSortCode;
}

IndexPostings indexPostingsOf(const uint8_t *bacs, size_t bacsSize) {
  IndexPostings out;
  // Bytes after the last whole record are ignored.
  const size_t records = bacsSize / kRecordSize;
  for (size_t rec = 1; rec <= records; ++rec) {
    const uint8_t *stored = bacs + (rec - 1) * kRecordSize;
    if (leftToTheScan(stored, rec)) {
      out.stops.push_back(static_cast<uint32_t>(rec));
      continue;
    }
    // The texts of a record are distinct and records are visited in rising order, so each list is
    // ascending without duplicates.
    for (const std::string &t : indexTextsOf(stored)) out.byText[t].push_back(static_cast<uint32_t>(rec));
  }
  return out;
}

// The whole index stays within half the size of its pair.  The branch texts
// are the one section that is only a shortcut (a record without them is
// presented the plain way, with the same bytes): when the sections take the
// index over that size, the texts get the budget that is left, or go.
std::vector<uint8_t> buildSearchIndex(const uint8_t *bacs, size_t bacsSize, const uint8_t *bacsi, size_t bacsiSize) {
  std::vector<IndexSectionBytes> sections = buildIndexSections(bacs, bacsSize, bacsi, bacsiSize);
  std::vector<uint8_t> index = buildSearchIndexWith(bacs, bacsSize, bacsi, bacsiSize, sections);
  const size_t allowed = (bacsSize + bacsiSize) / 2;
  // At least 1, as it divides the text budget below.
  const size_t records = std::max<size_t>(bacsSize / qev::kRecordSize, 1);
  // Each round measures the rebuilt index again, because padding, the block table and the new
  // texts' real size decide whether it fits. If there is no texts section left to cut, the index
  // is returned at the size it has.
  for (int round = 0; round < 4 && index.size() > allowed; ++round) {
    auto texts = std::find_if(sections.begin(), sections.end(), [](const IndexSectionBytes &s) {
      return s.id == qev::IndexSectionId::BranchTexts;
    });
    if (texts == sections.end()) break;
    const size_t over = index.size() - allowed;
    // The last round leaves the texts out whatever they would take.
    if (round == 3 || texts->bytes.size() <= over + records) {
      sections.erase(texts);
    } else {
      // The test above leaves more than records bytes after the cut, so the budget per record is
      // at least 1. With 100 records, 1300 bytes of texts and an index 300 over, 1300 exceeds 400
      // and the budget is (1300 - 300) / 100 = 10.
      texts->bytes = buildBranchTexts(bacs, bacsSize, bacsi, bacsiSize, (texts->bytes.size() - over) / records);
      if (texts->bytes.empty()) sections.erase(texts);
    }
    index = buildSearchIndexWith(bacs, bacsSize, bacsi, bacsiSize, sections);
  }
  return index;
}

// Works in two passes: the first adds up sizes so that every part's offset is known, the second
// fills the parts in place. The sums and the writes must agree, or one part would run into the
// next.
std::vector<uint8_t> buildSearchIndexWith(const uint8_t *bacs, size_t bacsSize, const uint8_t *bacsi,
                                          size_t bacsiSize, const std::vector<IndexSectionBytes> &sections) {
  const IndexPostings texts = indexPostingsOf(bacs, bacsSize);
  const std::map<std::string, std::vector<uint32_t>> &postings = texts.byText;
  const std::vector<uint32_t> &stops = texts.stops;
  const std::vector<PostcodeRowKeys> rows = postcodeRowsOfBytes(bacs, bacsSize, bacsi, bacsiSize);
  size_t pool = 0, count = 0, rowEntries = 0, rowStops = 0;
  for (const auto &p : postings) {
    pool += p.first.size() + 1;
    count += p.second.size();
  }
  for (const PostcodeRowKeys &r : rows) {
    rowEntries += r.byKey.size();
    rowStops += r.stops.size();
  }
  // The entry and row tables each get one closing element more than they have members, so that the
  // end of a member can be read as the start of the next.
  const size_t S = postings.size(), R = rows.size();
  // The data: entries, postings, stops, postcode rows, their entries and
  // stops, and pool, from offset 0 of the data.
  const size_t postingsAt = (S + 1) * 8, stopsAt = postingsAt + count * 4, rowsAt = stopsAt + stops.size() * 4;
  const size_t rowEntriesAt = rowsAt + (R + 1) * kRowBytes, rowStopsAt = rowEntriesAt + rowEntries * kRowEntryBytes;
  const size_t poolAt = rowStopsAt + rowStops * 4;
  std::vector<uint8_t> data(poolAt + pool, 0);
  size_t e = 0, p = postingsAt, t = poolAt;
  // An entry is the text's offset in the pool and the index of its first posting. For "AB" in
  // records 2 and 3 and "C" in record 3, the entries are (0, 0) and (3, 2), the closing one is (5,
  // 3), and the postings start at 24.
  for (const auto &kv : postings) {
    put32(data, e, static_cast<uint32_t>(t - poolAt));
    put32(data, e + 4, static_cast<uint32_t>((p - postingsAt) / 4));
    e += 8;
    for (uint32_t rec : kv.second) {
      put32(data, p, rec);
      p += 4;
    }
    std::memcpy(data.data() + t, kv.first.c_str(), kv.first.size() + 1);
    t += kv.first.size() + 1;
  }
  put32(data, e, static_cast<uint32_t>(pool));
  put32(data, e + 4, static_cast<uint32_t>(count));
  for (size_t i = 0; i < stops.size(); ++i) put32(data, stopsAt + i * 4, stops[i]);
  size_t entry = 0, stop = 0;
  // Runs to R inclusive: the closing row gets just the two end positions, and the rest of it stays
  // zero.
  for (size_t r = 0; r <= R; ++r) {
    const size_t at = rowsAt + r * kRowBytes;
    put32(data, at, static_cast<uint32_t>(entry));
    put32(data, at + 4, static_cast<uint32_t>(stop));
    if (r == R) break;
    const PostcodeRowKeys &row = rows[r];
    // An unusable row is marked in place of its key length, so it keeps its number among the rows.
    put32(data, at + 8, row.usable ? static_cast<uint32_t>(row.len) : kRowNotKept);
    for (const auto &k : row.byKey) {
      const size_t to = rowEntriesAt + entry++ * kRowEntryBytes;
      std::memcpy(data.data() + to, k.first.data(), kPostcodeKeyWidth);
      put32(data, to + kPostcodeKeyWidth, k.second);
    }
    for (int64_t s : row.stops) put32(data, rowStopsAt + stop++ * 4, static_cast<uint32_t>(s));
  }
  const uint32_t counts[kIndexCounts] = {
      static_cast<uint32_t>(S),          static_cast<uint32_t>(count),      static_cast<uint32_t>(pool),
      static_cast<uint32_t>(stops.size()), static_cast<uint32_t>(R), static_cast<uint32_t>(rowEntries),
      static_cast<uint32_t>(rowStops)};
  return packSearchIndex(bacs, bacsSize, bacsi, bacsiSize, counts, std::move(data), sections);
}

// Appends the sections to the data, then builds the file around it. The data comes by value
// because it grows here; its content is not examined, and the counts are written as given.
std::vector<uint8_t> packSearchIndex(const uint8_t *bacs, size_t bacsSize, const uint8_t *bacsi, size_t bacsiSize,
                                     const uint32_t counts[kIndexCounts], std::vector<uint8_t> data,
                                     const std::vector<IndexSectionBytes> &sections) {
  // More sections than the table has room for give an empty result, not a shortened index.
  if (sections.size() > kMaxIndexSections) return {};
  std::vector<uint32_t> slots;
  for (const IndexSectionBytes &section : sections) {
    // Rounds the size up to the alignment, so that the offset noted next is aligned; were the
    // alignment 8, a section after 13 bytes would start at 16. The noted size leaves the padding
    // out.
    data.resize((data.size() + kIndexSectionAlign - 1) / kIndexSectionAlign * kIndexSectionAlign, 0);
    slots.push_back(static_cast<uint32_t>(section.id));
    slots.push_back(static_cast<uint32_t>(data.size()));
    slots.push_back(static_cast<uint32_t>(section.bytes.size()));
    data.insert(data.end(), section.bytes.begin(), section.bytes.end());
  }
  const size_t records = bacsSize / kRecordSize;
  // Rounded up, so a last short block counts too: were a block 4096 bytes, 5000 bytes of data
  // would make two, of 4096 and 904. This must follow the sections, which the blocks cover as
  // well.
  const size_t blocks = (data.size() + kIndexBlockBytes - 1) / kIndexBlockBytes;
  const size_t dataAt = kIndexHeaderBytes + kIndexCountsBytes + blocks * 4;
  std::vector<uint8_t> out(dataAt + data.size(), 0);
  std::memcpy(out.data(), kIndexMagic, sizeof kIndexMagic);
  put32(out, 8, kIndexFormat);
  put32(out, 12, kIndexHeaderBytes);
  put32(out, 16, static_cast<uint32_t>(bacsSize));
  put32(out, 20, static_cast<uint32_t>(bacsiSize));
  identityOf(bacs, bacsSize, bacsi, bacsiSize, out.data() + 24);
  put32(out, 88, static_cast<uint32_t>(records));
  for (size_t i = 0; i < kIndexCounts; ++i) put32(out, kIndexHeaderBytes + i * 4, counts[i]);
  put32(out, kIndexHeaderBytes + kIndexCounts * 4, static_cast<uint32_t>(kIndexBlockBytes));
  put32(out, kIndexHeaderBytes + kIndexCounts * 4 + 4, static_cast<uint32_t>(blocks));
  put32(out, kIndexSectionsAt, static_cast<uint32_t>(sections.size()));
  // Three words for each section: id, offset from the start of the data, size. Slots of absent
  // sections stay zero.
  for (size_t i = 0; i < slots.size(); ++i) put32(out, kIndexSectionsAt + 4 + i * 4, slots[i]);
  for (size_t b = 0; b < blocks; ++b) {
    const size_t at = b * kIndexBlockBytes, n = std::min(kIndexBlockBytes, data.size() - at);
    put32(out, kIndexHeaderBytes + kIndexCountsBytes + b * 4, indexBlockCrc(data.data() + at, n));
  }
  std::memcpy(out.data() + dataAt, data.data(), data.size());
  // Comes after the counts, section table and block checksums, since it hashes everything between
  // the header and the data. The data is covered through its checksums, not directly, and the
  // header fields are not part of this hash.
  crypto_generichash(out.data() + 56, kIdentityBytes, out.data() + kIndexHeaderBytes, dataAt - kIndexHeaderBytes,
                     nullptr, 0);
  return out;
}

}  // namespace qevbuild
