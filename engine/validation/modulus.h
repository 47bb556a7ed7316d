// The modulus weight table, the sort-code substitution table and the check
// arithmetic of UK account numbers.  The account validation flow decides
// which rows to use and what the remainders mean.
#ifndef QEV_VALIDATION_MODULUS_H
#define QEV_VALIDATION_MODULUS_H

#include <cstdint>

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

// values[i] = (weightStr[i] - '0') * weights[i] for the 14 positions.  A
// position at or after the end of weightStr (or a null weightStr) is 0.
void weight(const char *weightStr, const int32_t weights[kWeightCount], int32_t values[kWeightCount]);

// The sum of the values modulo 10 / 11 (signed remainder).  exceptionCode is
// not used.
long MOD10(long exceptionCode, const int32_t values[kWeightCount]);
long MOD11(long exceptionCode, const int32_t values[kWeightCount]);

// Double alternate: each value of 9 or less is added, a larger one adds the
// first two digits of its decimal form; exception code 1 adds 27; the total
// modulo 10.
long LUHN(long exceptionCode, const int32_t values[kWeightCount]);

// When a substitution row's sortCodeFrom equals the number at the start of
// sortCode, replaces the first six characters of sortCode by its
// sortCodeTo, zero-filled to six, ends it after them and returns 1; returns
// 0 and leaves sortCode alone otherwise.  sortCode holds at least 7 bytes.
long subsituteSortcode(char *sortCode, const tlsType *tls);

}  // namespace qev

#endif
