// Candidate texts, decoded once per snapshot.
//
// The first time the filter reads a comparison key of a record of a
// snapshot, the keys of all text fields of all its records are built into
// one row per record, so that every later search compares them without
// decoding.  The rows belong to the snapshot and are freed with it; a
// record given by value, or one of a data set record without a snapshot, is
// decoded as it is read.
#include "candidate.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "../dataset/codec.h"
#include "../dataset/positioning.h"
#include "../dataset/snapshot.h"
#include "../text/names.h"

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

// A row: the keys of every text field, then the joined dialling code and
// number the free text is tried on.
constexpr size_t kPhoneSlot = kTextFieldCount;
constexpr size_t kSlots = kPhoneSlot + 1;

// Keys already built, by field and stored bytes: most texts of a directory
// (bank names, towns, counties) recur across its records, and a key depends
// on the stored bytes alone.
constexpr size_t kMemoSlots = size_t{1} << 17;
constexpr int kMemoProbes = 16;

struct MemoEntry {
  uint64_t hash;
  uint32_t at;     // of its stored bytes and then its key in the memo text, + 1; 0 = free
  uint8_t field;
};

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

// The memo of keys while the rows are built.
class KeyMemo {
 public:
  KeyMemo() : slots_(kMemoSlots) {}
  // The key of a field, from the memo when the same stored bytes had one.
  void keyOf(const uint8_t *stored, size_t f, char *buf) {
    const FieldLayout at = kFields[f];
    const uint8_t *bytes = stored + at.offset;
    uint64_t hash = 0xCBF29CE484222325ULL ^ f;
    for (size_t i = 0; i < at.width; ++i) hash = (hash ^ bytes[i]) * 0x100000001B3ULL;
    size_t slot = static_cast<size_t>(hash ^ (hash >> 29)) & (kMemoSlots - 1);
    size_t freeSlot = kMemoSlots;
    for (int probe = 0; probe < kMemoProbes; ++probe, slot = (slot + 1) & (kMemoSlots - 1)) {
      const MemoEntry &e = slots_[slot];
      if (e.at == 0) {
        freeSlot = slot;
        break;
      }
      const char *kept = text_.data() + e.at - 1;
      if (e.hash == hash && e.field == f && std::memcmp(kept, bytes, at.width) == 0) {
        std::strcpy(buf, kept + at.width);
        return;
      }
    }
    decode(stored, static_cast<TextField>(f), true, buf);
    if (freeSlot != kMemoSlots && count_ < kMemoSlots / 2 && text_.size() < 0xFFFFFFF0u / 2) {
      slots_[freeSlot] = {hash, static_cast<uint32_t>(text_.size() + 1), static_cast<uint8_t>(f)};
      text_.insert(text_.end(), bytes, bytes + at.width);
      text_.insert(text_.end(), buf, buf + std::strlen(buf) + 1);
      ++count_;
    }
  }

 private:
  std::vector<MemoEntry> slots_;
  std::vector<char> text_;
  size_t count_ = 0;
};

// The rows of every record of a snapshot.
struct CandidateTexts : Derived {
  long records = 0;
  std::vector<uint32_t> rowAt;  // arena offset + 1 of each record's row; 0 = none
  std::vector<char> arena;

  explicit CandidateTexts(const datasetType &set) : records(recordCount(&set)) {
    if (records > kMaxCachedRecords) return;
    rowAt.assign(static_cast<size_t>(records) + 1, 0);
    KeyMemo memo;
    for (long rec = 1; rec <= records; ++rec) {
      const uint8_t *stored =
          fileSpan(set.bacsHandle, static_cast<int64_t>(rec - 1) * QEV_RECORD_SIZE, QEV_RECORD_SIZE);
      if (stored && !buildRow(stored, rec, memo)) break;
    }
  }

  // Builds the row of a record at the end of the arena; false when the
  // arena is full.
  bool buildRow(const uint8_t *stored, long recNo, KeyMemo &memo) {
    char texts[kSlots][kCandidateText];
    size_t lens[kSlots], total = 0;
    for (size_t s = 0; s < kSlots; ++s) {
      if (s < kTextFieldCount)
        memo.keyOf(stored, s, texts[s]);
      else
        joinedPhone(stored, texts[s]);
      lens[s] = std::strlen(texts[s]) + 1;
      total += lens[s];
    }
    const size_t rowSize = kSlots * sizeof(uint16_t) + total;
    if (arena.size() + rowSize > 0xFFFFFFF0u) return false;
    const size_t start = arena.size();
    arena.resize(start + rowSize);
    char *row = arena.data() + start;
    uint16_t at = static_cast<uint16_t>(kSlots * sizeof(uint16_t));
    for (size_t s = 0; s < kSlots; ++s) {
      std::memcpy(row + s * sizeof(uint16_t), &at, sizeof at);
      std::memcpy(row + at, texts[s], lens[s]);
      at = static_cast<uint16_t>(at + lens[s]);
    }
    rowAt[static_cast<size_t>(recNo)] = static_cast<uint32_t>(start + 1);
    return true;
  }
};

const char *rowOf(const Candidate &r) {
  if (!r.looked) {
    r.looked = true;
    r.row = nullptr;
    const CandidateTexts *texts = derivedPart<CandidateTexts>(r.set, DerivedPart::CandidateTexts);
    // The rows describe the records of the snapshot's own file.
    if (texts && r.set->bacsHandle == r.set->snapshot->set.bacsHandle && r.recNo >= 1 &&
        r.recNo < static_cast<long>(texts->rowAt.size()) && texts->rowAt[static_cast<size_t>(r.recNo)] != 0)
      r.row = texts->arena.data() + texts->rowAt[r.recNo] - 1;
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

#ifdef QEV_TESTING
void storeCrushRec(const CrushRec &r, uint8_t *out) { encodeCrushRec(r, out); }
#endif

}  // namespace qev
