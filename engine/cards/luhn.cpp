// The Luhn check-digit test.
#include <cstdint>
#include <cstring>

#include "../text/chars.h"
#include "../text/digit_words.h"
#include "cards.h"

namespace qev {

namespace {

// The sum of the bytes of x, when it is below 256.
uint32_t byteSum(uint64_t x) { return static_cast<uint32_t>((x * 0x0101010101010101ull) >> 56); }

constexpr unsigned char kDoubled[10] = {0, 2, 4, 6, 8, 1, 3, 5, 7, 9};

}  // namespace

long luhnCheck(const char *digits, size_t n) {
  // Every second digit counted from the right is doubled (the rightmost is
  // not), and a doubled value above 9 loses 9.  Eight digits at a time from
  // the right: in each word the digits at even bytes are the doubled ones.
  uint32_t sum = 0;
  size_t end = n;
  for (; end >= 8; end -= 8) {
    const uint64_t w = wordAt(digits + end - 8);
    if (!eightDigits(w)) return 0;
    const uint64_t values = w & 0x0F0F0F0F0F0F0F0Full;
    const uint64_t doubled = values & 0x00FF00FF00FF00FFull;
    const uint64_t aboveFour = ((doubled + 0x7B7B7B7B7B7B7B7Bull) >> 7) & 0x0101010101010101ull;
    sum += byteSum(values + doubled) - 9 * byteSum(aboveFour);
  }
  for (size_t i = 0; i < end; ++i) {
    const unsigned digit = static_cast<unsigned>(byteOf(digits[i])) - '0';
    if (digit > 9) return 0;
    // Counted from the right end of the whole number.
    sum += (n - 1 - i) % 2 == 1 ? kDoubled[digit] : digit;
  }
  return sum % 10 == 0 ? 1 : 0;
}

long luhnCheck(const char *cardNumber) {
  if (!cardNumber) return 0;
  return luhnCheck(cardNumber, std::strlen(cardNumber));
}

}  // namespace qev
