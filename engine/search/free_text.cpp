// The free-text test: a search text tried against about thirty-five fields
// of a branch record, longest fields first.  Between groups a length gate
// stops a text too long for every field that remains; since the gates only
// narrow, the test is whether any field its length reaches matches.
#include "free_text.h"

#include <atomic>
#include <cstring>

#include "../format/format.h"
#include "../text/decimal.h"
#include "../text/names.h"
#include "../text/primitives.h"
#include "candidate_rows.h"
#include "free_text_rows_format.h"
#include "search.h"
#include "search_index.h"
#include "../tuning.h"

namespace qev {

namespace {

// A text longer than a field's presented width cannot match inside it.
constexpr size_t kStreetShown = fieldInfo(BranchField::street).shown;
constexpr size_t kBranchNameShown = fieldInfo(BranchField::branchName).shown;
constexpr size_t kTownShown = fieldInfo(BranchField::town).shown;
constexpr size_t kShortTitleShown = fieldInfo(BranchField::shortBranchTitle).shown;
constexpr size_t kOwnerShortShown = fieldInfo(BranchField::ownerBankShortName).shown;
static_assert(kStreetShown == 60 && kBranchNameShown == 35 && kTownShown == 30 && kShortTitleShown == 27 &&
                  kOwnerShortShown == 20,
              "the widths the free-text test steps through");
constexpr size_t kAnyLength = kTextBuffer;

// A text of the record, the pattern tried on it, and the longest text
// (length of letters, digits and spaces) that reaches it; in the order the
// test tries them.
struct TextStep {
  size_t slot;
  FreeTextPattern pattern;
  size_t upTo;
};
constexpr size_t slotOf(TextField f) { return static_cast<size_t>(f); }
using F = TextField;
constexpr TextStep kTextSteps[] = {
    {slotOf(F::fullBranchTitle), kByKey, kAnyLength},
    {slotOf(F::ownerBankFullName), kByKey, kAnyLength},
    {slotOf(F::property), kByKey, kAnyLength},
    {slotOf(F::street), kByKey, kStreetShown},
    {slotOf(F::locality), kByKey, kStreetShown},
    {slotOf(F::branchName), kByKey, kBranchNameShown},
    {slotOf(F::branchName2), kByKey, kBranchNameShown},
    {slotOf(F::majorLocationName), kByKey, kTownShown},
    {slotOf(F::minorLocationName), kByKey, kTownShown},
    {slotOf(F::town), kByKey, kTownShown},
    {slotOf(F::county), kByKey, kTownShown},
    {slotOf(F::shortBranchTitle), kByKey, kShortTitleShown},
    {slotOf(F::ownerBankShortName), kByKey, kOwnerShortShown},
    {kPhoneSlot, kByNumber, kOwnerShortShown},
    {slotOf(F::postcode), kByText, 8},
    {slotOf(F::bankBIC), kByText, 8},
    {slotOf(F::chapsEEuroRoutingBICBank), kByText, 8},
    {slotOf(F::branchBIC), kByText, 3},
    {slotOf(F::chapsEEuroRoutingBICBranch), kByText, 3},
    {slotOf(F::centralBankCountryCode), kByText, 2},
    {slotOf(F::supervisoryBody), kByText, 1},
    {slotOf(F::branchTypeIndicator), kByText, 1},
};
static_assert(sizeof kTextSteps / sizeof kTextSteps[0] == kFreeTextSlots, "every slot is tried once");

// The numbers an all-digit text is tried on, rendered "%0*ld" to `width`,
// in the same way.  A handling bank of 0 is not tried.
struct NumberStep {
  NumberAt at;
  int width;
  size_t upTo;
  bool notZero;
};
constexpr NumberStep kNumberSteps[] = {
    {kSortCodeAt, 6, 6, false},
    {kMainBranchSortCodeAt, 6, 6, false},
    {kBacsRedirectToSortCodeAt, 6, 6, false},
    {kChapsPSettlementBankAt, 6, 6, false},
    {kCCCCDebitAgencySortCodeAt, 6, 6, false},
    {kOwnerBankCodeAt, 0, 4, false},
    {kBacsSettlementBankAt, 0, 4, false},
    {kBacsHandlingBankAt, 4, 4, true},
    {kChapsEEuroSettlementMemberAt, 0, 3, false},
    {kCCCCSettlementBankAt, 0, 3, false},
    {kSubBranchSuffixAt, 2, 2, false},
    {kBacsSettlementSectionAt, 2, 2, false},
    {kBacsSettlementSubSectionAt, 2, 2, false},
    {kBacsHandlingBankStreamAt, 2, 2, false},
};

const LikePattern &patternOf(const FreeText &t, FreeTextPattern p) {
  return p == kByKey ? t.byKey : p == kByText ? t.byText : t.byNumber;
}

// One text of the record, decoded (or read where the index keeps it).
bool slotMatches(const FreeText &t, const Candidate &r, const TextStep &step) {
  char buf[kCandidateText];
  const char *text = step.slot == kPhoneSlot ? r.phoneText(buf) : r.key(static_cast<TextField>(step.slot), buf);
  return likeMatch(patternOf(t, step.pattern), text) == 1;
}

bool numbersMatch(const FreeText &t, const Candidate &r) {
  if (!t.allDigits) return false;
  for (const NumberStep &n : kNumberSteps) {
    if (t.length > n.upTo) break;
    const long v = r.number(n.at);
    if (n.notZero && v == 0) continue;
    char text[kDecimalText];
    formatDecimal(v, n.width, text);
    if (likeMatch(t.byText, text) == 1) return true;
  }
  return false;
}

// The first entry of a dictionary of `n` ascending ids whose id is `id` or
// more.
uint32_t firstEntryFrom(const uint8_t *dictionary, uint32_t n, uint32_t id) {
  uint32_t lo = 0, hi = n;
  while (lo < hi) {
    const uint32_t mid = lo + (hi - lo) / 2;
    if (static_cast<uint32_t>(le32(dictionary + static_cast<size_t>(mid) * 4)) < id)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

// The slots of `rows` the text's length reaches, as values of a row.
void findSlots(const FreeText &t, const CandidateRows &rows, FreeTextSlots *out) {
  out->count = 0;
  for (const TextStep &step : kTextSteps) {
    if (t.length > step.upTo) break;
    const CandidateRows::Slot &s = rows.slots[step.slot];
    FreeTextSlot f{s.column, s.width, static_cast<uint8_t>(step.slot), static_cast<uint8_t>(step.pattern), 0, 0, 0, 0, 0};
    const uint32_t from = t.ranges.from[step.pattern], to = t.ranges.to[step.pattern];
    if (s.kind == kSlotById) {
      f.matchFrom = from;
      f.matchTo = to;
      // Every value from the texts' count on names none of them; the
      // empty key is not one of those the index cannot say.
      f.unsaidFrom = rows.texts;
      f.unsaidTo = kValueEmpty;
      f.entries = UINT32_MAX;
    } else {
      // The dictionary ascends (candidate.cpp checks it): the entries of
      // the range are consecutive, and so are those it cannot say.
      f.matchFrom = firstEntryFrom(s.dictionary, s.entries, from);
      f.matchTo = firstEntryFrom(s.dictionary, s.entries, to);
      f.unsaidFrom = firstEntryFrom(s.dictionary, s.entries, rows.texts);
      f.unsaidTo = firstEntryFrom(s.dictionary, s.entries, kIdEmpty);
      f.entries = s.entries;
    }
    // A slot no text of the ranges is in cannot match.  (Its row values
    // the index cannot say, which a correct index has none of, are decoded
    // only in the slots that can.)
    if (f.matchFrom < f.matchTo) out->at[out->count++] = f;
  }
  out->rows = &rows;
}

// The slots of the candidate's snapshot, found at the first candidate of
// it; null when the snapshot's index does not keep its texts or the text
// cannot use them.
const FreeTextSlots *slotsFor(const FreeText &t, const Candidate &r) {
  const datasetType *set = r.set;
  const qevSnapshot *snapshot = set ? set->snapshot : nullptr;
  if (!snapshot || set->bacsHandle != snapshot->set.bacsHandle || !switchedOn(tuning.searchIndex) ||
      !switchedOn(tuning.keptCandidateTexts))
    return nullptr;
  if (t.slots.serial != snapshot->serial) {
    t.slots.serial = snapshot->serial;
    t.slots.rows = nullptr;
    t.slots.count = 0;
    const CandidateRows *rows = candidateRowsOf(set);
    if (rows && rows->serial == snapshot->serial && freeTextRanges(set, t) && t.ranges.serial == rows->serial)
      findSlots(t, *rows, &t.slots);
  }
  return t.slots.rows ? &t.slots : nullptr;
}

std::atomic<uint64_t> preparedTexts{0};

}  // namespace

void prepareFreeText(char *searchText, FreeText *t) {
  t->text[0] = '\0';
  if (searchText) {
    trim(searchText);
    toUpper(searchText);
    const size_t n = strnlen(searchText, kTextBuffer - 1);
    std::memcpy(t->text, searchText, n);
    t->text[n] = '\0';
  }
  char work[kTextBuffer], A[kTextBuffer], D[kTextBuffer];
  std::memcpy(work, t->text, sizeof work);
  onlyAlphaNumeric(work, A, sizeof A);
  std::memcpy(work, t->text, sizeof work);
  onlyDigit(work, D, sizeof D);
  makeWildCompare(t->text, t->M, sizeof t->M);
  std::memcpy(work, t->text, sizeof work);
  noSpace(work, t->N, sizeof t->N);
  t->length = std::strlen(A);
  t->allDigits = std::strcmp(D, A) == 0;
  compileLike(t->text, &t->byText);
  compileLike(t->M, &t->byKey);
  compileLike(t->N, &t->byNumber);
  t->generation = preparedTexts.fetch_add(1, std::memory_order_relaxed) + 1;
  t->ranges = FreeTextRanges{};
  t->slots.serial = 0;
  t->slots.rows = nullptr;
}

long freeTextMatches(const FreeText &t, const Candidate &r) {
  // A plain text begins exactly the index's texts of its ranges: where the
  // index keeps a record's texts, the values of its row say whether they
  // match.
  const FreeTextSlots *slots = rowKept(r) ? slotsFor(t, r) : nullptr;
  if (const uint8_t *row = slots ? slots->rows->rowOf(r.recNo) : nullptr) {
    for (uint32_t i = 0; i < slots->count; ++i) {
      const FreeTextSlot &s = slots->at[i];
      const uint8_t *cell = row + s.column;
      uint32_t v = 0;
      for (uint8_t b = 0; b < s.width; ++b) v |= static_cast<uint32_t>(cell[b]) << (8 * b);
      if (v - s.matchFrom < s.matchTo - s.matchFrom) return 1;
      if ((v - s.unsaidFrom < s.unsaidTo - s.unsaidFrom || v >= s.entries) &&
          slotMatches(t, r, {s.slot, static_cast<FreeTextPattern>(s.pattern), 0}))
        return 1;
    }
    return numbersMatch(t, r) ? 1 : 0;
  }
  for (const TextStep &step : kTextSteps) {
    if (t.length > step.upTo) break;
    if (slotMatches(t, r, step)) return 1;
  }
  return numbersMatch(t, r) ? 1 : 0;
}

}  // namespace qev
