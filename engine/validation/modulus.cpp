// Weighting and the three check algorithms.
#include "modulus.h"

namespace qev {

void weight(const char *weightStr, const int32_t weights[kWeightCount], int32_t values[kWeightCount]) {
  bool ended = weightStr == nullptr;
  for (int i = 0; i < kWeightCount; ++i) {
    // Once set, ended stays set, so nothing past the terminator is read.
    if (!ended && weightStr[i] == '\0') ended = true;
    const int32_t digit = ended ? 0 : static_cast<int32_t>(static_cast<unsigned char>(weightStr[i])) - '0';
    values[i] = static_cast<int32_t>(static_cast<int64_t>(digit) * weights[i]);
  }
}

namespace {

// Summed in 64 bits, as fourteen 32-bit values can exceed 32 bits.
int64_t total(const int32_t values[kWeightCount]) {
  int64_t sum = 0;
  for (int i = 0; i < kWeightCount; ++i) sum += values[i];
  return sum;
}

// The first two decimal digits of v (v >= 10), added together.
int32_t firstTwoDigits(int32_t v) {
  while (v >= 100) v /= 10;
  return v / 10 + v % 10;
}

}  // namespace

long MOD10(long, const int32_t values[kWeightCount]) { return static_cast<long>(total(values) % 10); }

long MOD11(long, const int32_t values[kWeightCount]) { return static_cast<long>(total(values) % 11); }

// A value of 14 adds 1 + 4 = 5, and 126 is first cut to 12 and adds 3.
long LUHN(long exceptionCode, const int32_t values[kWeightCount]) {
  int64_t sum = 0;
  for (int i = 0; i < kWeightCount; ++i) sum += values[i] <= 9 ? values[i] : firstTwoDigits(values[i]);
  // Added before the remainder is taken: a sum of 43 becomes 70 and gives 0 instead of 3.
  if (exceptionCode == kDoubleAlternateException) sum += kDoubleAlternateExceptionAddend;
  return static_cast<long>(sum % 10);
}

}  // namespace qev
