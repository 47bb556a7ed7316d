/*
 * Packs what validation needs of a sort code into 16-byte rows and finds them again in the search
 * index. A lookup gets the checked section from sectionOf, then goes from the code's first four
 * digits to a slot, from there to an entry, and from the entry's bitmap and running count to the
 * row, which is decoded and checked against the data set. Bank codes are fetched separately, by
 * the numbers the row holds. The encoder and decoder must agree on every bit.
 */
#include "validation_rows.h"

#include "../core/positioning.h"
#include "../format/reader.h"
#include "../format/snapshot.h"
#include "../search/search_index.h"
#include "../tuning.h"

namespace qev {

namespace {

uint32_t u32(const uint8_t *p) { return static_cast<uint32_t>(le32(p)); }
uint16_t u16(const uint8_t *p) { return static_cast<uint16_t>(le16(p)); }
uint64_t u64(const uint8_t *p) { return static_cast<uint64_t>(u32(p)) | static_cast<uint64_t>(u32(p + 4)) << 32; }

void put16(uint8_t *p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void put32(uint8_t *p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

constexpr uint8_t kKindBits = 3, kSocietyBit = 4, kFormBits = 7, kFirstFormShift = 3, kSubstitutedBit = 0x40,
                  kUnusedBit = 0x80, kNextRowShift = 3;

// The section of a snapshot's index, found and its header and block slots
// checked once.
struct Section : Derived {
  IndexSection at;
  uint32_t rows = 0, entries = 0, banks = 0;
  long weightFirst = 0;
  size_t rowsAt = 0, banksAt = 0;
  const uint8_t *slots = nullptr;  // null: the snapshot has no usable section
  // slots is set last: an earlier return leaves it null, and sectionOf then refuses the section
  // even if some counts are already filled in.
  explicit Section(const datasetType &set) {
    if (!findIndexSection(&set, IndexSectionId::ValidationRows, &at)) return;
    const uint8_t *h = indexSectionBytes(at, 0, kValidationHeaderBytes);
    if (!h || u32(h) != kValidationRowsFormat) return;
    rows = u32(h + 4);
    entries = u32(h + 8);
    banks = u32(h + 12);
    weightFirst = static_cast<long>(static_cast<int32_t>(u32(h + 16)));
    // The sums are 64-bit so that 32-bit counts cannot wrap them, and the total must equal the
    // section's size exactly. Two entries, five rows and three bank codes put the rows at 20060,
    // the bank codes at 20140 and the end at 20152.
    const uint64_t rowsEnd = kValidationEntriesAt + static_cast<uint64_t>(entries) * kValidationEntryBytes;
    const uint64_t banksEnd = rowsEnd + static_cast<uint64_t>(rows) * kValidationRowBytes;
    if (banksEnd + static_cast<uint64_t>(banks) * kValidationBankCodeBytes != at.bytes) return;
    rowsAt = static_cast<size_t>(rowsEnd);
    banksAt = static_cast<size_t>(banksEnd);
    slots = indexSectionBytes(at, kValidationHeaderBytes, kValidationBlocks * kValidationBlockSlotBytes);
  }
};

// indexSectionBytes for the few bytes of an entry, a row or a bank code,
// its usual answer (the block they lie in already found whole) taken here
// without a call.
[[gnu::always_inline]] inline const uint8_t *fewBytes(const IndexSection &section, size_t at, size_t n) {
  if (section.blocks && at <= section.bytes && n <= section.bytes - at) {
    const size_t first = (section.at + at) / kIndexBlockBytes, last = (section.at + at + n - 1) / kIndexBlockBytes;
    // The acquire load keeps reads of the bytes from moving ahead of the flag check. Bytes that
    // straddle two blocks, or lie in one not marked 1, take the full call below.
    if (first == last && section.blocks[first].load(std::memory_order_acquire) == 1) return section.data + section.at + at;
  }
  return indexSectionBytes(section, at, n);
}

// The section of `set`, when the index is in use.
const Section *sectionOf(const datasetType *set) {
  if (!switchedOn(tuning.searchIndex) || !set || !set->snapshot) return nullptr;
  const Section *s = derivedPart<Section>(set, DerivedPart::ValidationRows);
  return s && s->slots ? s : nullptr;
}

// The bits set in v.
inline uint32_t bitsIn(uint64_t v) {
  // Bits are summed in pairs, then fours, then bytes; the multiplication gathers the eight byte
  // counts in the top byte, where even 64 fits.
  v = v - ((v >> 1) & 0x5555555555555555ull);
  v = (v & 0x3333333333333333ull) + ((v >> 2) & 0x3333333333333333ull);
  v = (v + (v >> 4)) & 0x0F0F0F0F0F0F0F0Full;
  return static_cast<uint32_t>((v * 0x0101010101010101ull) >> 56);
}

// The bits of the last two digits below `low` that are set, and whether
// bit `low` is.
bool rankInBlock(const uint8_t *bits, int low, uint32_t *below) {
  // With 03, 10 and 70 marked, asking for 70 counts two bits in the low word and none below bit 6
  // of the high one, so below is 2.
  const uint64_t lo = u64(bits), hi = u64(bits + 8);
  const auto mask = [](int n) { return n >= 64 ? ~uint64_t{0} : (uint64_t{1} << n) - 1; };
  if (low < 64) {
    *below = bitsIn(lo & mask(low));
    return (lo >> low) & 1;
  }
  *below = bitsIn(lo) + bitsIn(hi & mask(low - 64));
  return (hi >> (low - 64)) & 1;
}

}  // namespace

// Both distances must lie within 0 to 65535, as put16 keeps only the low 16 bits. Kinds 1, a
// society and first form 2 make byte 14 1 + 4 + 16 = 21; last form 2 and next row 3 make byte 15 2
// + 24 = 26.
void encodeValidationRow(const ValidationRow &row, uint8_t *out) {
  put32(out, static_cast<uint32_t>(row.first));
  put16(out + 4, static_cast<uint16_t>(row.last - row.first));
  put16(out + 6, static_cast<uint16_t>(row.end - row.last));
  put16(out + 8, row.bankFirst);
  put16(out + 10, row.bankLast);
  put16(out + 12, row.weightRow);
  out[14] = static_cast<uint8_t>((row.kinds & kKindBits) | (row.society ? kSocietyBit : 0) |
                                 (static_cast<uint8_t>(row.formFirst) << kFirstFormShift) |
                                 (row.substituted ? kSubstitutedBit : 0));
  out[15] = static_cast<uint8_t>(static_cast<uint8_t>(row.formLast) | (row.nextWeightRow << kNextRowShift));
}

bool decodeValidationRow(const uint8_t *in, ValidationRow *row) {
  const uint8_t flags = in[14];
  const uint8_t formFirst = static_cast<uint8_t>((flags >> kFirstFormShift) & kFormBits), formLast = in[15] & kFormBits;
  // Checked before anything is written, so a refused row leaves the output as it was. Three form
  // bits can hold 5 to 7, which AccountForm does not define.
  if ((flags & kKindBits) == 0 || (flags & kUnusedBit) || formFirst >= kAccountForms || formLast >= kAccountForms)
    return false;
  row->first = static_cast<long>(u32(in));
  row->last = row->first + u16(in + 4);
  row->end = row->last + u16(in + 6);
  row->bankFirst = u16(in + 8);
  row->bankLast = u16(in + 10);
  row->weightRow = u16(in + 12);
  row->nextWeightRow = static_cast<uint8_t>(in[15] >> kNextRowShift);
  row->kinds = flags & kKindBits;
  row->society = (flags & kSocietyBit) != 0;
  row->substituted = (flags & kSubstitutedBit) != 0;
  row->formFirst = static_cast<AccountForm>(formFirst);
  row->formLast = static_cast<AccountForm>(formLast);
  return true;
}

// For 123456 the block is 1234. A slot value of 7 leads to the entry at 20020 + 6 * 20 = 20140,
// and its count of 40 with two marked codes below 56 gives row 42, counted from 0. On false, row
// may already be overwritten, while weightFirst is set only on success.
bool findValidationRow(const datasetType *set, long code, ValidationRow *row, long *weightFirst) {
  if (code < 0 || code >= static_cast<long>(kValidationBlocks) * kSortCodesPerBlock) return false;
  const Section *s = sectionOf(set);
  if (!s) return false;
  const uint16_t entryNo = u16(s->slots + static_cast<size_t>(code / kSortCodesPerBlock) * kValidationBlockSlotBytes);
  if (entryNo == 0 || entryNo > s->entries) return false;
  const uint8_t *entry =
      fewBytes(s->at, kValidationEntriesAt + (entryNo - 1u) * kValidationEntryBytes, kValidationEntryBytes);
  uint32_t below = 0;
  if (!entry || !rankInBlock(entry + 4, static_cast<int>(code % kSortCodesPerBlock), &below)) return false;
  // In 64 bits a count near the 32-bit limit cannot wrap round to a valid row.
  const uint64_t rank = static_cast<uint64_t>(u32(entry)) + below;
  if (rank >= s->rows) return false;
  const uint8_t *stored =
      fewBytes(s->at, s->rowsAt + static_cast<size_t>(rank) * kValidationRowBytes, kValidationRowBytes);
  if (!stored || !decodeValidationRow(stored, row)) return false;
  // The records must be branches of the file, the walk's end at most one
  // past its last record, the bank codes in the table.
  const long records = recordCount(set);
  if (row->first < 1 || row->last > records || row->end <= row->last || row->end > records + 1) return false;
  if ((row->bankFirst != kNoBankCode && row->bankFirst >= s->banks) ||
      (row->bankLast != kNoBankCode && row->bankLast >= s->banks))
    return false;
  *weightFirst = s->weightFirst;
  return true;
}

bool validationBankCode(const datasetType *set, uint16_t id, char out[5]) {
  const Section *s = sectionOf(set);
  if (id == kNoBankCode || !s || id >= s->banks) return false;
  const uint8_t *p = fewBytes(s->at, s->banksAt + id * kValidationBankCodeBytes, kValidationBankCodeBytes);
  if (!p) return false;
  size_t n = 0;
  // A four-letter code has no NUL in the section, so the length ends the copy and the terminator
  // goes in out[4]. An empty code leaves an empty text and returns false.
  while (n < kValidationBankCodeBytes && p[n]) {
    out[n] = static_cast<char>(p[n]);
    ++n;
  }
  out[n] = '\0';
  return n > 0;
}

}  // namespace qev
