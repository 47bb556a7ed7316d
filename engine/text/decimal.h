// Decimal text of a number without the formatted-print machinery: the same
// text as printf's "%0*ld" (a sign counts towards the width), for hot paths.
#ifndef QEV_TEXT_DECIMAL_H
#define QEV_TEXT_DECIMAL_H

#include <cstddef>
#include <cstring>

namespace qev {

// Room a decimal text of a long needs, with its sign, padding and NUL.
constexpr size_t kDecimalText = 24;

// Writes `value` into `out` (kDecimalText bytes), with zeros after the sign up
// to `width` characters in all; returns the length.
inline size_t formatDecimal(long value, int width, char *out) {
  if (value >= 0 && value < 1000000 && width <= 6) {
    // A sort code's range: three digit pairs, then as many as it needs.
    static constexpr char kPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    const unsigned long v = static_cast<unsigned long>(value);
    char six[6];
    std::memcpy(six, kPairs + 2 * (v / 10000), 2);
    std::memcpy(six + 2, kPairs + 2 * (v / 100 % 100), 2);
    std::memcpy(six + 4, kPairs + 2 * (v % 100), 2);
    size_t from = 0;
    while (from < 5 && six[from] == '0' && 6 - static_cast<long>(from) > width) ++from;
    const size_t n = 6 - from;
    std::memcpy(out, six + from, n);
    out[n] = '\0';
    return n;
  }
  char digits[kDecimalText];
  size_t n = 0;
  unsigned long u = value < 0 ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
  do {
    digits[n++] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u);
  size_t o = 0;
  if (value < 0) out[o++] = '-';
  if (width > static_cast<int>(kDecimalText) - 2) width = static_cast<int>(kDecimalText) - 2;
  for (long pad = width - static_cast<long>(o) - static_cast<long>(n); pad > 0; --pad) out[o++] = '0';
  while (n) out[o++] = digits[--n];
  out[o] = '\0';
  return o;
}

}  // namespace qev

#endif
