#include "carried_texts.h"

#include <cstddef>
#include <cstring>

#include "../format/format.h"
#include "../format/reader.h"
#include "copy_bytes.h"

namespace qev {

namespace {

// Runs of stored bytes the display texts are made from, laid out the same
// in CrushRec: every text's own field, the owning bank's two names, and the
// three runs that hold all of them (the short title; the location names to
// the owning bank's full name; the address lines).
struct TextRun {
  size_t storedAt, crushAt, bytes;
};
constexpr TextRun run(BranchField first, size_t crushAt, BranchField last) {
  return {offsetOf(first), crushAt,
          static_cast<size_t>(offsetOf(last) + fieldInfo(last).width - offsetOf(first))};
}
#define QEV_RUN(first, last) run(BranchField::first, offsetof(CrushRec, first), BranchField::last)
constexpr TextRun kAllTexts[] = {QEV_RUN(shortBranchTitle, shortBranchTitle), QEV_RUN(majorLocationName, ownerBankFullName),
                                 QEV_RUN(property, county)};
constexpr TextRun kOwnerNames[] = {QEV_RUN(ownerBankShortName, ownerBankFullName)};
#undef QEV_RUN
// Each run is as contiguous in CrushRec as in the stored record.
static_assert(offsetof(CrushRec, ownerBankFullName) - offsetof(CrushRec, majorLocationName) ==
                  offsetOf(BranchField::ownerBankFullName) - offsetOf(BranchField::majorLocationName),
              "the location names to the owning bank's name lie side by side");
static_assert(offsetof(CrushRec, county) - offsetof(CrushRec, property) ==
                  offsetOf(BranchField::county) - offsetOf(BranchField::property),
              "the address lines lie side by side");

template <size_t N>
bool sameRuns(const uint8_t *stored, const CrushRec &C, const TextRun (&runs)[N]) {
  const char *crushed = reinterpret_cast<const char *>(&C);
  for (const TextRun &r : runs)
    if (std::memcmp(stored + r.storedAt, crushed + r.crushAt, r.bytes) != 0) return false;
  return true;
}

// The pool text at `offset`, at most `width` bytes.
bool poolText(const TextSection &t, uint32_t offset, size_t width, CarriedText *out) {
  if (offset >= t.poolBytes) return false;  // kNotCarried among them
  const size_t len = t.pool[offset];
  if (len > width || len >= t.poolBytes - offset) return false;
  *out = {reinterpret_cast<const char *>(t.pool + offset + 1), len};
  return true;
}

bool lookUp(CarriedRow &r) {
  if (r.looked) return r.row != nullptr;
  r.looked = true;
  const TextSection *t = r.texts;
  const datasetType *set = t ? currentDataset(r.S) : nullptr;
  const long n = r.S->returnPos;
  if (!set || n < 1 || static_cast<unsigned long>(n) > t->rows) return false;
  r.stored = fileSpan(set->bacsHandle, static_cast<int64_t>(n - 1) * kRecordSize, kRecordSize);
  if (!r.stored) return false;
  r.row = t->bytes(t->section, kBranchTextsHeader + static_cast<size_t>(n - 1) * kBranchTextsRow, kBranchTextsRow);
  return r.row != nullptr;
}

}  // namespace

bool carriedText(CarriedRow &r, DisplayText which, size_t width, CarriedText *out) {
  if (!lookUp(r)) return false;
  // The owning bank's names are compared alone where nothing else is
  // needed (a scheme record presenting them); the rest all at once.
  const bool owner = which == DisplayText::OwnerBankShortName || which == DisplayText::OwnerBankFullName;
  if (owner && r.allSame < 0) {
    if (r.ownerSame < 0) r.ownerSame = sameRuns(r.stored, r.S->crushed, kOwnerNames);
    if (!r.ownerSame) return false;
  } else {
    if (r.allSame < 0) r.allSame = sameRuns(r.stored, r.S->crushed, kAllTexts);
    if (!r.allSame) return false;
  }
  const uint32_t offset = static_cast<uint32_t>(le24(r.row + static_cast<size_t>(which) * kTextOffsetBytes));
  return poolText(*r.texts, offset, width, out);
}

uint32_t copyCarriedTexts(CarriedRow &r, char *const (&fields)[kDisplayTexts], const uint8_t (&widths)[kDisplayTexts]) {
  if (!lookUp(r)) return 0;
  if (r.allSame < 0) r.allSame = sameRuns(r.stored, r.S->crushed, kAllTexts);
  if (!r.allSame) return 0;
  uint32_t copied = 0;
  for (size_t i = 0; i < kDisplayTexts; ++i) {
    CarriedText t;
    if (!poolText(*r.texts, static_cast<uint32_t>(le24(r.row + i * kTextOffsetBytes)), widths[i], &t)) continue;
    copyBytes(fields[i], t.text, t.len);
    copied |= 1u << i;
  }
  return copied;
}

bool carriedBankNames(const TextSection *t, long code, size_t fullWidth, size_t shortWidth, CarriedText *full,
                      CarriedText *abbr) {
  if (!t) return false;
  // The entries are in ascending order of code.
  uint32_t lo = 0, hi = t->banks;
  while (lo < hi) {
    const uint32_t mid = lo + (hi - lo) / 2;
    const uint8_t *e = t->bankEntries + static_cast<size_t>(mid) * kBankNamesEntry;
    const long entryCode = le32(e);
    if (entryCode == code)
      return poolText(*t, static_cast<uint32_t>(le24(e + 4)), fullWidth, full) &&
             poolText(*t, static_cast<uint32_t>(le24(e + 4 + kTextOffsetBytes)), shortWidth, abbr);
    if (entryCode < code)
      lo = mid + 1;
    else
      hi = mid;
  }
  return false;
}

}  // namespace qev
