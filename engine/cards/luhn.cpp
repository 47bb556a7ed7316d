// The Luhn check-digit test.
#include <cstring>

#include "../text/chars.h"
#include "cards.h"

namespace qev {

long luhnCheck(const char *digits, size_t n) {
  // Every second digit counted from the right is doubled (the rightmost is
  // not), and a doubled value above 9 loses 9.  Both sums are kept, with
  // and without doubling at even places, so the walk goes left to right.
  static constexpr unsigned char kDoubled[10] = {0, 2, 4, 6, 8, 1, 3, 5, 7, 9};
  unsigned sums[2] = {0, 0};  // [0]: even places doubled; [1]: odd places doubled
  for (size_t i = 0; i < n; ++i) {
    const unsigned digit = static_cast<unsigned>(byteOf(digits[i])) - '0';
    if (digit > 9) return 0;
    const unsigned odd = static_cast<unsigned>(i & 1);
    sums[odd] += kDoubled[digit];
    sums[odd ^ 1] += digit;
  }
  // The first digit (an even place) is doubled when the length is even.
  return sums[n & 1] % 10 == 0 ? 1 : 0;
}

long luhnCheck(const char *cardNumber) {
  if (!cardNumber) return 0;
  return luhnCheck(cardNumber, std::strlen(cardNumber));
}

}  // namespace qev
