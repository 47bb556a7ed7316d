// Candidate texts: read where the search index keeps them, or decoded.
//
// The index of a snapshot names every comparison key of every record by
// its id among the index's sorted texts (free_text_rows_format.h), so the
// filter reads a key in place, in the mapped file, and keeps nothing on the
// heap.  A record without a kept row (a data set without an index, a record
// given by value, a damaged block, a text the index does not keep) has its
// keys built from its stored bytes as they are read, with a small memo of
// the keys built last.
#include "candidate.h"

#include <cstring>
#include <new>

#include "../core/positioning.h"
#include "../format/codec.h"
#include "../format/snapshot.h"
#include "../text/names.h"
#include "../tuning.h"
#include "candidate_rows.h"
#include "free_text_rows_format.h"
#include "search.h"
#include "search_index.h"

namespace qev {

namespace {

struct FieldLayout {
  uint16_t offset;
  uint8_t width;
};

constexpr FieldLayout layoutOf(TextField f) {
  return {offsetOf(kTextFieldSource[static_cast<size_t>(f)]), fieldInfo(kTextFieldSource[static_cast<size_t>(f)]).width};
}
#define QEV_FILTER_TEXT_LAYOUT(name) layoutOf(TextField::name),
constexpr FieldLayout kFields[kTextFieldCount] = {QEV_FILTER_TEXTS(QEV_FILTER_TEXT_LAYOUT)};
#undef QEV_FILTER_TEXT_LAYOUT

uint32_t u32(const uint8_t *p) { return static_cast<uint32_t>(le32(p)); }

void decode(const uint8_t *stored, TextField f, bool key, char *buf) {
  const FieldLayout at = kFields[static_cast<size_t>(f)];
  char text[kUncrushMax];
  uncrush(stored + at.offset, key ? text : buf, at.width);
  if (key) makeCompare(text, buf, kCandidateText);
}

constexpr size_t widestField() {
  size_t w = 0;
  for (const FieldLayout &f : kFields) w = f.width > w ? f.width : w;
  return w;
}

// Keys this thread built last, by field and stored bytes, for the records
// whose keys the index does not keep: most texts of a directory (bank
// names, towns, counties) recur across its records, and a key depends on
// the stored bytes alone.  A fixed number of entries, each taken over by
// the next key whose bytes hash to it.
class RecordKeyMemo {
 public:
  void keyOf(const uint8_t *stored, size_t f, char *buf) {
    const FieldLayout at = kFields[f];
    const uint8_t *bytes = stored + at.offset;
    uint64_t hash = 0xCBF29CE484222325ULL ^ f;
    for (size_t i = 0; i < at.width; ++i) hash = (hash ^ bytes[i]) * 0x100000001B3ULL;
    Entry &e = entries_[static_cast<size_t>(hash ^ (hash >> 31)) % kRecordKeyMemoEntries];
    if (e.used && e.hash == hash && e.field == f && std::memcmp(e.stored, bytes, at.width) == 0) {
      std::memcpy(buf, e.key, e.keyLength + 1);
      return;
    }
    decode(stored, static_cast<TextField>(f), true, buf);
    const size_t n = std::strlen(buf);
    if (n >= sizeof e.key) return;
    e.used = true;
    e.hash = hash;
    e.field = static_cast<uint8_t>(f);
    std::memcpy(e.stored, bytes, at.width);
    std::memcpy(e.key, buf, n + 1);
    e.keyLength = static_cast<uint8_t>(n);
  }

 private:
  struct Entry {
    uint64_t hash;
    bool used;
    uint8_t field, keyLength;
    uint8_t stored[widestField()];
    char key[128];
  };
  Entry entries_[kRecordKeyMemoEntries] = {};
};

thread_local RecordKeyMemo *recordKeyMemo = nullptr;
// Frees the thread's memo when the thread ends.
thread_local struct RecordKeyMemoOwner {
  ~RecordKeyMemoOwner() { delete recordKeyMemo; }
} recordKeyMemoOwner;

void decodeKey(const uint8_t *stored, TextField f, char *buf) {
  RecordKeyMemo *memo = recordKeyMemo;
  if (!memo) {
    (void)&recordKeyMemoOwner;
    memo = recordKeyMemo = new (std::nothrow) RecordKeyMemo;
  }
  if (memo)
    memo->keyOf(stored, static_cast<size_t>(f), buf);
  else
    decode(stored, f, true, buf);
}

void joinedPhone(const uint8_t *stored, char *buf) {
  buf[0] = '0';
  putDecimal(putDecimal(buf + 1, le32(stored + kStdCodeAt)), le32(stored + kPhoneAt));
}

}  // namespace

CandidateRows::CandidateRows(const datasetType &set) {
  if (!set.snapshot || !findIndexSection(&set, IndexSectionId::FreeTextRows, &section)) return;
  const size_t head = kFreeTextRowsHeader + kFreeTextSlots * kFreeTextSlotBytes;
  const uint8_t *h = indexSectionBytes(section, 0, head);
  if (!h || u32(h) != kFreeTextRowsFormat || u32(h + 16) != kFreeTextSlots) return;
  records = u32(h + 4);
  texts = u32(h + 8);
  rowBytes = u32(h + 12);
  rowsAt = u32(h + 20);
  if (static_cast<long>(records) != recordCount(&set) || texts != indexTextCount(section) ||
      rowBytes > kFreeTextSlots * kMaxSlotWidth || rowsAt < head || rowsAt > section.bytes ||
      static_cast<uint64_t>(records) * rowBytes > section.bytes - rowsAt)
    return;
  for (size_t i = 0; i < kFreeTextSlots; ++i) {
    const uint8_t *d = h + kFreeTextRowsHeader + i * kFreeTextSlotBytes;
    Slot &s = slots[i];
    s.width = d[0];
    s.kind = d[1];
    s.column = static_cast<uint16_t>(d[2] | d[3] << 8);
    const uint32_t at = u32(d + 4);
    s.entries = u32(d + 8);
    if (s.width > kMaxSlotWidth || static_cast<uint32_t>(s.column) + s.width > rowBytes) return;
    if (s.kind == kSlotById) {
      if (s.width != kMaxSlotWidth) return;
      continue;
    }
    // Every value a row can hold names an entry.
    if (s.kind != kSlotByDictionary || s.entries == 0 || s.entries > rowsAt / 4 ||
        (s.width < 3 && s.entries > (uint32_t{1} << (8 * s.width))))
      return;
    if (at < head || static_cast<uint64_t>(at) + s.entries * uint64_t{4} > rowsAt) return;
    s.dictionary = indexSectionBytes(section, at, static_cast<size_t>(s.entries) * 4);
    if (!s.dictionary) return;
    // Ascending, so that the entries of a range of ids are consecutive.
    for (uint32_t e = 1; e < s.entries; ++e)
      if (u32(s.dictionary + (e - 1) * size_t{4}) >= u32(s.dictionary + e * size_t{4})) return;
  }
  serial = set.snapshot->serial;
  usable = true;
}

const CandidateRows *candidateRowsOf(const datasetType *set) {
  // The rows describe the records of the snapshot's own file.
  if (!set || !set->snapshot || set->bacsHandle != set->snapshot->set.bacsHandle || !switchedOn(tuning.searchIndex) ||
      !switchedOn(tuning.keptCandidateTexts))
    return nullptr;
  const CandidateRows *rows = derivedPart<CandidateRows>(set, DerivedPart::CandidateTexts);
  return rows && rows->usable ? rows : nullptr;
}

namespace {

// The row of a candidate, looked up once.
const uint8_t *rowOf(const Candidate &r) {
  if (!r.looked) {
    r.looked = true;
    const CandidateRows *rows = rowKept(r) ? candidateRowsOf(r.set) : nullptr;
    if (rows) {
      r.row = rows->rowOf(r.recNo);
      if (r.row) r.rows = rows;
    }
  }
  return r.row;
}

// The kept text of a slot, or null: the caller decodes it.
const char *keptText(const Candidate &r, size_t slot, bool *empty) {
  uint32_t id = 0;
  *empty = false;
  switch (r.slotId(slot, &id)) {
    case SlotText::Empty:
      *empty = true;
      return nullptr;
    case SlotText::Id:
      return indexTextById(r.rows->section, id);
    case SlotText::Unknown:
      break;
  }
  return nullptr;
}

}  // namespace

SlotText Candidate::slotId(size_t slot, uint32_t *id) const {
  const uint8_t *kept = rowOf(*this);
  if (!kept || slot >= kFreeTextSlots) return SlotText::Unknown;
  return rows->idOf(kept, slot, id);
}

// A plain text decodes faster than its row is found: it is never kept.
const char *Candidate::plain(TextField f, char *buf) const {
  decode(stored, f, false, buf);
  return buf;
}

const char *Candidate::key(TextField f, char *buf) const {
  bool empty = false;
  if (const char *kept = keptText(*this, static_cast<size_t>(f), &empty)) return kept;
  if (empty) {
    buf[0] = '\0';
    return buf;
  }
  decodeKey(stored, f, buf);
  return buf;
}

const char *Candidate::phoneText(char *buf) const {
  bool empty = false;
  if (const char *kept = keptText(*this, kPhoneSlot, &empty)) return kept;
  // The joined number is never empty: an empty slot is not the record's.
  joinedPhone(stored, buf);
  return buf;
}

}  // namespace qev
