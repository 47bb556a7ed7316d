// The candidate texts of a pair's records as ids of its index's texts
// (layout: engine/search/free_text_rows_format.h).  Each slot takes the
// narrowest form: a field with few distinct keys (a bank's name, a town, a
// county) a dictionary and a byte or two a record, a field whose keys are
// mostly the record's own (a postcode, a telephone number) the id itself.
#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "format/format.h"
#include "format/reader.h"
#include "search/candidate.h"
#include "search/free_text_rows_format.h"
#include "search_index_builder.h"

namespace qevbuild {

using namespace qev;

namespace {

void put32(std::vector<uint8_t> &out, size_t at, uint32_t v) { putLe32(out.data() + at, static_cast<int32_t>(v)); }

struct SlotPlan {
  uint8_t width = 0, kind = kSlotByDictionary;
  uint16_t column = 0;
  std::vector<uint32_t> dictionary;                 // ids, ascending
  std::unordered_map<uint32_t, uint32_t> entryOf;  // id -> its entry
};

// The narrowest form of a slot whose records have `ids`.
void plan(const std::vector<uint32_t> &ids, SlotPlan *p) {
  for (uint32_t id : ids) p->entryOf.emplace(id, 0);
  for (const auto &e : p->entryOf) p->dictionary.push_back(e.first);
  std::sort(p->dictionary.begin(), p->dictionary.end());
  for (uint32_t i = 0; i < p->dictionary.size(); ++i) p->entryOf[p->dictionary[i]] = i;
  const size_t distinct = p->dictionary.size(), records = ids.size();
  uint8_t width = 0;
  while (width < kMaxSlotWidth && distinct > (size_t{1} << (8 * width))) ++width;
  const size_t byDictionary = records * width + distinct * 4;
  if (records * kMaxSlotWidth <= byDictionary) {
    p->kind = kSlotById;
    p->width = kMaxSlotWidth;
    p->dictionary.clear();
    p->entryOf.clear();
  } else {
    p->width = width;
  }
}

uint32_t rowValue(const SlotPlan &p, uint32_t id) {
  if (p.kind == kSlotByDictionary) return p.entryOf.at(id);
  return id == kIdEmpty ? kValueEmpty : id == kIdNotKept ? kValueNotKept : id;
}

}  // namespace

std::vector<uint8_t> buildFreeTextRows(const uint8_t *bacs, size_t bacsSize, const IndexPostings &texts) {
  const size_t records = bacsSize / kRecordSize;
  if (texts.byText.size() >= kMaxSlotId || records == 0) return {};
  std::unordered_map<std::string, uint32_t> idOf;
  idOf.reserve(texts.byText.size());
  uint32_t next = 0;
  for (const auto &t : texts.byText) idOf.emplace(t.first, next++);

  // The id of each slot of each record.  The records left to the scan have
  // no texts in the index, and their rows are not read: they say empty.
  std::vector<std::vector<uint32_t>> ids(kFreeTextSlots, std::vector<uint32_t>(records, kIdEmpty));
  for (size_t rec = 1; rec <= records; ++rec) {
    const uint8_t *stored = bacs + (rec - 1) * kRecordSize;
    if (leftToTheScan(stored, rec)) continue;
    const Candidate r{nullptr, 0, stored};
    char buf[kCandidateText];
    for (size_t s = 0; s < kFreeTextSlots; ++s) {
      const char *t = s == kPhoneSlot ? r.phoneText(buf) : r.key(static_cast<TextField>(s), buf);
      if (!*t) {
        ids[s][rec - 1] = kIdEmpty;
        continue;
      }
      const auto found = idOf.find(t);
      ids[s][rec - 1] = found != idOf.end() ? found->second : kIdNotKept;
    }
  }

  SlotPlan plans[kFreeTextSlots];
  size_t rowBytes = 0, dictionaryBytes = 0;
  for (size_t s = 0; s < kFreeTextSlots; ++s) {
    plan(ids[s], &plans[s]);
    plans[s].column = static_cast<uint16_t>(rowBytes);
    rowBytes += plans[s].width;
    dictionaryBytes += plans[s].dictionary.size() * 4;
  }
  const size_t dictionariesAt = kFreeTextRowsHeader + kFreeTextSlots * kFreeTextSlotBytes;
  const size_t rowsAt = dictionariesAt + dictionaryBytes;
  std::vector<uint8_t> out(rowsAt + records * rowBytes, 0);
  put32(out, 0, kFreeTextRowsFormat);
  put32(out, 4, static_cast<uint32_t>(records));
  put32(out, 8, static_cast<uint32_t>(texts.byText.size()));
  put32(out, 12, static_cast<uint32_t>(rowBytes));
  put32(out, 16, static_cast<uint32_t>(kFreeTextSlots));
  put32(out, 20, static_cast<uint32_t>(rowsAt));
  size_t dictionary = dictionariesAt;
  for (size_t s = 0; s < kFreeTextSlots; ++s) {
    const SlotPlan &p = plans[s];
    const size_t at = kFreeTextRowsHeader + s * kFreeTextSlotBytes;
    out[at] = p.width;
    out[at + 1] = p.kind;
    out[at + 2] = static_cast<uint8_t>(p.column);
    out[at + 3] = static_cast<uint8_t>(p.column >> 8);
    put32(out, at + 4, static_cast<uint32_t>(dictionary));
    put32(out, at + 8, static_cast<uint32_t>(p.dictionary.size()));
    for (uint32_t id : p.dictionary) {
      put32(out, dictionary, id);
      dictionary += 4;
    }
    for (size_t rec = 0; rec < records; ++rec) {
      const uint32_t v = rowValue(p, ids[s][rec]);
      uint8_t *cell = out.data() + rowsAt + rec * rowBytes + p.column;
      for (uint8_t b = 0; b < p.width; ++b) cell[b] = static_cast<uint8_t>(v >> (8 * b));
    }
  }
  return out;
}

}  // namespace qevbuild
