// A candidate record of the match filter, read in its stored form: numbers
// straight from their stored bytes, texts decoded as they are needed, and
// comparison keys built once per opened data set and kept for the next
// search.
#ifndef QEV_SEARCH_CANDIDATE_H
#define QEV_SEARCH_CANDIDATE_H

#include <cstddef>
#include <cstdint>

#include "../dataset/reader.h"
#include "../dataset/records.h"
#include "../engine_limits.h"
#include "qevbank.h"

namespace qev {

// The crushed text fields the filter reads, with their stored offset and
// width in a 594-byte record.
enum class TextField : uint8_t {
  bankBIC, branchBIC, shortBranchTitle, centralBankCountryCode, supervisoryBody, branchTypeIndicator,
  majorLocationName, minorLocationName, branchName, branchName2, fullBranchTitle, ownerBankShortName,
  ownerBankFullName, property, street, locality, town, county, postcode, chapsEEuroRoutingBICBank,
  chapsEEuroRoutingBICBranch,
};
constexpr size_t kTextFieldCount = 21;

// Stored offsets of the numbers the filter reads.
enum NumberAt : uint16_t {
  kSortCodeAt = 0, kSubBranchSuffixAt = 13, kMainBranchSortCodeAt = 46, kOwnerBankCodeAt = 297, kStdCodeAt = 492,
  kPhoneAt = 496, kBacsRedirectToSortCodeAt = 510, kBacsSettlementBankAt = 514, kBacsSettlementSectionAt = 518,
  kBacsSettlementSubSectionAt = 522, kBacsHandlingBankAt = 526, kBacsHandlingBankStreamAt = 530,
  kChapsPSettlementBankAt = 549, kChapsEEuroSettlementMemberAt = 571, kCCCCSettlementBankAt = 585,
  kCCCCDebitAgencySortCodeAt = 589,
};
constexpr size_t kBacsStatusAt = 500;

// Room for any decoded field or key, with its terminator (the longest key
// is that of the 105-character full branch title).
constexpr size_t kCandidateText = 256;

// kMaxCachedRecords (engine_limits.h): records whose texts are kept in memory.

struct Candidate {
  const datasetType *set;  // null: no cache (a record given by value)
  long recNo;
  const uint8_t *stored;   // the record's 594 bytes
  mutable const char *row = nullptr;  // its cached texts, once looked up
  mutable bool looked = false;

  Candidate(const datasetType *s, long n, const uint8_t *bytes) : set(s), recNo(n), stored(bytes) {}

  long number(NumberAt at) const { return le32(stored + at); }
  // The decoded text of a field, trailing and leading spaces removed.
  const char *plain(TextField f, char *buf) const;
  // Its plain comparison key (MakeCompare form).
  const char *key(TextField f, char *buf) const;
  // "0", the dialling code and the number, joined (the free text's form).
  const char *phoneText(char *buf) const;
};

// Decimal text of a number, as "%ld" writes it; `out` holds 24 characters.
// Returns the end of the text.
inline char *putDecimal(char *out, long v) {
  char digits[24];
  int n = 0;
  unsigned long u = v < 0 ? 0UL - static_cast<unsigned long>(v) : static_cast<unsigned long>(v);
  do {
    digits[n++] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u);
  if (v < 0) *out++ = '-';
  while (n) *out++ = digits[--n];
  *out = '\0';
  return out;
}

#ifdef QEV_TESTING
// Test hook (../testing.h): packs a record read into memory back into its
// stored form (594 bytes).
void storeCrushRec(const CrushRec &rec, uint8_t *out);
#endif

}  // namespace qev

#endif
