// The weight-table checks of one account and the exception codes that
// change how a row's remainder is read.
#include <cstring>
#include <utility>

#include "../core/engine_state.h"
#include "../text/digit_words.h"
#include "account.h"
#include "account_rules.h"
#include "table_cache.h"
#include "../tuning.h"

namespace qev {

namespace {

enum Outcome : long { kNotRun = -1, kPass = 0, kFail = 1, kDecisiveFail = 2 };

// The exception codes of weight-table rows that change how a row is
// weighted or how its remainder is read (1 and 6 are handled elsewhere).
enum Exception : long {
  kOtherWeights = 2,             // other weights when account digit 1 is not 0
  kPassOnDigit3 = 3,             // account digit 3 of 6 or 9 passes unchecked
  kRemainderIsDigits78 = 4,      // the remainder must equal account digits 7 and 8
  kCheckDigit7Or8 = 5,           // check digit 7 (modulus 11) or 8 (double alternate)
  kNoSortWeightsOnDigit7 = 7,    // account digit 7 of 9: no weights for positions 1-8
  kSortCode090126 = 8,           // weighted with sort code 090126
  kSortCode309634 = 9,           // weighted with sort code 309634
  kNoSortWeightsOnDigits = 10,   // account digits 1, 2 and 7 of 0 or 9, 9, 9: likewise
  kEndsOnPass11 = 11,            // no rule but ending the checking when it passes
  kEitherPasses12 = 12,          // a pair of rows 12 and 13 passes when either does
  kEitherPasses13 = 13,
  kShiftedSecondPass = 14,       // a second pass with the account shifted right
  kCheckDigit7 = 20,             // remainder 10 as 0, check digit 7
  kCheckDigit8 = 21,             // remainder 10 as 0, check digit 8
  kComplementDigit8 = 22,        // modulus less remainder, check digit 8
  kCheckDigit2 = 23,             // remainder 10 as 0, check digit 2
  kCheckDigit1 = 24,             // remainder 10 as 0, check digit 1
  kCheckDigit8Alone = 25,        // as 21, not ending the checking
  kComplementDigit8Alone = 26,   // as 22, not ending the checking
};

// Exception 2's weights, by whether account digit 7 is 9.
constexpr int32_t kOtherWeightsNot9[kWeightCount] = {0, 0, 1, 2, 5, 3, 6, 4, 8, 7, 10, 9, 3, 1};
constexpr int32_t kOtherWeightsIs9[kWeightCount] = {0, 0, 0, 0, 0, 0, 0, 0, 8, 7, 10, 9, 3, 1};
// Weights that exceptions 7 and 10 set to 0: the sort code's and the first
// two account digits'.
constexpr int kZeroedWeights = 8;

inline long digitAt(const char *accNo, int k) { return static_cast<long>(static_cast<unsigned char>(accNo[k - 1])) - '0'; }

// The sum of a value's first two decimal digits, for values below 100: what
// the double-alternate total adds for a weighted digit.
struct DigitSums {
  uint8_t of[100] = {};
  constexpr DigitSums() {
    for (int v = 0; v < 100; ++v) of[v] = static_cast<uint8_t>(v / 10 + v % 10);
  }
};
constexpr DigitSums kDigitSums;

// The 14 digits weighted and summed, each term written out.
template <size_t... I>
inline int32_t weightedSum(const unsigned char *text, const int32_t *weights, std::index_sequence<I...>) {
  return (((static_cast<int32_t>(text[I]) - '0') * weights[I]) + ...);
}

// remainderOf when the 14 characters are all decimal digits (as they are
// once an account has been normalised): the digits weighted and summed in
// one pass, with the same remainders.  False (nothing written) for any
// other text, which the plain way handles.  The weights are 16-bit numbers
// (a stored row's, or the exceptions' own), so a weighted digit and the
// total fit 32 bits as the plain way's values do.
bool digitRemainder(long algorithm, long exceptionCode, const int32_t weights[kWeightCount], const char *fromSortCode,
                    const char *accNo, long *remainder) {
  unsigned char text[16];
  std::memset(text, '0', sizeof text);
  std::memcpy(text, fromSortCode, 6);
  std::memcpy(text + 6, accNo, 8);
  const char *chars = reinterpret_cast<const char *>(text);
  if (!eightDigits(wordAt(chars)) || !eightDigits(wordAt(chars + 8))) return false;
  if (algorithm == kMod10 || algorithm == kMod11) {
    const int32_t sum = weightedSum(text, weights, std::make_index_sequence<kWeightCount>());
    *remainder = static_cast<long>(algorithm == kMod10 ? sum % 10 : sum % 11);
    return true;
  }
  int32_t sum = 0;
  for (int i = 0; i < kWeightCount; ++i) {
    int32_t v = (static_cast<int32_t>(text[i]) - '0') * weights[i];
    if (v < 10) {
      sum += v;
    } else if (v < 100) {
      sum += kDigitSums.of[v];
    } else {
      while (v >= 100) v /= 10;
      sum += v / 10 + v % 10;
    }
  }
  if (exceptionCode == kDoubleAlternateException) sum += static_cast<int32_t>(kDoubleAlternateExceptionAddend);
  *remainder = static_cast<long>(sum % 10);
  return true;
}

// The row's algorithm on the weighted digits of fromSortCode and accNo (the
// 14 characters weight() reads: each value a digit times its weight, 0 from
// the first NUL on).
long remainderOf(long algorithm, long exceptionCode, const int32_t weights[kWeightCount], const char *fromSortCode,
                 const char *accNo) {
  long r = 0;
  if (switchedOn(tuning.digitRemainders) && digitRemainder(algorithm, exceptionCode, weights, fromSortCode, accNo, &r))
    return r;
  unsigned char text[kWeightCount];
  std::memcpy(text, fromSortCode, 6);
  std::memcpy(text + 6, accNo, 8);
  int n = 0;
  while (n < kWeightCount && text[n]) ++n;
  int32_t values[kWeightCount] = {};
  for (int i = 0; i < n; ++i)
    values[i] = static_cast<int32_t>(static_cast<int64_t>(static_cast<int32_t>(text[i]) - '0') * weights[i]);
  switch (algorithm) {
    case kMod10: return MOD10(exceptionCode, values);
    case kMod11: return MOD11(exceptionCode, values);
    default: return LUHN(exceptionCode, values);
  }
}

// Remainder 10 read as 0, compared with account digit k.
long checkDigit(long r, const char *accNo, int k) {
  if (r == 10) r = 0;
  return r == digitAt(accNo, k) ? kPass : kFail;
}

}  // namespace

bool endsOnPass(long exceptionCode) {
  switch (exceptionCode) {
    case kOtherWeights: case kSortCode309634: case kNoSortWeightsOnDigits: case kEndsOnPass11:
    case kShiftedSecondPass: case kCheckDigit7: case kCheckDigit8: case kComplementDigit8:
    // A pair of rows with 12 and 13 is valid when either check passes.
    case kEitherPasses12: case kEitherPasses13:
      return true;
    default:
      return false;
  }
}

long checkRow(long algorithm, const int32_t rowWeights[kWeightCount], long exceptionCode, bool secondPass,
              char *fromSortCode, char *accNo) {
  if (algorithm != kMod10 && algorithm != kMod11 && algorithm != kDoubleAlternate) return kNotRun;
  const bool mod11 = algorithm == kMod11;
  const bool dblal = algorithm == kDoubleAlternate;

  // The row's weights, or other weights for this account.
  const int32_t *w = rowWeights;
  int32_t changed[kWeightCount];
  auto zeroSortCodeWeights = [&]() {
    std::memcpy(changed, rowWeights, sizeof changed);
    std::memset(changed, 0, kZeroedWeights * sizeof changed[0]);
    w = changed;
  };
  if (mod11 && exceptionCode == kOtherWeights && digitAt(accNo, 1) != 0)
    w = digitAt(accNo, 7) == 9 ? kOtherWeightsIs9 : kOtherWeightsNot9;
  if (mod11 && exceptionCode == kNoSortWeightsOnDigit7 && digitAt(accNo, 7) == 9) zeroSortCodeWeights();
  if (mod11 && exceptionCode == kNoSortWeightsOnDigits) {
    const long a = digitAt(accNo, 1);
    if ((a == 0 || a == 9) && digitAt(accNo, 2) == 9 && digitAt(accNo, 7) == 9) zeroSortCodeWeights();
  }
  if (dblal && exceptionCode == kPassOnDigit3) {
    const long c = digitAt(accNo, 3);
    if (c == 6 || c == 9) return kPass;
  }
  if (algorithm == kMod10 && exceptionCode == kSortCode090126) std::memcpy(fromSortCode, kException8SortCode, sizeof kException8SortCode);
  if (mod11 && exceptionCode == kSortCode309634) std::memcpy(fromSortCode, kException9SortCode, sizeof kException9SortCode);
  if (mod11 && exceptionCode == kShiftedSecondPass && secondPass) {
    const long h = digitAt(accNo, 8);
    if (h != 0 && h != 1 && h != 9) return kDecisiveFail;
    std::memmove(accNo + 1, accNo, 7);
    accNo[0] = '0';
  }

  const long r = remainderOf(algorithm, exceptionCode, w, fromSortCode, accNo);

  switch (exceptionCode) {
    case kRemainderIsDigits78:
      if (mod11) return r == digitAt(accNo, 7) * 10 + digitAt(accNo, 8) ? kPass : kDecisiveFail;
      break;
    case kCheckDigit7Or8:
      if (mod11) {
        if (r == 1) return kDecisiveFail;
        if (r == 0) return digitAt(accNo, 7) == 0 ? kPass : kDecisiveFail;
        return 11 - r == digitAt(accNo, 7) ? kPass : kFail;
      }
      if (dblal) {
        if (r == 0) return digitAt(accNo, 8) == 0 ? kPass : kDecisiveFail;
        return 10 - r == digitAt(accNo, 8) ? kPass : kDecisiveFail;
      }
      break;
    case kCheckDigit7:
      if (!dblal) return checkDigit(r, accNo, 7);
      break;
    case kCheckDigit8:
    case kCheckDigit8Alone:
      return checkDigit(r, accNo, 8);
    case kComplementDigit8:
    case kComplementDigit8Alone: {
      if (r == 1) return kFail;
      const long m = algorithm == kMod10 ? 10 : 11;
      const long v = r == 0 ? 0 : m - r;
      return v == digitAt(accNo, 8) ? kPass : kFail;
    }
    case kCheckDigit2:
      return checkDigit(r, accNo, 2);
    case kCheckDigit1:
      return checkDigit(r, accNo, 1);
    default:
      break;
  }
  return r == 0 ? kPass : kFail;
}

void runChecks(long algSuccess, long algorithm, const int32_t rowWeights[kWeightCount], long exceptionCode,
               long kinds, char *fromSortCode, char *accNo, CheckState *st, const tlsType *tls,
               const WeightRowsKnown &known) {
  const datasetType *set = tls ? currentDataset(tls) : nullptr;
  long alg = algorithm;
  long exc = exceptionCode;
  int32_t w[kWeightCount];
  std::memcpy(w, rowWeights, sizeof w);
  bool secondPass = false;
  int rowsRead = 1;
  // Each row is visited once, a row of exception 14 twice; the table is
  // finite, so this ends.
  for (;;) {
    if (kinds != 1 && alg >= kIrishAlgorithmOffset) alg -= kIrishAlgorithmOffset;
    switch (checkRow(alg, w, exc, secondPass, fromSortCode, accNo)) {
      case kPass: st->retVal = 0; break;
      case kFail: st->retVal = 1; break;
      case kDecisiveFail:
        st->funcReturn = QEV_ERR_ACCOUNT;
        st->retVal = st->retValHold = 1;
        break;
      default: break;  // no check for this algorithm code
    }
    if (st->retVal == 0 && endsOnPass(exc)) {
      st->funcReturn = st->retValHold = st->retVal = 0;
      return;
    }
    if (st->retValHold == -1 && exc == kShiftedSecondPass && !secondPass) {
      st->retValHold = st->retVal;
      secondPass = true;
      continue;
    }
    if (exc == kShiftedSecondPass) st->retValHold = 0;
    // The next row of the sort code as it stands now; the search index knows
    // the rows of the sort code as given.
    if (known.second != 0 && known.six && std::memcmp(fromSortCode, known.six, 7) == 0) {
      if (rowsRead == 1 && known.second > 0)
        algSuccess = weightRowAt(known.second, algSuccess + 1, known.value, &alg, w, &exc, set);
      else
        algSuccess = QEV_ERR_NO_MATCH;
    } else {
      algSuccess = getAlgorithmOf(algSuccess + 1, leadingNumber(fromSortCode), &alg, w, &exc, set);
    }
    ++rowsRead;
    if (st->retValHold == -1) st->retValHold = st->retVal;
    if (algSuccess < 0) return;
    secondPass = false;
  }
}

}  // namespace qev
