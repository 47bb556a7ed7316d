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
  MemoEntry *memo = nullptr;
  size_t memoCount = 0;
  char *memoText = nullptr;
  size_t memoUsed = 0, memoCapacity = 0;
  bool memoFailed = false;
};

Cache cache;

void drop() {
  std::free(cache.rowAt);
  std::free(cache.guard);
  std::free(cache.arena);
  std::free(cache.memo);
  std::free(cache.memoText);
  cache = Cache();
}

// A hash of a stored record: eight independent lanes over its 8-byte words
// (kept in registers), then its last bytes, folded together.
inline uint64_t word(const uint8_t *p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}
inline uint64_t mixIn(uint64_t h, uint64_t w) { return (h ^ w) * 0x100000001B3ULL; }

uint64_t hashRecord(const uint8_t *p) {
  constexpr size_t kWords = QEV_RECORD_SIZE / 8;
  constexpr uint64_t k = 0x9E3779B97F4A7C15ULL;
  uint64_t h0 = k, h1 = k * 2, h2 = k * 3, h3 = k * 4, h4 = k * 5, h5 = k * 6, h6 = k * 7, h7 = k * 8;
  size_t i = 0;
  for (; i + 8 <= kWords; i += 8) {
    const uint8_t *q = p + 8 * i;
    h0 = mixIn(h0, word(q));
    h1 = mixIn(h1, word(q + 8));
    h2 = mixIn(h2, word(q + 16));
    h3 = mixIn(h3, word(q + 24));
    h4 = mixIn(h4, word(q + 32));
    h5 = mixIn(h5, word(q + 40));
    h6 = mixIn(h6, word(q + 48));
    h7 = mixIn(h7, word(q + 56));
  }
  uint64_t rest[8] = {};
  for (size_t j = 0; i < kWords; ++i, ++j) rest[j] = word(p + 8 * i);
  uint64_t tail = 0;
  for (size_t b = kWords * 8; b < QEV_RECORD_SIZE; ++b) tail = (tail << 8) | p[b];
  rest[7] ^= tail ^ (static_cast<uint64_t>(QEV_RECORD_SIZE) << 56);
  h0 = mixIn(h0, rest[0]);
  h1 = mixIn(h1, rest[1]);
  h2 = mixIn(h2, rest[2]);
  h3 = mixIn(h3, rest[3]);
  h4 = mixIn(h4, rest[4]);
  h5 = mixIn(h5, rest[5]);
  h6 = mixIn(h6, rest[6]);
  h7 = mixIn(h7, rest[7]);
  auto fold = [](uint64_t h) { return (h ^ (h >> 29)) * 0x9E3779B97F4A7C15ULL; };
  const uint64_t a = (fold(h0) + fold(h1) * 3) ^ (fold(h2) + fold(h3) * 5);
  const uint64_t b = (fold(h4) + fold(h5) * 7) ^ (fold(h6) + fold(h7) * 11);
  const uint64_t out = (a ^ (b >> 31) ^ (b << 33)) * k;
  return out ^ (out >> 32);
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

// Remembers the key of a field's stored bytes; quietly does nothing when
// the memo is full or cannot grow.
void remember(const uint8_t *bytes, size_t width, uint64_t hash, size_t f, size_t slot, const char *key) {
  if (cache.memoCount >= kMemoSlots / 2) return;
  const size_t keyLen = std::strlen(key) + 1, len = width + keyLen;
  if (cache.memoUsed + len > cache.memoCapacity) {
    const size_t grown = cache.memoCapacity * 2 + len + 4096;
    if (grown > 0xFFFFFFF0u) return;
    char *text = static_cast<char *>(std::realloc(cache.memoText, grown));
    if (!text) return;
    cache.memoText = text;
    cache.memoCapacity = grown;
  }
  std::memcpy(cache.memoText + cache.memoUsed, bytes, width);
  std::memcpy(cache.memoText + cache.memoUsed + width, key, keyLen);
  cache.memo[slot] = {hash, static_cast<uint32_t>(cache.memoUsed + 1), static_cast<uint8_t>(f)};
  cache.memoUsed += len;
  ++cache.memoCount;
}

// The key of a field, from the memo when the same stored bytes had one.
void keyOf(const uint8_t *stored, size_t f, char *buf) {
  const FieldLayout at = kFields[f];
  const uint8_t *bytes = stored + at.offset;
  if (!cache.memo && !cache.memoFailed) {
    cache.memo = static_cast<MemoEntry *>(std::calloc(kMemoSlots, sizeof(MemoEntry)));
    cache.memoFailed = !cache.memo;
  }
  if (!cache.memo) {
    decode(stored, static_cast<TextField>(f), true, buf);
    return;
  }
  uint64_t hash = 0xCBF29CE484222325ULL ^ f;
  for (size_t i = 0; i < at.width; ++i) hash = (hash ^ bytes[i]) * 0x100000001B3ULL;
  size_t slot = static_cast<size_t>(hash ^ (hash >> 29)) & (kMemoSlots - 1);
  size_t freeSlot = kMemoSlots;
  for (int probe = 0; probe < kMemoProbes; ++probe, slot = (slot + 1) & (kMemoSlots - 1)) {
    const MemoEntry &e = cache.memo[slot];
    if (e.at == 0) {
      freeSlot = slot;
      break;
    }
    const char *kept = cache.memoText + e.at - 1;
    if (e.hash == hash && e.field == f && std::memcmp(kept, bytes, at.width) == 0) {
      std::strcpy(buf, kept + at.width);
      return;
    }
  }
  decode(stored, static_cast<TextField>(f), true, buf);
  if (freeSlot != kMemoSlots) remember(bytes, at.width, hash, f, freeSlot, buf);
}

// Builds the row of a record at the end of the arena; null when it cannot.
const char *buildRow(const uint8_t *stored, long recNo, uint64_t hash) {
  char texts[kSlots][kCandidateText];
  size_t lens[kSlots], total = 0;
  for (size_t s = 0; s < kSlots; ++s) {
    if (s < kTextFieldCount)
      keyOf(stored, s, texts[s]);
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

#ifdef QEV_TESTING
void storeCrushRec(const CrushRec &r, uint8_t *out) { encodeCrushRec(r, out); }
#endif

}  // namespace qev
