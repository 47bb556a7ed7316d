// The modulus weight table, the sort-code substitution table and the check
// arithmetic of UK account numbers.  The account validation flow decides
// which rows to use and what the remainders mean.
#ifndef QEV_VALIDATION_MODULUS_H
#define QEV_VALIDATION_MODULUS_H

#include <cstdint>
#include <utility>
#include <vector>

#include "../format/format.h"
#include "../core/engine_state.h"
#include "qevbank.h"

namespace qev {

constexpr int kWeightCount = 14;              // six sort-code digits, eight account digits
// kWeightRowSize, kSubstitutionRowSize (stored rows): format.h.

// Algorithm codes of the weight table.
constexpr long kMod10 = 0;
constexpr long kMod11 = 1;
constexpr long kDoubleAlternate = 2;
constexpr long kIrishAlgorithmOffset = 20;  // 20..22: the same, Irish branches only

// Exception 1 adds this to the double-alternate total before the remainder.
constexpr long kDoubleAlternateException = 1;
constexpr long kDoubleAlternateExceptionAddend = 27;

// The first weight-table row numbered startPos or more (0: the first row of
// the table) whose range holds the number at the start of sortCode, among
// rows validationCodeStart to validationCodeStart + validationCodeRecs
// inclusive of the engine state's data set.  Returns its row number (> 0)
// and writes its algorithm, weights and exception code; returns -2 and
// writes nothing when there is none.  A row that does not lie wholly inside
// the file ends the scan.
long getAlgorithm(long startPos, const char *sortCode, long *algorithm, int32_t weights[kWeightCount],
                  long *exceptionCode, const tlsType *tls);

// getAlgorithm for a sort code given as its value, on the files of `set`.
long getAlgorithmOf(long startPos, int64_t value, long *algorithm, int32_t weights[kWeightCount],
                    long *exceptionCode, const datasetType *set);

// Row `n` of the weight table, when it is one of the rows examined from
// startPos and its range holds `value` (as the search index knows, the
// first such row); otherwise getAlgorithmOf(startPos, value).
long weightRowAt(long n, long startPos, int64_t value, long *algorithm, int32_t weights[kWeightCount],
                 long *exceptionCode, const datasetType *set);

// getAlgorithmOf(startPos, value) for each (startPos, value) of `lookups`,
// the table decoded once: for a builder that needs the rows of many sort
// codes.
std::vector<long> weightRowsFrom(const datasetType &set, const std::vector<std::pair<long, int64_t>> &lookups);

// values[i] = (weightStr[i] - '0') * weights[i] for the 14 positions.  A
// position at or after the end of weightStr (or a null weightStr) is 0.
void weight(const char *weightStr, const int32_t weights[kWeightCount], int32_t values[kWeightCount]);

// The sum of the values modulo 10 / 11 (signed remainder).  exceptionCode is
// not used.  (Inline: the checks of every account run them.)
inline int64_t weightedTotal(const int32_t values[kWeightCount]) {
  int64_t sum = 0;
  for (int i = 0; i < kWeightCount; ++i) sum += values[i];
  return sum;
}
inline long MOD10(long, const int32_t values[kWeightCount]) { return static_cast<long>(weightedTotal(values) % 10); }
inline long MOD11(long, const int32_t values[kWeightCount]) { return static_cast<long>(weightedTotal(values) % 11); }

// Double alternate: each value of 9 or less is added, a larger one adds the
// first two digits of its decimal form; exception code 1 adds 27; the total
// modulo 10.
inline long LUHN(long exceptionCode, const int32_t values[kWeightCount]) {
  int64_t sum = 0;
  for (int i = 0; i < kWeightCount; ++i) {
    int32_t v = values[i];
    if (v > 9) {
      while (v >= 100) v /= 10;
      v = v / 10 + v % 10;
    }
    sum += v;
  }
  if (exceptionCode == kDoubleAlternateException) sum += kDoubleAlternateExceptionAddend;
  return static_cast<long>(sum % 10);
}

// When a substitution row's sortCodeFrom equals the number at the start of
// sortCode, replaces the first six characters of sortCode by its
// sortCodeTo, zero-filled to six, ends it after them and returns 1; returns
// 0 and leaves sortCode alone otherwise.  sortCode holds at least 7 bytes.
long subsituteSortcode(char *sortCode, const tlsType *tls);

}  // namespace qev

#endif
