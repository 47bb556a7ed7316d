// The match filter: reads candidates from the search cursor on, tests each
// against every present field of the request, and stops at the first that
// passes.  A failed candidate moves the cursor on by the route that produced
// it: the next record of the file, or the next candidate of an index.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "../core/engine_state.h"
#include "../format/codec.h"
#include "../core/positioning.h"
#include "../format/reader.h"
#include "../text/decimal.h"
#include "../text/names.h"
#include "../text/primitives.h"
#include "candidate.h"
#include "free_text.h"
#include "postcode_jump.h"
#include "route.h"
#include "search.h"
#include "search_index.h"

namespace qev {

namespace {

// A field of the request: its trimmed copy and whether it is present (its
// first character in the request is neither a space nor the end).
template <size_t Width>
struct Value {
  char text[Width + 1];
  bool present;
  LikePattern pattern;  // points into text: a Value is filled in place

  void take(const char *field, bool upper) {
    const size_t n = strnlen(field, Width);
    std::memcpy(text, field, n);
    text[n] = '\0';
    trim(text);
    if (upper) toUpper(text);
    present = field[0] != ' ' && field[0] != '\0';
    compileLike(text, &pattern);
  }
  bool empty() const { return text[0] == '\0'; }
};

struct SearchValues {
  Value<8> sortCode, postcode, bankBIC;
  Value<60> branchName, bankName;
  Value<30> town;
  Value<20> phone;
  Value<3> branchBIC;
  Value<256> searchText;
  char W[5];  // the sort code's four-digit block key
  SearchRoute route;
};

// A plain value that holds a character no rendering of a number can hold
// (digits and a minus sign) matches no record.
bool outsideNumbers(const Value<8> &sortCode, const Value<20> &phone) {
  auto outside = [](const LikePattern &p) {
    if (!p.plain) return false;
    for (size_t i = 0; i < p.len; ++i) {
      const unsigned char c = static_cast<unsigned char>(p.text[i]);
      if ((c < '0' || c > '9') && c != '-') return true;
    }
    return false;
  };
  return (sortCode.present && outside(sortCode.pattern)) || (phone.present && outside(phone.pattern));
}

void takeValues(const SearchRec &q, SearchValues *v) {
  v->sortCode.take(q.sortCode, false);
  v->postcode.take(q.postcode, true);
  v->branchName.take(q.branchName, false);
  v->bankName.take(q.bankName, false);
  v->town.take(q.town, false);
  v->phone.take(q.phone, false);
  v->bankBIC.take(q.bankBIC, true);
  v->branchBIC.take(q.branchBIC, true);
  v->searchText.take(q.searchText, false);
  std::memcpy(v->W, v->sortCode.text, 4);
  v->W[4] = '\0';
  trim(v->W);

  // The cursor moves by the route that chose the search's start.
  v->route = chooseRoute(q, BicReading::Trimmed);
}

bool textMatches(const LikePattern &pattern, const Candidate &r, TextField f) {
  char buf[kCandidateText];
  return likeMatch(pattern, r.plain(f, buf)) == 1;
}

bool keyMatches(const LikePattern &pattern, const Candidate &r, TextField f) {
  char buf[kCandidateText];
  return likeMatch(pattern, r.key(f, buf)) == 1;
}

// The present fields of the request against the candidate.
bool fieldsMatch(const SearchValues &v, const FreeText *freeText, const Candidate &r) {
  using F = TextField;
  if (v.sortCode.present) {
    char text[kDecimalText];
    formatDecimal(r.number(kSortCodeAt), 6, text);
    if (!likeMatch(v.sortCode.pattern, text)) return false;
  }
  if (v.postcode.present && !textMatches(v.postcode.pattern, r, F::postcode)) return false;
  if (v.branchName.present && !keyMatches(v.branchName.pattern, r, F::branchName) &&
      !keyMatches(v.branchName.pattern, r, F::branchName2) && !keyMatches(v.branchName.pattern, r, F::shortBranchTitle))
    return false;
  if (v.bankName.present && !keyMatches(v.bankName.pattern, r, F::ownerBankShortName) &&
      !keyMatches(v.bankName.pattern, r, F::ownerBankFullName))
    return false;
  if (v.town.present && !keyMatches(v.town.pattern, r, F::town) && !keyMatches(v.town.pattern, r, F::minorLocationName) &&
      !keyMatches(v.town.pattern, r, F::majorLocationName))
    return false;
  if (v.phone.present) {
    // A stored telephone number below zero keeps its sign here.
    char text[64] = "0";
    const long stdCode = r.number(kStdCodeAt), phone = r.number(kPhoneAt);
    if (stdCode > 0)
      putDecimal(putDecimal(text + 1, stdCode), phone);
    else
      putDecimal(putDecimal(text, -stdCode), phone);
    if (!likeMatch(v.phone.pattern, text)) return false;
  }
  if (v.bankBIC.present && !textMatches(v.bankBIC.pattern, r, F::bankBIC)) return false;
  if (v.branchBIC.present && !textMatches(v.branchBIC.pattern, r, F::branchBIC)) return false;
  if (freeText && !freeTextMatches(*freeText, r)) return false;
  return true;
}

// The search values of the thread's last call, kept while the request stays
// the same: a search calls the filter once per result.
struct PreparedSearch {
  SearchRec request;
  SearchValues values;
  FreeText freeText;
  bool valid = false;
};
thread_local PreparedSearch prepared;

// Not inlined: the caller holds the thread's search by its address, found
// once a call, rather than looking the thread-local up at every use.
__attribute__((noinline)) const PreparedSearch &prepare(const SearchRec &q) {
  if (!prepared.valid || std::memcmp(&prepared.request, &q, sizeof q) != 0) {
    prepared.request = q;
    takeValues(q, &prepared.values);
    char text[sizeof prepared.values.searchText.text];
    std::memcpy(text, prepared.values.searchText.text, sizeof text);
    prepareFreeText(text, &prepared.freeText);
    prepared.valid = true;
  }
  return prepared;
}

// Keeps the sort code of record `recNo` as the last one walked (first-only
// searches pass over a record with the sort code of the one before).
void rememberSortCode(const datasetType *set, long recNo, tlsType *tls) {
  const uint8_t *last = fileSpan(set->bacsHandle, static_cast<int64_t>(recNo - 1) * QEV_RECORD_SIZE, QEV_RECORD_SIZE);
  char rendered[kDecimalText];
  formatDecimal(last ? static_cast<long>(le32(last + kSortCodeAt)) : 0L, 0, rendered);
  const size_t n = strnlen(rendered, sizeof tls->lastSortCode - 1);
  std::memcpy(tls->lastSortCode, rendered, n);
  tls->lastSortCode[n] = '\0';
}

}  // namespace

MatchStatus getNextMatching(long noSkip, tlsType *tls) {
  tls->resumeAtCursor = 0;
  const datasetType *set = currentDataset(tls);
  const long records = recordCount(set);
  if (tls->lastRecPos <= 0 || tls->lastRecPos > records) return MatchStatus::Exhausted;

  const PreparedSearch &p = prepare(tls->lookupData);
  const SearchValues &v = p.values;
  const FreeText *freeText = v.searchText.present ? &p.freeText : nullptr;
  const size_t wlen = std::strlen(v.W);
  // Candidates that cannot match are still walked one by one, for the
  // cursors, the budget and the first-only memory, but never tested.
  const bool hopeless = outsideNumbers(v.sortCode, v.phone);
  const bool postcodeJump =
      v.route == SearchRoute::Postcode && v.postcode.present && v.postcode.pattern.plain && !hopeless;
  const bool stdJump = v.route == SearchRoute::DiallingCode && hopeless;
  // A free-text scan of the whole file tests only the records the search
  // index names.
  const bool indexedScan = v.route == SearchRoute::WholeFile && freeText && !hopeless;
  long failed = 0;
  for (;;) {
    if (postcodeJump || stdJump) {
      long lastPassed = 0;
      const long limit = noSkip == kWithoutBudget ? LONG_MAX : kCandidateBudget - failed;
      const long passed =
          postcodeJump
              ? passNonMatchingPostcodes(set, tls, v.postcode.pattern.text, v.postcode.pattern.len, limit, &lastPassed)
              : passDiallingCodeCandidates(set, tls, limit, &lastPassed);
      if (passed > 0) {
        failed += passed;
        if (tls->firstOnly == 1) rememberSortCode(set, lastPassed, tls);
      }
    }
    long next = 0;
    if (indexedScan && nextIndexedCandidate(&tls->freeTextCursor, set, *freeText, tls->lastRecPos, &next)) {
      // The records before the next candidate fail the free text: they are
      // passed over as the scan would, up to the budget; the last record is
      // left to the scan, which ends there.
      long passed = std::min(next, records) - tls->lastRecPos;
      if (noSkip != kWithoutBudget) passed = std::min(passed, kCandidateBudget - failed);
      if (passed > 0) {
        failed += passed;
        tls->lastRecPos += passed;
        if (tls->firstOnly == 1) rememberSortCode(set, tls->lastRecPos - 1, tls);
      }
    }
    const uint8_t *stored =
        fileSpan(set->bacsHandle, static_cast<int64_t>(tls->lastRecPos - 1) * QEV_RECORD_SIZE, QEV_RECORD_SIZE);
    if (!stored) return MatchStatus::Exhausted;
    const Candidate candidate{set, tls->lastRecPos, stored};
    const long sortCode = candidate.number(kSortCodeAt);
    if (sortCode == kEndMarkerSortCode) return MatchStatus::Exhausted;

    bool passedOver = false;
    if (tls->flags == kStatusFilterNotI || tls->flags == kStatusFilterOnlyI) {
      char status[kUncrushMax];
      uncrush(stored + kBacsStatusAt, status, 1);
      if (tls->flags == kStatusFilterNotI && status[0] == 'I') passedOver = true;
      if (tls->flags == kStatusFilterOnlyI && status[0] != 'I') passedOver = true;
    }
    if (tls->firstOnly == 1) {
      char rendered[kDecimalText];
      formatDecimal(sortCode, 0, rendered);
      if (std::strncmp(rendered, tls->lastSortCode, 6) == 0) passedOver = true;
      const size_t n = strnlen(rendered, sizeof tls->lastSortCode - 1);
      std::memcpy(tls->lastSortCode, rendered, n);
      tls->lastSortCode[n] = '\0';
    }
    // A record short of the index's next candidate (where the budget
    // stopped the pass) fails the free text: it is not tested.
    const bool failsFreeText = tls->lastRecPos < next;
    if (!passedOver && (hopeless || failsFreeText || !fieldsMatch(v, freeText, candidate))) passedOver = true;

    if (!passedOver) {
      decodeCrushRec(stored, &tls->crushed);
      if (set->crushRec2Pos != 0) {
        readExtension(set, tls->lastRecPos, tls);
      } else {
        std::memset(&tls->crushed2, 0, sizeof tls->crushed2);
      }
      return MatchStatus::Matched;
    }

    tls->lastRecPos = nextCandidate(v.route, tls);
    if (++failed > kCandidateBudget && noSkip != kWithoutBudget) {
      tls->resumeAtCursor = 1;
      return MatchStatus::BudgetSpent;
    }
    if (tls->lastRecPos == 0) return MatchStatus::Exhausted;
    if (!v.sortCode.empty()) {
      char six[kDecimalText];
      formatDecimal(sortCode, 6, six);
      if (std::strncmp(six, v.W, wlen) != 0) return MatchStatus::Exhausted;  // past the sort code's block
    }
    if (tls->lastRecPos < 0 || tls->lastRecPos > records) return MatchStatus::Exhausted;
  }
}

}  // namespace qev
