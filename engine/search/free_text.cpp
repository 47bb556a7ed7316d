// The free-text test: a search text tried against about thirty-five fields
// of a branch record, longest fields first.  Between groups a length gate
// stops a text too long for every field that remains.
#include "free_text.h"

#include <cstdio>
#include <cstring>

#include "../format/format.h"
#include "../text/names.h"
#include "../text/primitives.h"
#include "search.h"

namespace qev {

namespace {

bool keyMatches(const LikePattern &pattern, const Candidate &r, TextField f) {
  char buf[kCandidateText];
  return likeMatch(pattern, r.key(f, buf)) == 1;
}

bool numberMatches(const LikePattern &pattern, const char *format, long value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return likeMatch(pattern, text) == 1;
}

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
}

long freeTextMatches(const FreeText &t, const Candidate &r) {
  const LikePattern &M = t.byKey, &text = t.byText;
  const size_t a = t.length;
  using F = TextField;
  // A text longer than a field's presented width cannot match inside it:
  // the fields are tried widest first.
  constexpr size_t kStreetShown = fieldInfo(BranchField::street).shown;
  constexpr size_t kBranchNameShown = fieldInfo(BranchField::branchName).shown;
  constexpr size_t kTownShown = fieldInfo(BranchField::town).shown;
  constexpr size_t kShortTitleShown = fieldInfo(BranchField::shortBranchTitle).shown;
  constexpr size_t kOwnerShortShown = fieldInfo(BranchField::ownerBankShortName).shown;
  static_assert(kStreetShown == 60 && kBranchNameShown == 35 && kTownShown == 30 && kShortTitleShown == 27 &&
                    kOwnerShortShown == 20,
                "the widths the free-text test steps through");
  if (keyMatches(M, r, F::fullBranchTitle) || keyMatches(M, r, F::ownerBankFullName) ||
      keyMatches(M, r, F::property))
    return 1;
  if (a > kStreetShown) return 0;
  if (keyMatches(M, r, F::street) || keyMatches(M, r, F::locality)) return 1;
  if (a > kBranchNameShown) return 0;
  if (keyMatches(M, r, F::branchName) || keyMatches(M, r, F::branchName2)) return 1;
  if (a > kTownShown) return 0;
  if (keyMatches(M, r, F::majorLocationName) || keyMatches(M, r, F::minorLocationName) ||
      keyMatches(M, r, F::town) || keyMatches(M, r, F::county))
    return 1;
  if (a > kShortTitleShown) return 0;
  if (keyMatches(M, r, F::shortBranchTitle)) return 1;
  if (a > kOwnerShortShown) return 0;
  if (keyMatches(M, r, F::ownerBankShortName)) return 1;
  char phone[kCandidateText];
  if (likeMatch(t.byNumber, r.phoneText(phone))) return 1;
  if (a > 8) return 0;
  if (keyMatches(text, r, F::postcode) || keyMatches(text, r, F::bankBIC) ||
      keyMatches(text, r, F::chapsEEuroRoutingBICBank))
    return 1;
  if (a > 6) return 0;
  if (t.allDigits &&
      (numberMatches(text, "%06ld", r.number(kSortCodeAt)) ||
       numberMatches(text, "%06ld", r.number(kMainBranchSortCodeAt)) ||
       numberMatches(text, "%06ld", r.number(kBacsRedirectToSortCodeAt)) ||
       numberMatches(text, "%06ld", r.number(kChapsPSettlementBankAt)) ||
       numberMatches(text, "%06ld", r.number(kCCCCDebitAgencySortCodeAt))))
    return 1;
  if (a > 4) return 0;
  if (t.allDigits && (numberMatches(text, "%ld", r.number(kOwnerBankCodeAt)) ||
                      numberMatches(text, "%ld", r.number(kBacsSettlementBankAt)) ||
                      (r.number(kBacsHandlingBankAt) != 0 &&
                       numberMatches(text, "%04ld", r.number(kBacsHandlingBankAt)))))
    return 1;
  if (a > 3) return 0;
  if (keyMatches(text, r, F::branchBIC) || keyMatches(text, r, F::chapsEEuroRoutingBICBranch)) return 1;
  if (t.allDigits && (numberMatches(text, "%ld", r.number(kChapsEEuroSettlementMemberAt)) ||
                      numberMatches(text, "%ld", r.number(kCCCCSettlementBankAt))))
    return 1;
  if (a > 2) return 0;
  if (keyMatches(text, r, F::centralBankCountryCode)) return 1;
  if (t.allDigits && (numberMatches(text, "%02ld", r.number(kSubBranchSuffixAt)) ||
                      numberMatches(text, "%02ld", r.number(kBacsSettlementSectionAt)) ||
                      numberMatches(text, "%02ld", r.number(kBacsSettlementSubSectionAt)) ||
                      numberMatches(text, "%02ld", r.number(kBacsHandlingBankStreamAt))))
    return 1;
  if (a > 1) return 0;
  if (keyMatches(text, r, F::supervisoryBody)) return 1;
  return keyMatches(text, r, F::branchTypeIndicator) ? 1 : 0;
}

}  // namespace qev
