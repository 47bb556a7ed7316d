// The Luhn check-digit test.
#include <cstring>

#include "../text/chars.h"
#include "cards.h"

namespace qev {

long luhnCheck(const char *cardNumber) {
  if (!cardNumber) return 0;
  const size_t n = std::strlen(cardNumber);
  unsigned long sum = 0;
  for (size_t i = 0; i < n; ++i) {
    if (!isDigit(cardNumber[i])) return 0;
    unsigned digit = static_cast<unsigned>(byteOf(cardNumber[i]) - '0');
    // Every second digit counted from the right is doubled; the rightmost is not.
    if ((n - 1 - i) % 2 == 1) {
      digit *= 2;
      if (digit > 9) digit -= 9;
    }
    sum += digit;
  }
  return sum % 10 == 0 ? 1 : 0;
}

}  // namespace qev
