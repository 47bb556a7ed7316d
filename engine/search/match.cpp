// The match filter: reads candidates from the search cursor on, tests each
// against every present field of the request, and stops at the first that
// passes.  A failed candidate moves the cursor on by the route that produced
// it: the next record of the file, or the next candidate of an index.
#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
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
#include "search_scratch.h"
#include "../tuning.h"
#include "match_values.h"
#include "number_text.h"

namespace qev {

namespace {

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

bool textMatches(const LikePattern &pattern, const Candidate &r, TextField f) {
  char buf[kCandidateText];
  return likeMatch(pattern, r.plain(f, buf)) == 1;
}

bool keyMatches(const LikePattern &pattern, const Candidate &r, TextField f) {
  char buf[kCandidateText];
  return likeMatch(pattern, r.key(f, buf)) == 1;
}

// The present fields of the request against the candidate; with
// `onNumbers`, plain patterns are compared with the stored numbers
// themselves.
bool fieldsMatch(const SearchValues &v, const FreeText *freeText, const Candidate &r, bool onNumbers) {
  using F = TextField;
  if (v.sortCode.present) {
    if (onNumbers && v.sortCode.pattern.plain) {
      if (!sortCodeBeginsWith(v.sortCodeNumber, r.number(kSortCodeAt))) return false;
    } else {
      char text[kDecimalText];
      formatDecimal(r.number(kSortCodeAt), 6, text);
      if (!likeMatch(v.sortCode.pattern, text)) return false;
    }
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
  if (v.phone.present && onNumbers && v.phone.pattern.plain) {
    if (!phoneBeginsWith(v.phoneNumber, r.number(kStdCodeAt), r.number(kPhoneAt))) return false;
  } else if (v.phone.present) {
    // A stored telephone number below zero keeps its sign here.
    char text[64] = "0";
    const long stdCode = r.number(kStdCodeAt), phone = r.number(kPhoneAt);
    if (stdCode > 0)
      putDecimal(putDecimal(text + 1, stdCode), phone);
    else
      putDecimal(putNegated(text, stdCode), phone);
    if (!likeMatch(v.phone.pattern, text)) return false;
  }
  if (v.bankBIC.present && !textMatches(v.bankBIC.pattern, r, F::bankBIC)) return false;
  if (v.branchBIC.present && !textMatches(v.branchBIC.pattern, r, F::branchBIC)) return false;
  if (freeText && !freeTextMatches(*freeText, r)) return false;
  return true;
}

// Marks are handed out by each thread from blocks of the process's, so
// that giving one costs no shared write.
std::atomic<unsigned long long> serialBlocks{0};
constexpr unsigned kSerialBlockBits = 16;

unsigned long long newSerial(SearchScratch &scratch) {
  if (scratch.nextSerial == scratch.serialEnd) {
    const unsigned long long block = serialBlocks.fetch_add(1, std::memory_order_relaxed) + 1;  // never 0
    scratch.nextSerial = block << kSerialBlockBits;
    scratch.serialEnd = (block + 1) << kSerialBlockBits;
  }
  return scratch.nextSerial++;
}

// The filter's values of the state's request.  They are prepared again only
// when the request differs from the one they were prepared from; the state's
// mark, when it still is the one given with them, proves it does not without
// comparing the two.
const PreparedSearch &prepare(SearchScratch &scratch, tlsType *tls) {
  PreparedSearch &prepared = scratch.prepared;
  const SearchRec &q = tls->lookupData;
  if (prepared.valid && tls->requestSerial != 0 && tls->requestSerial == prepared.serial &&
      switchedOn(tuning.requestSerial)) {
#ifdef QEV_CHECK_REQUEST_SERIAL
    // Sanitizer builds prove that no write of the request went unmarked.
    if (std::memcmp(&prepared.request, &q, sizeof q) != 0) std::abort();
#endif
    return prepared;
  }
  if (!prepared.valid || std::memcmp(&prepared.request, &q, sizeof q) != 0) {
    prepared.request = q;
    takeValues(q, &prepared.values);
    char text[sizeof prepared.values.searchText.text];
    std::memcpy(text, prepared.values.searchText.text, sizeof text);
    prepareFreeText(text, &prepared.freeText);
    prepared.valid = true;
  }
  prepared.serial = tls->requestSerial = newSerial(scratch);
  return prepared;
}

}  // namespace

void keepLastSortCode(tlsType *tls, long sortCode) {
  char rendered[kDecimalText];
  formatDecimal(sortCode, 0, rendered);
  const size_t n = strnlen(rendered, sizeof tls->lastSortCode - 1);
  std::memcpy(tls->lastSortCode, rendered, n);
  tls->lastSortCode[n] = '\0';
}

namespace {

// The sort code of the candidate examined last, which the first-only rule
// compares each candidate with and keeps in the engine state as its text.
// On numbers, the text is written once, when the filter returns; it is read
// back as a number when the filter starts.
struct LastSortCode {
  tlsType *tls;
  bool onNumbers;
  enum class Held { None, Number, Text } held = Held::Text;  // Text: the state's text stands
  long value = 0;
  bool written = true;  // the state's text is that of `value`

  LastSortCode(tlsType *t, bool numbers) : tls(t), onNumbers(numbers) {
    if (!onNumbers) return;
    const size_t n = strnlen(tls->lastSortCode, sizeof tls->lastSortCode);
    if (n == 0)
      held = Held::None;
    else if (decimalTextValue(tls->lastSortCode, n, &value))
      held = Held::Number;
  }
  // Whether a candidate of sort code `sortCode` repeats the last one.
  bool repeated(long sortCode) const {
    if (held == Held::Number) return sameFirstSixCharacters(sortCode, value);
    if (held == Held::None) return false;
    char rendered[kDecimalText];
    formatDecimal(sortCode, 0, rendered);
    return std::strncmp(rendered, tls->lastSortCode, 6) == 0;
  }
  void remember(long sortCode) {
    if (!onNumbers) {
      write(sortCode);
      return;
    }
    held = Held::Number;
    value = sortCode;
    written = false;
  }
  // The state's text, when the filter returns.
  void flush() {
    if (!written) write(value);
    written = true;
  }

 private:
  void write(long sortCode) { keepLastSortCode(tls, sortCode); }
};

// The sort code of record `recNo` (0 when it lies outside the file).
long storedSortCode(const datasetType *set, long recNo) {
  const uint8_t *stored = fileSpan(set->bacsHandle, static_cast<int64_t>(recNo - 1) * QEV_RECORD_SIZE, QEV_RECORD_SIZE);
  return stored ? static_cast<long>(le32(stored + kSortCodeAt)) : 0L;
}

// Whether the status filter passes over a stored record.
bool statusPassesOver(long flags, const uint8_t *stored) {
  if (flags != kStatusFilterNotI && flags != kStatusFilterOnlyI) return false;
  char status[kUncrushMax];
  uncrush(stored + kBacsStatusAt, status, 1);
  return flags == kStatusFilterNotI ? status[0] == 'I' : status[0] != 'I';
}

// Whether the request is a plain sort code alone: its block then needs
// nothing of each record but its sort code.
bool sortCodeAlone(const SearchValues &v, const FreeText *freeText) {
  return v.route == SearchRoute::SortCodeBlock && v.sortCode.present && v.sortCode.pattern.plain &&
         v.sortCodeNumber.possible && !freeText && !v.postcode.present && !v.branchName.present &&
         !v.bankName.present && !v.town.present && !v.phone.present && !v.bankBIC.present && !v.branchBIC.present &&
         !v.searchText.present;
}

// The filter over the sort code's block for a sort code alone, the steps of
// the general loop below that such a request takes.
MatchStatus scanSortCodeBlock(long noSkip, tlsType *tls, const SearchValues &v, LastSortCode &last,
                              FilterTrace *trace) {
  const datasetType *set = currentDataset(tls);
  const long records = recordCount(set);
  const bool firstOnly = tls->firstOnly == 1;
  long failed = 0;
  for (;;) {
    const uint8_t *stored =
        fileSpan(set->bacsHandle, static_cast<int64_t>(tls->lastRecPos - 1) * QEV_RECORD_SIZE, QEV_RECORD_SIZE);
    if (!stored) return MatchStatus::Exhausted;
    const long sortCode = static_cast<long>(le32(stored + kSortCodeAt));
    if (sortCode == kEndMarkerSortCode) return MatchStatus::Exhausted;
    bool passedOver = statusPassesOver(tls->flags, stored);
    if (firstOnly) {
      if (last.repeated(sortCode)) passedOver = true;
      last.remember(sortCode);
    }
    const bool inRange = sortCodeBeginsWith(v.sortCodeNumber, sortCode);
    if (trace) trace->saw(sortCode, inRange);
    if (!passedOver && inRange) {
      decodeCrushRec(stored, &tls->crushed);
      if (set->crushRec2Pos != 0)
        readExtension(set, tls->lastRecPos, tls);
      else
        std::memset(&tls->crushed2, 0, sizeof tls->crushed2);
      return MatchStatus::Matched;
    }
    tls->lastRecPos += 1;
    if (++failed > kCandidateBudget && noSkip != kWithoutBudget) {
      tls->resumeAtCursor = 1;
      return MatchStatus::BudgetSpent;
    }
    if (!sortCodeBeginsWith(v.blockNumber, sortCode)) return MatchStatus::Exhausted;  // past the block
    if (tls->lastRecPos > records) return MatchStatus::Exhausted;
  }
}

MatchStatus filterFromCursor(long noSkip, tlsType *tls, const SearchValues &v, const FreeText *freeText,
                             bool onNumbers, LastSortCode &last, FilterTrace *trace) {
  if (onNumbers && sortCodeAlone(v, freeText)) return scanSortCodeBlock(noSkip, tls, v, last, trace);
  const datasetType *set = currentDataset(tls);
  const long records = recordCount(set);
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
  const bool firstOnly = tls->firstOnly == 1;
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
        if (firstOnly || trace) {
          const long passedSortCode = storedSortCode(set, lastPassed);
          if (firstOnly) last.remember(passedSortCode);
          if (trace) trace->saw(passedSortCode, false);
        }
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
        if (firstOnly || trace) {
          const long passedSortCode = storedSortCode(set, tls->lastRecPos - 1);
          if (firstOnly) last.remember(passedSortCode);
          if (trace) trace->saw(passedSortCode, false);
        }
      }
    }
    const uint8_t *stored =
        fileSpan(set->bacsHandle, static_cast<int64_t>(tls->lastRecPos - 1) * QEV_RECORD_SIZE, QEV_RECORD_SIZE);
    if (!stored) return MatchStatus::Exhausted;
    const Candidate candidate{set, tls->lastRecPos, stored};
    const long sortCode = candidate.number(kSortCodeAt);
    if (sortCode == kEndMarkerSortCode) return MatchStatus::Exhausted;

    bool passedOver = statusPassesOver(tls->flags, stored);
    if (firstOnly) {
      if (last.repeated(sortCode)) passedOver = true;
      last.remember(sortCode);
    }
    // A record short of the index's next candidate (where the budget
    // stopped the pass) fails the free text: it is not tested.
    const bool failsFreeText = tls->lastRecPos < next;
    if (trace) {
      const bool fieldsPass = !hopeless && !failsFreeText && fieldsMatch(v, freeText, candidate, onNumbers);
      trace->saw(sortCode, fieldsPass);
      if (!fieldsPass) passedOver = true;
    } else if (!passedOver && (hopeless || failsFreeText || !fieldsMatch(v, freeText, candidate, onNumbers))) {
      passedOver = true;
    }

    if (!passedOver) {
      decodeCrushRec(stored, &tls->crushed);
      if (set->crushRec2Pos != 0) {
        readExtension(set, tls->lastRecPos, tls);
      } else {
        std::memset(&tls->crushed2, 0, sizeof tls->crushed2);
      }
      return MatchStatus::Matched;
    }

    tls->lastRecPos = onNumbers ? nextCandidateByKey(v.route, v.indexKey, tls) : nextCandidate(v.route, tls);
    if (++failed > kCandidateBudget && noSkip != kWithoutBudget) {
      tls->resumeAtCursor = 1;
      return MatchStatus::BudgetSpent;
    }
    if (tls->lastRecPos == 0) return MatchStatus::Exhausted;
    if (!v.sortCode.empty()) {
      // Past the sort code's block?
      if (onNumbers) {
        if (!sortCodeBeginsWith(v.blockNumber, sortCode)) return MatchStatus::Exhausted;
      } else {
        char six[kDecimalText];
        formatDecimal(sortCode, 6, six);
        if (std::strncmp(six, v.W, wlen) != 0) return MatchStatus::Exhausted;
      }
    }
    if (tls->lastRecPos < 0 || tls->lastRecPos > records) return MatchStatus::Exhausted;
  }
}

}  // namespace

MatchStatus getNextMatchingWith(long noSkip, tlsType *tls, const SearchValues &v, const FreeText *freeText,
                                FilterTrace *trace) {
  tls->resumeAtCursor = 0;
  const long records = recordCount(currentDataset(tls));
  if (tls->lastRecPos <= 0 || tls->lastRecPos > records) return MatchStatus::Exhausted;
  const bool onNumbers = switchedOn(tuning.lookupPlan);
  LastSortCode last(tls, onNumbers);
  const MatchStatus status = filterFromCursor(noSkip, tls, v, freeText, onNumbers, last, trace);
  last.flush();
  return status;
}

MatchStatus getNextMatching(long noSkip, tlsType *tls, SearchScratch &scratch) {
  tls->resumeAtCursor = 0;
  const long records = recordCount(currentDataset(tls));
  if (tls->lastRecPos <= 0 || tls->lastRecPos > records) return MatchStatus::Exhausted;
  const PreparedSearch &p = prepare(scratch, tls);
  return getNextMatchingWith(noSkip, tls, p.values, p.values.searchText.present ? &p.freeText : nullptr);
}

MatchStatus getNextMatching(long noSkip, tlsType *tls) { return getNextMatching(noSkip, tls, searchScratch()); }

const SearchValues &preparedValues(tlsType *tls, SearchScratch &scratch) {
  return prepare(scratch, tls).values;
}

void takeValuesOnRoute(const SearchRec &q, SearchRoute route, const char *indexKey, SearchValues *v) {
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
  v->route = route;
  const size_t k = strnlen(indexKey, sizeof v->indexKey - 1);
  std::memcpy(v->indexKey, indexKey, k);
  v->indexKey[k] = '\0';
  compileNumberPattern(v->sortCode.pattern.text, v->sortCode.pattern.len, &v->sortCodeNumber);
  compileNumberPattern(v->phone.pattern.text, v->phone.pattern.len, &v->phoneNumber);
  compileNumberPattern(v->W, std::strlen(v->W), &v->blockNumber);
}

void takeValues(const SearchRec &q, SearchValues *v) {
  // The cursor moves by the route that chose the search's start.
  const SearchRoute route = chooseRoute(q, BicReading::Trimmed);
  char key[kKeySize];
  routeIndexKey(route, q, key);
  takeValuesOnRoute(q, route, key, v);
}

}  // namespace qev
