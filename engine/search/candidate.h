// A candidate record of the match filter, read in its stored form: numbers
// straight from their stored bytes, texts decoded as they are needed, and
// comparison keys read where the search index keeps them (or built from
// the record when there is none).
#ifndef QEV_SEARCH_CANDIDATE_H
#define QEV_SEARCH_CANDIDATE_H

#include <cstddef>
#include <cstdint>

#include "../format/format.h"
#include "../format/reader.h"
#include "../format/records.h"
#include "../engine_limits.h"
#include "qevbank.h"

namespace qev {

// The crushed text fields the filter reads (of the record's crushed fields,
// those a search compares), in the order of a cache row.
#define QEV_FILTER_TEXTS(X)                                                                                \
  X(bankBIC) X(branchBIC) X(shortBranchTitle) X(centralBankCountryCode) X(supervisoryBody)                 \
  X(branchTypeIndicator) X(majorLocationName) X(minorLocationName) X(branchName) X(branchName2)            \
  X(fullBranchTitle) X(ownerBankShortName) X(ownerBankFullName) X(property) X(street) X(locality) X(town)  \
  X(county) X(postcode) X(chapsEEuroRoutingBICBank) X(chapsEEuroRoutingBICBranch)

#define QEV_FILTER_TEXT_ENUM(name) name,
enum class TextField : uint8_t { QEV_FILTER_TEXTS(QEV_FILTER_TEXT_ENUM) };
#undef QEV_FILTER_TEXT_ENUM
#define QEV_FILTER_TEXT_FIELD(name) BranchField::name,
// The stored field of each text field.
constexpr BranchField kTextFieldSource[] = {QEV_FILTER_TEXTS(QEV_FILTER_TEXT_FIELD)};
#undef QEV_FILTER_TEXT_FIELD
constexpr size_t kTextFieldCount = sizeof kTextFieldSource / sizeof kTextFieldSource[0];

// Stored offsets of the numbers the filter reads.
enum NumberAt : uint16_t {
  kSortCodeAt = offsetOf(BranchField::sortCode),
  kSubBranchSuffixAt = offsetOf(BranchField::subBranchSuffix),
  kMainBranchSortCodeAt = offsetOf(BranchField::mainBranchSortCode),
  kOwnerBankCodeAt = offsetOf(BranchField::ownerBankCode),
  kStdCodeAt = offsetOf(BranchField::stdCode),
  kPhoneAt = offsetOf(BranchField::phone),
  kBacsRedirectToSortCodeAt = offsetOf(BranchField::bacsRedirectToSortCode),
  kBacsSettlementBankAt = offsetOf(BranchField::bacsSettlementBank),
  kBacsSettlementSectionAt = offsetOf(BranchField::bacsSettlementSection),
  kBacsSettlementSubSectionAt = offsetOf(BranchField::bacsSettlementSubSection),
  kBacsHandlingBankAt = offsetOf(BranchField::bacsHandlingBank),
  kBacsHandlingBankStreamAt = offsetOf(BranchField::bacsHandlingBankStream),
  kChapsPSettlementBankAt = offsetOf(BranchField::chapsPSettlementBank),
  kChapsEEuroSettlementMemberAt = offsetOf(BranchField::chapsEEuroSettlementMember),
  kCCCCSettlementBankAt = offsetOf(BranchField::CCCCSettlementBank),
  kCCCCDebitAgencySortCodeAt = offsetOf(BranchField::CCCCDebitAgencySortCode),
};
constexpr size_t kBacsStatusAt = offsetOf(BranchField::bacsStatus);

// Room for any decoded field or key, with its terminator (the longest key
// is that of the 105-character full branch title).
constexpr size_t kCandidateText = 256;

// The keys of a snapshot's records as its index keeps them (candidate.cpp).
struct CandidateRows;

// What the index says of a text of a record (a slot: a TextField, or
// kPhoneSlot of free_text_rows_format.h for the joined telephone number).
enum class SlotText {
  Id,       // it is the index's text of that id
  Empty,    // it is empty
  Unknown,  // the index does not say: decode it from the record
};

struct Candidate {
  const datasetType *set;  // null: a record given by value, decoded as it is read
  long recNo;
  const uint8_t *stored;   // the record's kRecordSize bytes
  mutable const CandidateRows *rows = nullptr;  // once looked up: where its keys are kept
  mutable const uint8_t *row = nullptr;          // its row there, or null
  mutable bool looked = false;

  Candidate(const datasetType *s, long n, const uint8_t *bytes) : set(s), recNo(n), stored(bytes) {}

  long number(NumberAt at) const { return le32(stored + at); }
  // The decoded text of a field, trailing and leading spaces removed.
  const char *plain(TextField f, char *buf) const;
  // Its plain comparison key (MakeCompare form).
  const char *key(TextField f, char *buf) const;
  // "0", the dialling code and the number, joined (the free text's form).
  const char *phoneText(char *buf) const;
  // The id of one of its texts among the sorted texts of its snapshot's
  // index; Unknown whenever the index cannot say.
  SlotText slotId(size_t slot, uint32_t *id) const;
};

// The digits of u, written at `out` and ended; returns the end of the text.
inline char *putDigits(char *out, unsigned long u) {
  char digits[24];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u);
  while (n) *out++ = digits[--n];
  *out = '\0';
  return out;
}

// Decimal text of a number, as "%ld" writes it; `out` holds 24 characters.
// Returns the end of the text.
inline char *putDecimal(char *out, long v) {
  if (v < 0) *out++ = '-';
  return putDigits(out, v < 0 ? 0UL - static_cast<unsigned long>(v) : static_cast<unsigned long>(v));
}

// Decimal text of -v for a v of 0 or below: its digits, defined for the
// lowest long too (whose negation no long holds).
inline char *putNegated(char *out, long v) { return putDigits(out, 0UL - static_cast<unsigned long>(v)); }

}  // namespace qev

#endif
