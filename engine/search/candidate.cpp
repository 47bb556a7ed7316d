// Candidate texts, decoded once per opened data set.
//
// The first time the filter reads a comparison key of a record, the keys of
// all its text fields are built into one row of the cache, so that later searches compare them
// without decoding.  A row is used only while the record's stored bytes
// still hash to the value they had when it was built, and the whole cache is
// dropped when another data set (or the same one reopened) is searched: the
// cache is a memo of the decoding and cannot answer for another file.
#include "candidate.h"

#include <cstdlib>
#include <cstring>

#include "../dataset/codec.h"
#include "../dataset/positioning.h"
#include "../text/names.h"

namespace qev {

namespace {

struct FieldLayout {
  uint16_t offset;
  uint8_t width;
};

constexpr FieldLayout kFields[kTextFieldCount] = {
    {4, 6},    {10, 3},   {17, 21},  {38, 2},   {40, 1},   {45, 1},   {50, 23},
    {73, 23},  {96, 27},  {123, 27}, {150, 79}, {229, 15}, {244, 53}, {301, 49},
    {350, 45}, {395, 45}, {440, 23}, {463, 23}, {486, 6},  {562, 6},  {568, 3},
};

// A row: the keys of every text field, then the joined dialling code and
// number the free text is tried on.
constexpr size_t kPhoneSlot = kTextFieldCount;
constexpr size_t kSlots = kPhoneSlot + 1;

struct Cache {
  uint32_t uniqueId = 0;
  const qevDataFile *file = nullptr;
  const uint8_t *data = nullptr;
  size_t size = 0;
  long records = 0;
  uint32_t *rowAt = nullptr;  // arena offset + 1 of each record's row; 0 = not built
  uint64_t *guard = nullptr;  // hash of the stored record the row was built from
  char *arena = nullptr;
  size_t used = 0, capacity = 0;
  bool failed = false;
};

Cache cache;

void drop() {
  std::free(cache.rowAt);
  std::free(cache.guard);
  std::free(cache.arena);
  cache = Cache();
}

// A hash of a stored record, eight lanes at a time.
uint64_t hashRecord(const uint8_t *p) {
  uint64_t h[8];
  for (int k = 0; k < 8; ++k) h[k] = 0x9E3779B97F4A7C15ULL * static_cast<uint64_t>(k + 1);
  size_t i = 0;
  for (; i + 64 <= QEV_RECORD_SIZE; i += 64)
    for (int k = 0; k < 8; ++k) {
      uint64_t w;
      std::memcpy(&w, p + i + 8 * k, 8);
      h[k] = (h[k] ^ w) * 0x100000001B3ULL;
    }
  uint64_t tail = 0;
  for (size_t k = 0; i < QEV_RECORD_SIZE; ++i, ++k) tail = (tail ^ p[i]) * 0x100000001B3ULL;
  uint64_t out = tail;
  for (int k = 0; k < 8; ++k) {
    out = (out ^ h[k] ^ (h[k] >> 29)) * 0x9E3779B97F4A7C15ULL;
    out ^= out >> 32;
  }
  return out;
}

void decode(const uint8_t *stored, TextField f, bool key, char *buf) {
  const FieldLayout at = kFields[static_cast<size_t>(f)];
  char text[kUncrushMax];
  uncrush(stored + at.offset, key ? text : buf, at.width);
  if (key) makeCompare(text, buf, kCandidateText);
}

void joinedPhone(const uint8_t *stored, char *buf) {
  buf[0] = '0';
  putDecimal(putDecimal(buf + 1, le32(stored + kStdCodeAt)), le32(stored + kPhoneAt));
}

bool bind(const datasetType *set) {
  const qevDataFile *file = set->bacsHandle;
  if (cache.uniqueId != set->uniqueId || cache.file != file || cache.data != file->data ||
      cache.size != file->size) {
    drop();
    cache.uniqueId = set->uniqueId;
    cache.file = file;
    cache.data = file->data;
    cache.size = file->size;
    cache.records = recordCount(set);
    if (cache.records > kMaxCachedRecords) {
      cache.failed = true;
    } else {
      cache.rowAt = static_cast<uint32_t *>(std::calloc(static_cast<size_t>(cache.records) + 1, sizeof(uint32_t)));
      cache.guard = static_cast<uint64_t *>(std::calloc(static_cast<size_t>(cache.records) + 1, sizeof(uint64_t)));
      if (!cache.rowAt || !cache.guard) cache.failed = true;
    }
  }
  return !cache.failed;
}

// Builds the row of a record at the end of the arena; null when it cannot.
const char *buildRow(const uint8_t *stored, long recNo, uint64_t hash) {
  char texts[kSlots][kCandidateText];
  size_t lens[kSlots], total = 0;
  for (size_t s = 0; s < kSlots; ++s) {
    if (s < kTextFieldCount)
      decode(stored, static_cast<TextField>(s), true, texts[s]);
    else
      joinedPhone(stored, texts[s]);
    lens[s] = std::strlen(texts[s]) + 1;
    total += lens[s];
  }
  const size_t rowSize = kSlots * sizeof(uint16_t) + total;
  if (cache.used + rowSize > cache.capacity) {
    const size_t grown = cache.capacity * 2 + rowSize + 4096;
    if (grown > 0xFFFFFFF0u) return nullptr;
    char *arena = static_cast<char *>(std::realloc(cache.arena, grown));
    if (!arena) return nullptr;
    cache.arena = arena;
    cache.capacity = grown;
  }
  char *row = cache.arena + cache.used;
  uint16_t at = static_cast<uint16_t>(kSlots * sizeof(uint16_t));
  for (size_t s = 0; s < kSlots; ++s) {
    std::memcpy(row + s * sizeof(uint16_t), &at, sizeof at);
    std::memcpy(row + at, texts[s], lens[s]);
    at = static_cast<uint16_t>(at + lens[s]);
  }
  cache.rowAt[recNo] = static_cast<uint32_t>(cache.used + 1);
  cache.guard[recNo] = hash;
  cache.used += rowSize;
  return row;
}

const char *rowOf(const Candidate &r) {
  if (!r.looked) {
    r.looked = true;
    r.row = nullptr;
    if (r.set && bind(r.set) && r.recNo >= 1 && r.recNo <= cache.records) {
      const uint64_t hash = hashRecord(r.stored);
      if (cache.rowAt[r.recNo] == 0)
        r.row = buildRow(r.stored, r.recNo, hash);
      else if (cache.guard[r.recNo] == hash)
        r.row = cache.arena + cache.rowAt[r.recNo] - 1;
    }
  }
  return r.row;
}

const char *slotText(const char *row, size_t slot) {
  uint16_t at;
  std::memcpy(&at, row + slot * sizeof(uint16_t), sizeof at);
  return row + at;
}

}  // namespace

// A plain text decodes faster than its row is found: it is never kept.
const char *Candidate::plain(TextField f, char *buf) const {
  decode(stored, f, false, buf);
  return buf;
}

const char *Candidate::key(TextField f, char *buf) const {
  if (const char *row = rowOf(*this)) return slotText(row, static_cast<size_t>(f));
  decode(stored, f, true, buf);
  return buf;
}

const char *Candidate::phoneText(char *buf) const {
  if (const char *row = rowOf(*this)) return slotText(row, kPhoneSlot);
  joinedPhone(stored, buf);
  return buf;
}

void storeCrushRec(const CrushRec &r, uint8_t *out) {
  std::memset(out, 0, QEV_RECORD_SIZE);
  auto num = [out](size_t at, long v) {
    const uint32_t u = static_cast<uint32_t>(v);
    out[at] = static_cast<uint8_t>(u);
    out[at + 1] = static_cast<uint8_t>(u >> 8);
    out[at + 2] = static_cast<uint8_t>(u >> 16);
    out[at + 3] = static_cast<uint8_t>(u >> 24);
  };
  auto chars = [out](TextField f, const char *src) {
    const FieldLayout at = kFields[static_cast<size_t>(f)];
    std::memcpy(out + at.offset, src, at.width);
  };
  num(kSortCodeAt, r.sortCode);
  chars(TextField::bankBIC, r.bankBIC);
  chars(TextField::branchBIC, r.branchBIC);
  num(kSubBranchSuffixAt, r.subBranchSuffix);
  chars(TextField::shortBranchTitle, r.shortBranchTitle);
  chars(TextField::centralBankCountryCode, r.centralBankCountryCode);
  chars(TextField::supervisoryBody, r.supervisoryBody);
  chars(TextField::branchTypeIndicator, r.branchTypeIndicator);
  num(kMainBranchSortCodeAt, r.mainBranchSortCode);
  chars(TextField::majorLocationName, r.majorLocationName);
  chars(TextField::minorLocationName, r.minorLocationName);
  chars(TextField::branchName, r.branchName);
  chars(TextField::branchName2, r.branchName2);
  chars(TextField::fullBranchTitle, r.fullBranchTitle);
  chars(TextField::ownerBankShortName, r.ownerBankShortName);
  chars(TextField::ownerBankFullName, r.ownerBankFullName);
  num(kOwnerBankCodeAt, r.ownerBankCode);
  chars(TextField::property, r.property);
  chars(TextField::street, r.street);
  chars(TextField::locality, r.locality);
  chars(TextField::town, r.town);
  chars(TextField::county, r.county);
  chars(TextField::postcode, r.postcode);
  num(kStdCodeAt, r.stdCode);
  num(kPhoneAt, r.phone);
  out[kBacsStatusAt] = static_cast<uint8_t>(r.bacsStatus[0]);
  num(kBacsRedirectToSortCodeAt, r.bacsRedirectToSortCode);
  num(kBacsSettlementBankAt, r.bacsSettlementBank);
  num(kBacsSettlementSectionAt, r.bacsSettlementSection);
  num(kBacsSettlementSubSectionAt, r.bacsSettlementSubSection);
  num(kBacsHandlingBankAt, r.bacsHandlingBank);
  num(kBacsHandlingBankStreamAt, r.bacsHandlingBankStream);
  num(kChapsPSettlementBankAt, r.chapsPSettlementBank);
  chars(TextField::chapsEEuroRoutingBICBank, r.chapsEEuroRoutingBICBank);
  chars(TextField::chapsEEuroRoutingBICBranch, r.chapsEEuroRoutingBICBranch);
  num(kChapsEEuroSettlementMemberAt, r.chapsEEuroSettlementMember);
  num(kCCCCSettlementBankAt, r.CCCCSettlementBank);
  num(kCCCCDebitAgencySortCodeAt, r.CCCCDebitAgencySortCode);
}

}  // namespace qev
