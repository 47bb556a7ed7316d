#include "branch_texts_section.h"

#include "../format/reader.h"
#include "../format/snapshot.h"
#include "../core/positioning.h"
#include "../tuning.h"
#include "search_index.h"

namespace qev {

namespace {

const uint8_t *sectionBytes(const void *section, size_t at, size_t n) {
  return indexSectionBytes(*static_cast<const IndexSection *>(section), at, n);
}

uint32_t u32At(const uint8_t *p) { return static_cast<uint32_t>(le32(p)); }

// The section of a snapshot, its header read and checked against the
// section's length and the records of the pair, its bank entries and pool
// checked whole (they are small beside the rows, which are checked as they
// are read).
struct BranchTextsPart : Derived {
  IndexSection section;
  TextSection texts;
  bool usable = false;

  explicit BranchTextsPart(const datasetType &set) {
    if (!findIndexSection(&set, IndexSectionId::BranchTexts, &section)) return;
    const uint8_t *head = indexSectionBytes(section, 0, kBranchTextsHeader);
    if (!head || u32At(head + 12) != kDisplayTexts) return;
    const uint64_t rows = u32At(head), banks = u32At(head + 4), pool = u32At(head + 8);
    const uint64_t banksAt = kBranchTextsHeader + rows * kBranchTextsRow, poolAt = banksAt + banks * kBankNamesEntry;
    if (rows != static_cast<uint64_t>(recordCount(&set)) || poolAt + pool != section.bytes || pool == 0) return;
    const uint8_t *tail = indexSectionBytes(section, static_cast<size_t>(banksAt), static_cast<size_t>(section.bytes - banksAt));
    if (!tail) return;
    texts.section = &section;
    texts.bytes = sectionBytes;
    texts.rows = static_cast<uint32_t>(rows);
    texts.bankEntries = tail;
    texts.banks = static_cast<uint32_t>(banks);
    texts.pool = tail + (poolAt - banksAt);
    texts.poolBytes = static_cast<uint32_t>(pool);
    usable = true;
  }
};

}  // namespace

const TextSection *branchTextsOf(const datasetType *set) {
  // The index switched on, and the one of this data set's snapshot.  (A
  // block found damaged elsewhere in the index leaves the section as good
  // as it was: every byte of it that is read is checked.)
  if (!switchedOn(tuning.presentFromIndex) || !switchedOn(tuning.searchIndex) || !set || !set->snapshot ||
      set->bacsHandle != set->snapshot->set.bacsHandle)
    return nullptr;
  const BranchTextsPart *part = derivedPart<BranchTextsPart>(set, DerivedPart::BranchTexts);
  return part && part->usable ? &part->texts : nullptr;
}

}  // namespace qev
