// Candidate texts, decoded once per snapshot.
//
// The first time the filter reads a comparison key of a record of a
// snapshot, the keys of all the record's text fields are built into its row,
// so that every later search compares them without decoding.  The rows
// belong to the snapshot and are freed with it; a record given by value, or
// one of a data set record without a snapshot, is decoded as it is read.
#include "candidate.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "../format/codec.h"
#include "../core/positioning.h"
#include "../format/snapshot.h"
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
constexpr size_t kMemoSlots = size_t{1} << 14;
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

// Keys already built by this thread.  A key depends on the field's stored
// bytes alone, so the memo answers for any data set.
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

thread_local std::unique_ptr<KeyMemo> keyMemo;

// The rows of a snapshot's records, each built the first time a search
// reads a key of its record.  Any number of threads may ask at once: each
// builds the row it lacks and publishes it with one compare-and-swap, and a
// thread that loses the race frees its copy and takes the winner's.
struct CandidateTexts : Derived {
  long records = 0;
  std::unique_ptr<std::atomic<char *>[]> rows;  // by record number; null = not built

  explicit CandidateTexts(const datasetType &set) : records(recordCount(&set)) {
    if (records > kMaxCachedRecords) return;
    rows.reset(new (std::nothrow) std::atomic<char *>[static_cast<size_t>(records) + 1]);
    if (!rows) return;
    for (long rec = 0; rec <= records; ++rec) rows[static_cast<size_t>(rec)].store(nullptr, std::memory_order_relaxed);
  }
  ~CandidateTexts() override {
    if (rows)
      for (long rec = 0; rec <= records; ++rec) std::free(rows[static_cast<size_t>(rec)].load(std::memory_order_relaxed));
  }

  // The row of record recNo (stored: its bytes in the snapshot's file), or
  // null without memory.
  const char *rowFor(long recNo, const uint8_t *stored) const {
    std::atomic<char *> &slot = rows[static_cast<size_t>(recNo)];
    if (char *row = slot.load(std::memory_order_acquire)) return row;
    char *built = buildRow(stored);
    if (!built) return nullptr;
    char *expected = nullptr;
    if (slot.compare_exchange_strong(expected, built, std::memory_order_acq_rel, std::memory_order_acquire))
      return built;
    std::free(built);
    return expected;
  }

 private:
  // A row: the offset of each slot's text, then the texts.
  static char *buildRow(const uint8_t *stored) {
    if (!keyMemo) keyMemo.reset(new (std::nothrow) KeyMemo);
    char texts[kSlots][kCandidateText];
    size_t lens[kSlots], total = 0;
    for (size_t s = 0; s < kSlots; ++s) {
      if (s >= kTextFieldCount)
        joinedPhone(stored, texts[s]);
      else if (keyMemo)
        keyMemo->keyOf(stored, s, texts[s]);
      else
        decode(stored, static_cast<TextField>(s), true, texts[s]);
      lens[s] = std::strlen(texts[s]) + 1;
      total += lens[s];
    }
    char *row = static_cast<char *>(std::malloc(kSlots * sizeof(uint16_t) + total));
    if (!row) return nullptr;
    uint16_t at = static_cast<uint16_t>(kSlots * sizeof(uint16_t));
    for (size_t s = 0; s < kSlots; ++s) {
      std::memcpy(row + s * sizeof(uint16_t), &at, sizeof at);
      std::memcpy(row + at, texts[s], lens[s]);
      at = static_cast<uint16_t>(at + lens[s]);
    }
    return row;
  }
};

const char *rowOf(const Candidate &r) {
  if (!r.looked) {
    r.looked = true;
    r.row = nullptr;
    const CandidateTexts *texts = derivedPart<CandidateTexts>(r.set, DerivedPart::CandidateTexts);
    // The rows describe the records of the snapshot's own file.
    if (texts && texts->rows && r.set->bacsHandle == r.set->snapshot->set.bacsHandle && r.recNo >= 1 &&
        r.recNo <= texts->records)
      r.row = texts->rowFor(r.recNo, r.stored);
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

}  // namespace qev
